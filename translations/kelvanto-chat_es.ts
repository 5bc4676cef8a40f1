<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>Announcer</name>
    <message numerus="yes">
        <source>%n new lines, the newest: %1</source>
        <translation>
            <numerusform>%n línea nueva, la más reciente: %1</numerusform>
            <numerusform>%n líneas nuevas, la más reciente: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ChatExchange</name>
    <message numerus="yes">
        <source>The entry line holds at most %Ln characters: the text was not taken.</source>
        <translation>
            <numerusform>La línea de entrada admite como máximo %Ln carácter: no se ha aceptado el texto.</numerusform>
            <numerusform>La línea de entrada admite como máximo %Ln caracteres: no se ha aceptado el texto.</numerusform>
        </translation>
    </message>
    <message>
        <source>Too much text is still waiting to go out: nothing was sent.</source>
        <translation>Todavía hay demasiado texto esperando a salir: no se ha enviado nada.</translation>
    </message>
    <message>
        <source>Not connected: nothing was sent.</source>
        <translation>Sin conexión: no se ha enviado nada.</translation>
    </message>
</context>
<context>
    <name>ChatLog</name>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copiar</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Seleccionar todo</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Shows this help and exits.</source>
        <translation>Muestra esta ayuda y sale.</translation>
    </message>
    <message>
        <source>Shows the version and exits.</source>
        <translation>Muestra la versión y sale.</translation>
    </message>
    <message>
        <source>A one-to-one text chat between two computers over one TCP connection.</source>
        <translation>Un chat de texto entre dos equipos a través de una única conexión TCP.</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>Pruebe «%1 --help» para más información.</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Argumento inesperado «%1».</translation>
    </message>
    <message>
        <source>Qt&apos;s own options are taken as well, among them:</source>
        <translation>También se aceptan las opciones propias de Qt, entre ellas:</translation>
    </message>
    <message>
        <source>  -platform &lt;name&gt;       The window system to use: xcb (X11), wayland,
                         or offscreen. Overrides QT_QPA_PLATFORM.</source>
        <extracomment>The option and its value stay as they are, the description in its column.</extracomment>
        <translation>  -platform &lt;name&gt;       El sistema de ventanas que usar: xcb (X11),
                         wayland u offscreen. Tiene prioridad sobre
                         QT_QPA_PLATFORM.</translation>
    </message>
    <message>
        <source>  -display &lt;display&gt;     The X display to open the window on. Overrides
                         DISPLAY.</source>
        <extracomment>The option and its value stay as they are, the description in its column.</extracomment>
        <translation>  -display &lt;display&gt;     La pantalla X en la que abrir la ventana. Tiene
                         prioridad sobre DISPLAY.</translation>
    </message>
    <message>
        <source>Listens on this address alone instead of on every address of the computer: an IPv4 or IPv6 address, or a host name, which stands for every address it resolves to.</source>
        <translation>Escucha solo en esta dirección en lugar de en todas las direcciones del equipo: una dirección IPv4 o IPv6, o un nombre de equipo, que vale por todas las direcciones a las que se resuelve.</translation>
    </message>
    <message>
        <source>address</source>
        <extracomment>The value&apos;s name in the help, as in &quot;--listen-address &lt;address&gt;&quot;.</extracomment>
        <translation>dirección</translation>
    </message>
    <message>
        <source>Empty value after &apos;--listen-address&apos;.</source>
        <translation>Valor vacío tras «--listen-address».</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not an IPv6 address in brackets.</source>
        <translation>«%1» no es una dirección IPv6 entre corchetes.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is neither an address nor a host name that resolves: %2.</source>
        <translation>«%1» no es una dirección ni un nombre de equipo que se pueda resolver: %2.</translation>
    </message>
    <message>
        <source>To let a listening copy be reached only through an ssh tunnel, start it on
the far host with
  kelvanto-chat --listen-address 127.0.0.1
and click Listen there; here, run
  ssh -L 1234:127.0.0.1:1234 host
and connect to 127.0.0.1 port 1234.</source>
        <extracomment>The commands and addresses stay as they are.</extracomment>
        <translation>Para que una copia en escucha solo sea accesible a través de un túnel ssh, iníciela
en el equipo remoto con
  kelvanto-chat --listen-address 127.0.0.1
y pulse «Escuchar» allí; aquí, ejecute
  ssh -L 1234:127.0.0.1:1234 host
y conéctese a 127.0.0.1, puerto 1234.</translation>
    </message>
</context>
<context>
    <name>ConnectionControl</name>
    <message>
        <source>Listening for a connection on port %1</source>
        <translation>Esperando una conexión en el puerto %1</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Conectando</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Conectado</translation>
    </message>
    <message>
        <source>Connection Closed</source>
        <translation>Conexión cerrada</translation>
    </message>
    <message>
        <source>Connected with %1 port %2</source>
        <translation>Conectado con %1, puerto %2</translation>
    </message>
    <message>
        <source>The text sent before the close is still being delivered.</source>
        <translation>El texto enviado antes del cierre aún se está entregando.</translation>
    </message>
    <message>
        <source>%1 is not a port number from 1 to 65535.</source>
        <translation>%1 no es un número de puerto del 1 al 65535.</translation>
    </message>
    <message>
        <source>Cannot listen on port %1: %2.</source>
        <translation>No se puede escuchar en el puerto %1: %2.</translation>
    </message>
    <message>
        <source>You must enter something for an ip address</source>
        <translation>Debe introducir una dirección IP</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Your connection has been closed!</source>
        <translation>¡Se ha cerrado la conexión!</translation>
    </message>
    <message numerus="yes">
        <source>%Ln bytes of the text sent did not reach the peer.</source>
        <translation>
            <numerusform>%Ln byte del texto enviado no llegó al otro extremo.</numerusform>
            <numerusform>%Ln bytes del texto enviado no llegaron al otro extremo.</numerusform>
        </translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Status: %1</source>
        <translation>Estado: %1</translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Show</source>
        <translation>Mostrar</translation>
    </message>
</context>
<context>
    <name>Form1</name>
    <message>
        <source>Other</source>
        <translation>Otro</translation>
    </message>
    <message>
        <source>Connection Setup</source>
        <translation>Configuración de conexión</translation>
    </message>
    <message>
        <source>Chat</source>
        <translation>Chat</translation>
    </message>
    <message>
        <source>Kelvanto Chat logo</source>
        <translation>Logotipo de Kelvanto Chat</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Estado:</translation>
    </message>
    <message>
        <source>Echo name</source>
        <translation>Nombre de las líneas enviadas</translation>
    </message>
    <message>
        <source>Entry line</source>
        <translation>Línea de entrada</translation>
    </message>
    <message>
        <source>Enter textt to send to chat</source>
        <translation>Escriba el texto que quiere enviar al chat</translation>
    </message>
    <message>
        <source>Chat log</source>
        <translation>Historial del chat</translation>
    </message>
    <message>
        <source>Emoticons</source>
        <translation>Emoticonos</translation>
    </message>
    <message>
        <source>Close connection</source>
        <translation>Cerrar la conexión</translation>
    </message>
    <message>
        <source>Send text to chat</source>
        <translation>Enviar el texto al chat</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Conexión</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Cerrar</translation>
    </message>
    <message>
        <source>Server address</source>
        <translation>Dirección del servidor</translation>
    </message>
    <message>
        <source>Enter the IP Adress of the server you want to connect to</source>
        <translation>Escriba la dirección IP del servidor al que quiere conectarse</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;Conectar</translation>
    </message>
    <message>
        <source>&amp;Listen</source>
        <translation>&amp;Escuchar</translation>
    </message>
    <message>
        <source>Screen name</source>
        <translation>Apodo</translation>
    </message>
    <message>
        <source>Enter a screen name to use in chat</source>
        <translation>Escriba el apodo que quiere usar en el chat</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Servidor</translation>
    </message>
    <message>
        <source>Port to listen to</source>
        <translation>Puerto de escucha</translation>
    </message>
    <message>
        <source>Port to listen to:</source>
        <translation>Puerto de escucha:</translation>
    </message>
    <message>
        <source>Client</source>
        <translation>Cliente</translation>
    </message>
    <message>
        <source>Port to connect to</source>
        <translation>Puerto de conexión</translation>
    </message>
    <message>
        <source>Port to connect to:</source>
        <translation>Puerto de conexión:</translation>
    </message>
    <message>
        <source>IP Address to connet to:</source>
        <translation>IP del servidor:</translation>
    </message>
    <message>
        <source>What is your nickname or your handle?</source>
        <translation>¿Cuál es su apodo o su alias?</translation>
    </message>
    <message>
        <source>Are you going to be a client or a server?</source>
        <translation>¿Va a ser cliente o servidor?</translation>
    </message>
    <message>
        <source>Smile</source>
        <translation>Sonrisa</translation>
    </message>
    <message>
        <source>Frown</source>
        <translation>Ceño fruncido</translation>
    </message>
    <message>
        <source>Laughing</source>
        <translation>Risa</translation>
    </message>
    <message>
        <source>Yelling</source>
        <translation>Grito</translation>
    </message>
    <message>
        <source>Confused</source>
        <translation>Confuso</translation>
    </message>
    <message>
        <source>Cool</source>
        <translation>Genial</translation>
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
        <translation>%1 no es un número de puerto del 1 al 65535</translation>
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
        <translation>no hay ninguna pantalla en la que abrir la ventana</translation>
    </message>
</context>
</TS>
