<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>Announcer</name>
    <message numerus="yes">
        <source>%n new lines, the newest: %1</source>
        <translation>
            <numerusform>%n nouvelle ligne, la plus récente&#xa0;: %1</numerusform>
            <numerusform>%n nouvelles lignes, la plus récente&#xa0;: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ChatExchange</name>
    <message numerus="yes">
        <source>The entry line holds at most %Ln characters: the text was not taken.</source>
        <translation>
            <numerusform>La ligne de saisie contient au plus %Ln caractère&#xa0;: le texte n’a pas été pris en compte.</numerusform>
            <numerusform>La ligne de saisie contient au plus %Ln caractères&#xa0;: le texte n’a pas été pris en compte.</numerusform>
        </translation>
    </message>
    <message>
        <source>Too much text is still waiting to go out: nothing was sent.</source>
        <translation>Trop de texte attend encore d’être envoyé&#xa0;: rien n’a été envoyé.</translation>
    </message>
    <message>
        <source>Not connected: nothing was sent.</source>
        <translation>Non connecté&#xa0;: rien n’a été envoyé.</translation>
    </message>
</context>
<context>
    <name>ChatLog</name>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copier</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Tout sélectionner</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Shows this help and exits.</source>
        <translation>Affiche cette aide et quitte.</translation>
    </message>
    <message>
        <source>Shows the version and exits.</source>
        <translation>Affiche la version et quitte.</translation>
    </message>
    <message>
        <source>A one-to-one text chat between two computers over one TCP connection.</source>
        <translation>Une discussion en tête-à-tête entre deux ordinateurs sur une seule connexion TCP.</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>Saisissez «&#xa0;%1 --help&#xa0;» pour plus d’informations.</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Argument inattendu «&#xa0;%1&#xa0;».</translation>
    </message>
    <message>
        <source>Qt&apos;s own options are taken as well, among them:</source>
        <translation>Les options propres à Qt sont également acceptées, entre autres&#xa0;:</translation>
    </message>
    <message>
        <source>  -platform &lt;name&gt;       The window system to use: xcb (X11), wayland,
                         or offscreen. Overrides QT_QPA_PLATFORM.</source>
        <extracomment>The option and its value stay as they are, the description in its column.</extracomment>
        <translation>  -platform &lt;name&gt;       Le système de fenêtrage à utiliser&#xa0;: xcb (X11),
                         wayland ou offscreen. Remplace QT_QPA_PLATFORM.</translation>
    </message>
    <message>
        <source>  -display &lt;display&gt;     The X display to open the window on. Overrides
                         DISPLAY.</source>
        <extracomment>The option and its value stay as they are, the description in its column.</extracomment>
        <translation>  -display &lt;display&gt;     L’écran X sur lequel ouvrir la fenêtre. Remplace
                         DISPLAY.</translation>
    </message>
    <message>
        <source>Listens on this address alone instead of on every address of the computer: an IPv4 or IPv6 address, or a host name, which stands for every address it resolves to.</source>
        <translation>N’écoute que sur cette adresse au lieu de toutes les adresses de l’ordinateur&#xa0;: une adresse IPv4 ou IPv6, ou un nom d’hôte, qui vaut pour toutes les adresses qu’il désigne.</translation>
    </message>
    <message>
        <source>address</source>
        <extracomment>The value&apos;s name in the help, as in &quot;--listen-address &lt;address&gt;&quot;.</extracomment>
        <translation>adresse</translation>
    </message>
    <message>
        <source>Empty value after &apos;--listen-address&apos;.</source>
        <translation>Valeur vide après «&#xa0;--listen-address&#xa0;».</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not an IPv6 address in brackets.</source>
        <translation>«&#xa0;%1&#xa0;» n’est pas une adresse IPv6 entre crochets.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is neither an address nor a host name that resolves: %2.</source>
        <translation>«&#xa0;%1&#xa0;» n’est ni une adresse ni un nom d’hôte résoluble&#xa0;: %2.</translation>
    </message>
    <message>
        <source>To let a listening copy be reached only through an ssh tunnel, start it on
the far host with
  kelvanto-chat --listen-address 127.0.0.1
and click Listen there; here, run
  ssh -L 1234:127.0.0.1:1234 host
and connect to 127.0.0.1 port 1234.</source>
        <extracomment>The commands and addresses stay as they are.</extracomment>
        <translation>Pour qu’une copie en écoute ne soit joignable que par un tunnel ssh, lancez-la
sur l’hôte distant avec
  kelvanto-chat --listen-address 127.0.0.1
et cliquez sur «&#xa0;Écouter&#xa0;» là-bas&#xa0;; ici, exécutez
  ssh -L 1234:127.0.0.1:1234 host
et connectez-vous à 127.0.0.1, port 1234.</translation>
    </message>
</context>
<context>
    <name>ConnectionControl</name>
    <message>
        <source>Listening for a connection on port %1</source>
        <translation>En attente de connexion sur le port %1</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Connexion en cours</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Connecté</translation>
    </message>
    <message>
        <source>Connection Closed</source>
        <translation>Connexion fermée</translation>
    </message>
    <message>
        <source>Connected with %1 port %2</source>
        <translation>Connecté à %1, port %2</translation>
    </message>
    <message>
        <source>The text sent before the close is still being delivered.</source>
        <translation>Le texte envoyé avant la fermeture est toujours en cours d’acheminement.</translation>
    </message>
    <message>
        <source>%1 is not a port number from 1 to 65535.</source>
        <translation>%1 n’est pas un numéro de port de 1 à 65535.</translation>
    </message>
    <message>
        <source>Cannot listen on port %1: %2.</source>
        <translation>Impossible d’écouter sur le port %1&#xa0;: %2.</translation>
    </message>
    <message>
        <source>You must enter something for an ip address</source>
        <translation>Vous devez saisir une adresse IP</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Your connection has been closed!</source>
        <translation>Votre connexion a été fermée&#xa0;!</translation>
    </message>
    <message numerus="yes">
        <source>%Ln bytes of the text sent did not reach the peer.</source>
        <translation>
            <numerusform>%Ln octet du texte envoyé n’a pas atteint le correspondant.</numerusform>
            <numerusform>%Ln octets du texte envoyé n’ont pas atteint le correspondant.</numerusform>
        </translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Status: %1</source>
        <translation>État&#xa0;: %1</translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Show</source>
        <translation>Afficher</translation>
    </message>
</context>
<context>
    <name>Form1</name>
    <message>
        <source>Other</source>
        <translation>Autre</translation>
    </message>
    <message>
        <source>Connection Setup</source>
        <translation>Paramètres de connexion</translation>
    </message>
    <message>
        <source>Chat</source>
        <translation>Discussion</translation>
    </message>
    <message>
        <source>Kelvanto Chat logo</source>
        <translation>Logo de Kelvanto Chat</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>État&#xa0;:</translation>
    </message>
    <message>
        <source>Echo name</source>
        <translation>Nom des lignes envoyées</translation>
    </message>
    <message>
        <source>Entry line</source>
        <translation>Ligne de saisie</translation>
    </message>
    <message>
        <source>Enter textt to send to chat</source>
        <translation>Saisissez le texte à envoyer dans la discussion</translation>
    </message>
    <message>
        <source>Chat log</source>
        <translation>Historique de la discussion</translation>
    </message>
    <message>
        <source>Emoticons</source>
        <translation>Émoticônes</translation>
    </message>
    <message>
        <source>Close connection</source>
        <translation>Fermer la connexion</translation>
    </message>
    <message>
        <source>Send text to chat</source>
        <translation>Envoyer le texte dans la discussion</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Connexion</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>Server address</source>
        <translation>Adresse du serveur</translation>
    </message>
    <message>
        <source>Enter the IP Adress of the server you want to connect to</source>
        <translation>Saisissez l’adresse IP du serveur auquel vous voulez vous connecter</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>Se &amp;connecter</translation>
    </message>
    <message>
        <source>&amp;Listen</source>
        <translation>Éc&amp;outer</translation>
    </message>
    <message>
        <source>Screen name</source>
        <translation>Pseudonyme</translation>
    </message>
    <message>
        <source>Enter a screen name to use in chat</source>
        <translation>Saisissez le pseudonyme à utiliser dans la discussion</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Serveur</translation>
    </message>
    <message>
        <source>Port to listen to</source>
        <translation>Port d’écoute</translation>
    </message>
    <message>
        <source>Port to listen to:</source>
        <translation>Port d’écoute&#xa0;:</translation>
    </message>
    <message>
        <source>Client</source>
        <translation>Client</translation>
    </message>
    <message>
        <source>Port to connect to</source>
        <translation>Port de connexion</translation>
    </message>
    <message>
        <source>Port to connect to:</source>
        <translation>Port de connexion&#xa0;:</translation>
    </message>
    <message>
        <source>IP Address to connet to:</source>
        <translation>Adresse IP du serveur&#xa0;:</translation>
    </message>
    <message>
        <source>What is your nickname or your handle?</source>
        <translation>Quel est votre pseudonyme ou votre identifiant&#xa0;?</translation>
    </message>
    <message>
        <source>Are you going to be a client or a server?</source>
        <translation>Serez-vous client ou serveur&#xa0;?</translation>
    </message>
    <message>
        <source>Smile</source>
        <translation>Sourire</translation>
    </message>
    <message>
        <source>Frown</source>
        <translation>Mécontent</translation>
    </message>
    <message>
        <source>Laughing</source>
        <translation>Rire</translation>
    </message>
    <message>
        <source>Yelling</source>
        <translation>Crier</translation>
    </message>
    <message>
        <source>Confused</source>
        <translation>Perplexe</translation>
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
        <translation>%1 n’est pas un numéro de port de 1 à 65535</translation>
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
        <translation>aucun écran sur lequel ouvrir la fenêtre</translation>
    </message>
</context>
</TS>
