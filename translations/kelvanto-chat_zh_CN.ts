<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Announcer</name>
    <message numerus="yes">
        <source>%n new lines, the newest: %1</source>
        <translation>
            <numerusform>%n 行新消息，最新一行：%1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ChatExchange</name>
    <message numerus="yes">
        <source>The entry line holds at most %Ln characters: the text was not taken.</source>
        <translation>
            <numerusform>输入行最多容纳 %Ln 个字符：文本未被接受。</numerusform>
        </translation>
    </message>
    <message>
        <source>Too much text is still waiting to go out: nothing was sent.</source>
        <translation>仍有过多文本等待发出：未发送任何内容。</translation>
    </message>
    <message>
        <source>Not connected: nothing was sent.</source>
        <translation>未连接：未发送任何内容。</translation>
    </message>
</context>
<context>
    <name>ChatLog</name>
    <message>
        <source>&amp;Copy</source>
        <translation>复制(&amp;C)</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Shows this help and exits.</source>
        <translation>显示此帮助并退出。</translation>
    </message>
    <message>
        <source>Shows the version and exits.</source>
        <translation>显示版本并退出。</translation>
    </message>
    <message>
        <source>A one-to-one text chat between two computers over one TCP connection.</source>
        <translation>两台计算机之间通过一个 TCP 连接进行的一对一文本聊天。</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>请尝试执行“%1 --help”来获取更多信息。</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>意外的参数“%1”。</translation>
    </message>
    <message>
        <source>Qt&apos;s own options are taken as well, among them:</source>
        <translation>也接受 Qt 自身的选项，其中包括：</translation>
    </message>
    <message>
        <source>  -platform &lt;name&gt;       The window system to use: xcb (X11), wayland,
                         or offscreen. Overrides QT_QPA_PLATFORM.</source>
        <extracomment>The option and its value stay as they are, the description in its column.</extracomment>
        <translation>  -platform &lt;name&gt;       要使用的窗口系统：xcb (X11)、wayland 或
                         offscreen。优先于 QT_QPA_PLATFORM。</translation>
    </message>
    <message>
        <source>  -display &lt;display&gt;     The X display to open the window on. Overrides
                         DISPLAY.</source>
        <extracomment>The option and its value stay as they are, the description in its column.</extracomment>
        <translation>  -display &lt;display&gt;     要在其上打开窗口的 X 显示。优先于
                         DISPLAY。</translation>
    </message>
    <message>
        <source>Listens on this address alone instead of on every address of the computer: an IPv4 or IPv6 address, or a host name, which stands for every address it resolves to.</source>
        <translation>只在此地址上监听，而不是在计算机的所有地址上监听：IPv4 或 IPv6 地址，或者主机名（代表它解析到的所有地址）。</translation>
    </message>
    <message>
        <source>address</source>
        <extracomment>The value&apos;s name in the help, as in &quot;--listen-address &lt;address&gt;&quot;.</extracomment>
        <translation>地址</translation>
    </message>
    <message>
        <source>Empty value after &apos;--listen-address&apos;.</source>
        <translation>“--listen-address”后的值为空。</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not an IPv6 address in brackets.</source>
        <translation>“%1”不是方括号中的 IPv6 地址。</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is neither an address nor a host name that resolves: %2.</source>
        <translation>“%1”既不是地址，也不是可解析的主机名：%2。</translation>
    </message>
    <message>
        <source>To let a listening copy be reached only through an ssh tunnel, start it on
the far host with
  kelvanto-chat --listen-address 127.0.0.1
and click Listen there; here, run
  ssh -L 1234:127.0.0.1:1234 host
and connect to 127.0.0.1 port 1234.</source>
        <extracomment>The commands and addresses stay as they are.</extracomment>
        <translation>若要让监听的副本只能通过 ssh 隧道访问，请在远程主机上用
  kelvanto-chat --listen-address 127.0.0.1
启动它，并在那里点击“监听”；在本机运行
  ssh -L 1234:127.0.0.1:1234 host
然后连接到 127.0.0.1 的端口 1234。</translation>
    </message>
</context>
<context>
    <name>ConnectionControl</name>
    <message>
        <source>Listening for a connection on port %1</source>
        <translation>正在端口 %1 上等待连接</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>正在连接</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>已连接</translation>
    </message>
    <message>
        <source>Connection Closed</source>
        <translation>连接已关闭</translation>
    </message>
    <message>
        <source>Connected with %1 port %2</source>
        <translation>已连接到 %1，端口 %2</translation>
    </message>
    <message>
        <source>The text sent before the close is still being delivered.</source>
        <translation>关闭前发送的文本仍在投递中。</translation>
    </message>
    <message>
        <source>%1 is not a port number from 1 to 65535.</source>
        <translation>%1 不是 1 到 65535 之间的端口号。</translation>
    </message>
    <message>
        <source>Cannot listen on port %1: %2.</source>
        <translation>无法在端口 %1 上监听：%2。</translation>
    </message>
    <message>
        <source>You must enter something for an ip address</source>
        <translation>必须输入 IP 地址</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Your connection has been closed!</source>
        <translation>您的连接已关闭！</translation>
    </message>
    <message numerus="yes">
        <source>%Ln bytes of the text sent did not reach the peer.</source>
        <translation>
            <numerusform>已发送的文本中有 %Ln 字节未送达对方。</numerusform>
        </translation>
    </message>
    <message>
        <source>Status</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>Status: %1</source>
        <translation>状态：%1</translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Show</source>
        <translation>显示</translation>
    </message>
</context>
<context>
    <name>Form1</name>
    <message>
        <source>Other</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>Connection Setup</source>
        <translation>连接设置</translation>
    </message>
    <message>
        <source>Chat</source>
        <translation>聊天</translation>
    </message>
    <message>
        <source>Kelvanto Chat logo</source>
        <translation>Kelvanto Chat 标志</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>状态：</translation>
    </message>
    <message>
        <source>Echo name</source>
        <translation>本方行的名称</translation>
    </message>
    <message>
        <source>Entry line</source>
        <translation>输入行</translation>
    </message>
    <message>
        <source>Enter textt to send to chat</source>
        <translation>输入要发送到聊天的文本</translation>
    </message>
    <message>
        <source>Chat log</source>
        <translation>聊天记录</translation>
    </message>
    <message>
        <source>Emoticons</source>
        <translation>表情</translation>
    </message>
    <message>
        <source>Close connection</source>
        <translation>关闭连接</translation>
    </message>
    <message>
        <source>Send text to chat</source>
        <translation>发送文本到聊天</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>关闭(&amp;C)</translation>
    </message>
    <message>
        <source>Server address</source>
        <translation>服务器地址</translation>
    </message>
    <message>
        <source>Enter the IP Adress of the server you want to connect to</source>
        <translation>输入要连接的服务器的 IP 地址</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>连接(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Listen</source>
        <translation>监听(&amp;L)</translation>
    </message>
    <message>
        <source>Screen name</source>
        <translation>昵称</translation>
    </message>
    <message>
        <source>Enter a screen name to use in chat</source>
        <translation>输入在聊天中使用的昵称</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>服务器</translation>
    </message>
    <message>
        <source>Port to listen to</source>
        <translation>监听端口</translation>
    </message>
    <message>
        <source>Port to listen to:</source>
        <translation>监听端口：</translation>
    </message>
    <message>
        <source>Client</source>
        <translation>客户端</translation>
    </message>
    <message>
        <source>Port to connect to</source>
        <translation>连接端口</translation>
    </message>
    <message>
        <source>Port to connect to:</source>
        <translation>连接端口：</translation>
    </message>
    <message>
        <source>IP Address to connet to:</source>
        <translation>要连接的 IP 地址：</translation>
    </message>
    <message>
        <source>What is your nickname or your handle?</source>
        <translation>您的昵称或用户名是什么？</translation>
    </message>
    <message>
        <source>Are you going to be a client or a server?</source>
        <translation>您要作为客户端还是服务器？</translation>
    </message>
    <message>
        <source>Smile</source>
        <translation>微笑</translation>
    </message>
    <message>
        <source>Frown</source>
        <translation>皱眉</translation>
    </message>
    <message>
        <source>Laughing</source>
        <translation>大笑</translation>
    </message>
    <message>
        <source>Yelling</source>
        <translation>大喊</translation>
    </message>
    <message>
        <source>Confused</source>
        <translation>困惑</translation>
    </message>
    <message>
        <source>Cool</source>
        <translation>酷</translation>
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
        <translation>%1 不是 1 到 65535 之间的端口号</translation>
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
        <translation>没有可以打开窗口的显示</translation>
    </message>
</context>
</TS>
