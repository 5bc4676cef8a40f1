<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name>Announcer</name>
    <message numerus="yes">
        <source>%n new lines, the newest: %1</source>
        <translation>
            <numerusform>%n linha nova, a mais recente: %1</numerusform>
            <numerusform>%n linhas novas, a mais recente: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ChatExchange</name>
    <message numerus="yes">
        <source>The entry line holds at most %Ln characters: the text was not taken.</source>
        <translation>
            <numerusform>A linha de entrada aceita no máximo %Ln caractere: o texto não foi aceito.</numerusform>
            <numerusform>A linha de entrada aceita no máximo %Ln caracteres: o texto não foi aceito.</numerusform>
        </translation>
    </message>
    <message>
        <source>Too much text is still waiting to go out: nothing was sent.</source>
        <translation>Ainda há texto demais esperando para sair: nada foi enviado.</translation>
    </message>
    <message>
        <source>Not connected: nothing was sent.</source>
        <translation>Não conectado: nada foi enviado.</translation>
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
        <translation>Selecionar tudo</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Shows this help and exits.</source>
        <translation>Mostra esta ajuda e sai.</translation>
    </message>
    <message>
        <source>Shows the version and exits.</source>
        <translation>Mostra a versão e sai.</translation>
    </message>
    <message>
        <source>A one-to-one text chat between two computers over one TCP connection.</source>
        <translation>Um bate-papo de texto entre dois computadores por uma única conexão TCP.</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>Experimente “%1 --help” para mais informações.</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Argumento inesperado “%1”.</translation>
    </message>
    <message>
        <source>Qt&apos;s own options are taken as well, among them:</source>
        <translation>As opções do próprio Qt também são aceitas, entre elas:</translation>
    </message>
    <message>
        <source>  -platform &lt;name&gt;       The window system to use: xcb (X11), wayland,
                         or offscreen. Overrides QT_QPA_PLATFORM.</source>
        <extracomment>The option and its value stay as they are, the description in its column.</extracomment>
        <translation>  -platform &lt;name&gt;       O sistema de janelas a usar: xcb (X11), wayland
                         ou offscreen. Tem prioridade sobre QT_QPA_PLATFORM.</translation>
    </message>
    <message>
        <source>  -display &lt;display&gt;     The X display to open the window on. Overrides
                         DISPLAY.</source>
        <extracomment>The option and its value stay as they are, the description in its column.</extracomment>
        <translation>  -display &lt;display&gt;     A tela X em que abrir a janela. Tem prioridade
                         sobre DISPLAY.</translation>
    </message>
    <message>
        <source>Listens on this address alone instead of on every address of the computer: an IPv4 or IPv6 address, or a host name, which stands for every address it resolves to.</source>
        <translation>Escuta somente neste endereço em vez de em todos os endereços do computador: um endereço IPv4 ou IPv6, ou um nome de máquina, que vale por todos os endereços para os quais é resolvido.</translation>
    </message>
    <message>
        <source>address</source>
        <extracomment>The value&apos;s name in the help, as in &quot;--listen-address &lt;address&gt;&quot;.</extracomment>
        <translation>endereço</translation>
    </message>
    <message>
        <source>Empty value after &apos;--listen-address&apos;.</source>
        <translation>Valor vazio após “--listen-address”.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not an IPv6 address in brackets.</source>
        <translation>“%1” não é um endereço IPv6 entre colchetes.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is neither an address nor a host name that resolves: %2.</source>
        <translation>“%1” não é um endereço nem um nome de máquina que possa ser resolvido: %2.</translation>
    </message>
    <message>
        <source>To let a listening copy be reached only through an ssh tunnel, start it on
the far host with
  kelvanto-chat --listen-address 127.0.0.1
and click Listen there; here, run
  ssh -L 1234:127.0.0.1:1234 host
and connect to 127.0.0.1 port 1234.</source>
        <extracomment>The commands and addresses stay as they are.</extracomment>
        <translation>Para que uma cópia em escuta só possa ser alcançada por um túnel ssh, inicie-a
na máquina remota com
  kelvanto-chat --listen-address 127.0.0.1
e clique em “Escutar” lá; aqui, execute
  ssh -L 1234:127.0.0.1:1234 host
e conecte-se a 127.0.0.1, porta 1234.</translation>
    </message>
</context>
<context>
    <name>ConnectionControl</name>
    <message>
        <source>Listening for a connection on port %1</source>
        <translation>Aguardando conexão na porta %1</translation>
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
        <translation>Conexão encerrada</translation>
    </message>
    <message>
        <source>Connected with %1 port %2</source>
        <translation>Conectado a %1, porta %2</translation>
    </message>
    <message>
        <source>The text sent before the close is still being delivered.</source>
        <translation>O texto enviado antes do encerramento ainda está sendo entregue.</translation>
    </message>
    <message>
        <source>%1 is not a port number from 1 to 65535.</source>
        <translation>%1 não é um número de porta de 1 a 65535.</translation>
    </message>
    <message>
        <source>Cannot listen on port %1: %2.</source>
        <translation>Não é possível escutar na porta %1: %2.</translation>
    </message>
    <message>
        <source>You must enter something for an ip address</source>
        <translation>Você deve digitar um endereço IP</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erro</translation>
    </message>
    <message>
        <source>Your connection has been closed!</source>
        <translation>Sua conexão foi encerrada!</translation>
    </message>
    <message numerus="yes">
        <source>%Ln bytes of the text sent did not reach the peer.</source>
        <translation>
            <numerusform>%Ln byte do texto enviado não chegou ao outro lado.</numerusform>
            <numerusform>%Ln bytes do texto enviado não chegaram ao outro lado.</numerusform>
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
        <translation>Mostrar</translation>
    </message>
</context>
<context>
    <name>Form1</name>
    <message>
        <source>Other</source>
        <translation>Outro</translation>
    </message>
    <message>
        <source>Connection Setup</source>
        <translation>Configurar conexão</translation>
    </message>
    <message>
        <source>Chat</source>
        <translation>Bate-papo</translation>
    </message>
    <message>
        <source>Kelvanto Chat logo</source>
        <translation>Logotipo do Kelvanto Chat</translation>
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
        <translation>Nome das linhas enviadas</translation>
    </message>
    <message>
        <source>Entry line</source>
        <translation>Linha de entrada</translation>
    </message>
    <message>
        <source>Enter textt to send to chat</source>
        <translation>Digite o texto a enviar ao bate-papo</translation>
    </message>
    <message>
        <source>Chat log</source>
        <translation>Histórico do bate-papo</translation>
    </message>
    <message>
        <source>Emoticons</source>
        <translation>Emoticons</translation>
    </message>
    <message>
        <source>Close connection</source>
        <translation>Encerrar conexão</translation>
    </message>
    <message>
        <source>Send text to chat</source>
        <translation>Enviar texto ao bate-papo</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Conexão</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fechar</translation>
    </message>
    <message>
        <source>Server address</source>
        <translation>Endereço do servidor</translation>
    </message>
    <message>
        <source>Enter the IP Adress of the server you want to connect to</source>
        <translation>Digite o endereço IP do servidor ao qual você quer se conectar</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;Conectar</translation>
    </message>
    <message>
        <source>&amp;Listen</source>
        <translation>&amp;Escutar</translation>
    </message>
    <message>
        <source>Screen name</source>
        <translation>Apelido</translation>
    </message>
    <message>
        <source>Enter a screen name to use in chat</source>
        <translation>Digite um apelido para usar no bate-papo</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Servidor</translation>
    </message>
    <message>
        <source>Port to listen to</source>
        <translation>Porta para escutar</translation>
    </message>
    <message>
        <source>Port to listen to:</source>
        <translation>Porta para escutar:</translation>
    </message>
    <message>
        <source>Client</source>
        <translation>Cliente</translation>
    </message>
    <message>
        <source>Port to connect to</source>
        <translation>Porta para conectar</translation>
    </message>
    <message>
        <source>Port to connect to:</source>
        <translation>Porta para conectar:</translation>
    </message>
    <message>
        <source>IP Address to connet to:</source>
        <translation>IP do servidor:</translation>
    </message>
    <message>
        <source>What is your nickname or your handle?</source>
        <translation>Qual é o seu apelido ou nome de usuário?</translation>
    </message>
    <message>
        <source>Are you going to be a client or a server?</source>
        <translation>Você vai ser cliente ou servidor?</translation>
    </message>
    <message>
        <source>Smile</source>
        <translation>Sorriso</translation>
    </message>
    <message>
        <source>Frown</source>
        <translation>Cara feia</translation>
    </message>
    <message>
        <source>Laughing</source>
        <translation>Risada</translation>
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
        <translation>Legal</translation>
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
        <translation>%1 não é um número de porta de 1 a 65535</translation>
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
        <translation>nenhuma tela em que abrir a janela</translation>
    </message>
</context>
</TS>
