<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Announcer</name>
    <message numerus="yes">
        <source>%n new lines, the newest: %1</source>
        <translation>
            <numerusform>%n neue Zeile, die neueste: %1</numerusform>
            <numerusform>%n neue Zeilen, die neueste: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ChatExchange</name>
    <message numerus="yes">
        <source>The entry line holds at most %Ln characters: the text was not taken.</source>
        <translation>
            <numerusform>Die Eingabezeile fasst höchstens %Ln Zeichen: Der Text wurde nicht übernommen.</numerusform>
            <numerusform>Die Eingabezeile fasst höchstens %Ln Zeichen: Der Text wurde nicht übernommen.</numerusform>
        </translation>
    </message>
    <message>
        <source>Too much text is still waiting to go out: nothing was sent.</source>
        <translation>Zu viel Text wartet noch auf den Versand: Es wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>Not connected: nothing was sent.</source>
        <translation>Nicht verbunden: Es wurde nichts gesendet.</translation>
    </message>
</context>
<context>
    <name>ChatLog</name>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alles auswählen</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Shows this help and exits.</source>
        <translation>Zeigt diese Hilfe an und beendet das Programm.</translation>
    </message>
    <message>
        <source>Shows the version and exits.</source>
        <translation>Zeigt die Version an und beendet das Programm.</translation>
    </message>
    <message>
        <source>A one-to-one text chat between two computers over one TCP connection.</source>
        <translation>Ein Textchat zu zweit zwischen zwei Rechnern über eine TCP-Verbindung.</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>Weitere Informationen mit »%1 --help«.</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Unerwartetes Argument »%1«.</translation>
    </message>
    <message>
        <source>Qt&apos;s own options are taken as well, among them:</source>
        <translation>Die Optionen von Qt selbst werden ebenfalls angenommen, darunter:</translation>
    </message>
    <message>
        <source>  -platform &lt;name&gt;       The window system to use: xcb (X11), wayland,
                         or offscreen. Overrides QT_QPA_PLATFORM.</source>
        <extracomment>The option and its value stay as they are, the description in its column.</extracomment>
        <translation>  -platform &lt;name&gt;       Das zu verwendende Fenstersystem: xcb (X11),
                         wayland oder offscreen. Hat Vorrang vor
                         QT_QPA_PLATFORM.</translation>
    </message>
    <message>
        <source>  -display &lt;display&gt;     The X display to open the window on. Overrides
                         DISPLAY.</source>
        <extracomment>The option and its value stay as they are, the description in its column.</extracomment>
        <translation>  -display &lt;display&gt;     Die X-Anzeige, auf der das Fenster geöffnet wird.
                         Hat Vorrang vor DISPLAY.</translation>
    </message>
    <message>
        <source>Listens on this address alone instead of on every address of the computer: an IPv4 or IPv6 address, or a host name, which stands for every address it resolves to.</source>
        <translation>Lauscht nur auf dieser Adresse statt auf allen Adressen des Rechners: eine IPv4- oder IPv6-Adresse oder ein Rechnername, der für alle Adressen steht, in die er aufgelöst wird.</translation>
    </message>
    <message>
        <source>address</source>
        <extracomment>The value&apos;s name in the help, as in &quot;--listen-address &lt;address&gt;&quot;.</extracomment>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Empty value after &apos;--listen-address&apos;.</source>
        <translation>Leerer Wert nach »--listen-address«.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not an IPv6 address in brackets.</source>
        <translation>»%1« ist keine IPv6-Adresse in eckigen Klammern.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is neither an address nor a host name that resolves: %2.</source>
        <translation>»%1« ist weder eine Adresse noch ein auflösbarer Rechnername: %2.</translation>
    </message>
    <message>
        <source>To let a listening copy be reached only through an ssh tunnel, start it on
the far host with
  kelvanto-chat --listen-address 127.0.0.1
and click Listen there; here, run
  ssh -L 1234:127.0.0.1:1234 host
and connect to 127.0.0.1 port 1234.</source>
        <extracomment>The commands and addresses stay as they are.</extracomment>
        <translation>Damit eine lauschende Kopie nur durch einen SSH-Tunnel erreichbar ist, starten Sie sie
auf dem entfernten Rechner mit
  kelvanto-chat --listen-address 127.0.0.1
und klicken Sie dort auf »Lauschen«; führen Sie hier
  ssh -L 1234:127.0.0.1:1234 host
aus und verbinden Sie sich mit 127.0.0.1, Port 1234.</translation>
    </message>
</context>
<context>
    <name>ConnectionControl</name>
    <message>
        <source>Listening for a connection on port %1</source>
        <translation>Warte auf Verbindung an Port %1</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Verbindung wird hergestellt</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Verbunden</translation>
    </message>
    <message>
        <source>Connection Closed</source>
        <translation>Verbindung geschlossen</translation>
    </message>
    <message>
        <source>Connected with %1 port %2</source>
        <translation>Verbunden mit %1, Port %2</translation>
    </message>
    <message>
        <source>The text sent before the close is still being delivered.</source>
        <translation>Der vor dem Schließen gesendete Text wird noch zugestellt.</translation>
    </message>
    <message>
        <source>%1 is not a port number from 1 to 65535.</source>
        <translation>%1 ist keine Portnummer von 1 bis 65535.</translation>
    </message>
    <message>
        <source>Cannot listen on port %1: %2.</source>
        <translation>Auf Port %1 kann nicht gelauscht werden: %2.</translation>
    </message>
    <message>
        <source>You must enter something for an ip address</source>
        <translation>Bitte geben Sie eine IP-Adresse ein</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Your connection has been closed!</source>
        <translation>Ihre Verbindung wurde geschlossen!</translation>
    </message>
    <message numerus="yes">
        <source>%Ln bytes of the text sent did not reach the peer.</source>
        <translation>
            <numerusform>%Ln Byte des gesendeten Textes hat die Gegenstelle nicht erreicht.</numerusform>
            <numerusform>%Ln Bytes des gesendeten Textes haben die Gegenstelle nicht erreicht.</numerusform>
        </translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Status: %1</source>
        <translation>Status: %1</translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Show</source>
        <translation>Anzeigen</translation>
    </message>
</context>
<context>
    <name>Form1</name>
    <message>
        <source>Other</source>
        <translation>Sonstiges</translation>
    </message>
    <message>
        <source>Connection Setup</source>
        <translation>Verbindung einrichten</translation>
    </message>
    <message>
        <source>Chat</source>
        <translation>Chat</translation>
    </message>
    <message>
        <source>Kelvanto Chat logo</source>
        <translation>Logo von Kelvanto Chat</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>Echo name</source>
        <translation>Name der eigenen Zeilen</translation>
    </message>
    <message>
        <source>Entry line</source>
        <translation>Eingabezeile</translation>
    </message>
    <message>
        <source>Enter textt to send to chat</source>
        <translation>Geben Sie den Text ein, der an den Chat gesendet wird</translation>
    </message>
    <message>
        <source>Chat log</source>
        <translation>Chatverlauf</translation>
    </message>
    <message>
        <source>Emoticons</source>
        <translation>Emoticons</translation>
    </message>
    <message>
        <source>Close connection</source>
        <translation>Verbindung schließen</translation>
    </message>
    <message>
        <source>Send text to chat</source>
        <translation>Text an den Chat senden</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>Server address</source>
        <translation>Serveradresse</translation>
    </message>
    <message>
        <source>Enter the IP Adress of the server you want to connect to</source>
        <translation>Geben Sie die IP-Adresse des Servers ein, mit dem Sie sich verbinden möchten</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;Verbinden</translation>
    </message>
    <message>
        <source>&amp;Listen</source>
        <translation>&amp;Lauschen</translation>
    </message>
    <message>
        <source>Screen name</source>
        <translation>Anzeigename</translation>
    </message>
    <message>
        <source>Enter a screen name to use in chat</source>
        <translation>Geben Sie den Namen ein, unter dem Sie im Chat erscheinen</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Port to listen to</source>
        <translation>Port zum Lauschen</translation>
    </message>
    <message>
        <source>Port to listen to:</source>
        <translation>Port zum Lauschen:</translation>
    </message>
    <message>
        <source>Client</source>
        <translation>Client</translation>
    </message>
    <message>
        <source>Port to connect to</source>
        <translation>Port zum Verbinden</translation>
    </message>
    <message>
        <source>Port to connect to:</source>
        <translation>Port zum Verbinden:</translation>
    </message>
    <message>
        <source>IP Address to connet to:</source>
        <translation>IP-Adresse des Servers:</translation>
    </message>
    <message>
        <source>What is your nickname or your handle?</source>
        <translation>Wie lautet Ihr Spitz- oder Benutzername?</translation>
    </message>
    <message>
        <source>Are you going to be a client or a server?</source>
        <translation>Möchten Sie Client oder Server sein?</translation>
    </message>
    <message>
        <source>Smile</source>
        <translation>Lächeln</translation>
    </message>
    <message>
        <source>Frown</source>
        <translation>Stirnrunzeln</translation>
    </message>
    <message>
        <source>Laughing</source>
        <translation>Lachen</translation>
    </message>
    <message>
        <source>Yelling</source>
        <translation>Schreien</translation>
    </message>
    <message>
        <source>Confused</source>
        <translation>Verwirrt</translation>
    </message>
    <message>
        <source>Cool</source>
        <translation>Cool</translation>
    </message>
</context>
<context>
    <name>QGuiApplication</name>
    <message>
        <source>QT_LAYOUT_DIRECTION</source>
        <comment>Translate this string to the string &apos;LTR&apos; in left-to-right languages or to &apos;RTL&apos; in right-to-left languages (such as Hebrew and Arabic) to get proper widget layout.</comment>
        <translation>LTR</translation>
    </message>
</context>
<context>
    <name>SocketComponent</name>
    <message>
        <source>%1 is not a port number from 1 to 65535</source>
        <translation>%1 ist keine Portnummer von 1 bis 65535</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
</context>
<context>
    <name>WindowSystemStart</name>
    <message>
        <source>no display to open the window on</source>
        <translation>keine Anzeige, auf der sich das Fenster öffnen lässt</translation>
    </message>
</context>
</TS>
