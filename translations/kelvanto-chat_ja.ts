<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>Announcer</name>
    <message numerus="yes">
        <source>%n new lines, the newest: %1</source>
        <translation>
            <numerusform>新しい行が %n 行、最新の行: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ChatExchange</name>
    <message numerus="yes">
        <source>The entry line holds at most %Ln characters: the text was not taken.</source>
        <translation>
            <numerusform>入力行に入るのは最大 %Ln 文字です: テキストは受け付けられませんでした。</numerusform>
        </translation>
    </message>
    <message>
        <source>Too much text is still waiting to go out: nothing was sent.</source>
        <translation>送信待ちのテキストが多すぎます: 何も送信しませんでした。</translation>
    </message>
    <message>
        <source>Not connected: nothing was sent.</source>
        <translation>接続していません: 何も送信しませんでした。</translation>
    </message>
</context>
<context>
    <name>ChatLog</name>
    <message>
        <source>&amp;Copy</source>
        <translation>コピー(&amp;C)</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>すべてを選択</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Shows this help and exits.</source>
        <translation>このヘルプを表示して終了します。</translation>
    </message>
    <message>
        <source>Shows the version and exits.</source>
        <translation>バージョンを表示して終了します。</translation>
    </message>
    <message>
        <source>A one-to-one text chat between two computers over one TCP connection.</source>
        <translation>2 台のコンピューター間で 1 本の TCP 接続を使う 1 対 1 のテキストチャットです。</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>詳しくは &apos;%1 --help&apos; を実行してください。</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>予期しない引数 &apos;%1&apos; です。</translation>
    </message>
    <message>
        <source>Qt&apos;s own options are taken as well, among them:</source>
        <translation>Qt 独自のオプションも使えます。主なもの:</translation>
    </message>
    <message>
        <source>  -platform &lt;name&gt;       The window system to use: xcb (X11), wayland,
                         or offscreen. Overrides QT_QPA_PLATFORM.</source>
        <extracomment>The option and its value stay as they are, the description in its column.</extracomment>
        <translation>  -platform &lt;name&gt;       使用するウィンドウシステム: xcb (X11)、wayland、
                         offscreen のいずれか。QT_QPA_PLATFORM より優先します。</translation>
    </message>
    <message>
        <source>  -display &lt;display&gt;     The X display to open the window on. Overrides
                         DISPLAY.</source>
        <extracomment>The option and its value stay as they are, the description in its column.</extracomment>
        <translation>  -display &lt;display&gt;     ウィンドウを開く X ディスプレイ。DISPLAY より
                         優先します。</translation>
    </message>
    <message>
        <source>Listens on this address alone instead of on every address of the computer: an IPv4 or IPv6 address, or a host name, which stands for every address it resolves to.</source>
        <translation>コンピューターのすべてのアドレスではなく、このアドレスだけで待ち受けます。IPv4 または IPv6 のアドレスか、ホスト名 (名前解決されるすべてのアドレスを表します) を指定します。</translation>
    </message>
    <message>
        <source>address</source>
        <extracomment>The value&apos;s name in the help, as in &quot;--listen-address &lt;address&gt;&quot;.</extracomment>
        <translation>アドレス</translation>
    </message>
    <message>
        <source>Empty value after &apos;--listen-address&apos;.</source>
        <translation>&apos;--listen-address&apos; の後の値が空です。</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not an IPv6 address in brackets.</source>
        <translation>&apos;%1&apos; は角かっこで囲んだ IPv6 アドレスではありません。</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is neither an address nor a host name that resolves: %2.</source>
        <translation>&apos;%1&apos; はアドレスでも名前解決できるホスト名でもありません: %2。</translation>
    </message>
    <message>
        <source>To let a listening copy be reached only through an ssh tunnel, start it on
the far host with
  kelvanto-chat --listen-address 127.0.0.1
and click Listen there; here, run
  ssh -L 1234:127.0.0.1:1234 host
and connect to 127.0.0.1 port 1234.</source>
        <extracomment>The commands and addresses stay as they are.</extracomment>
        <translation>ssh トンネル経由でのみ待ち受け側に接続できるようにするには、リモートホストで
  kelvanto-chat --listen-address 127.0.0.1
として起動し、そこで [待ち受け] をクリックします。こちらでは
  ssh -L 1234:127.0.0.1:1234 host
を実行し、127.0.0.1 のポート 1234 に接続します。</translation>
    </message>
</context>
<context>
    <name>ConnectionControl</name>
    <message>
        <source>Listening for a connection on port %1</source>
        <translation>ポート %1 で接続を待っています</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>接続しています</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>接続しました</translation>
    </message>
    <message>
        <source>Connection Closed</source>
        <translation>接続が閉じられました</translation>
    </message>
    <message>
        <source>Connected with %1 port %2</source>
        <translation>%1 のポート %2 と接続しました</translation>
    </message>
    <message>
        <source>The text sent before the close is still being delivered.</source>
        <translation>閉じる前に送信したテキストをまだ配送しています。</translation>
    </message>
    <message>
        <source>%1 is not a port number from 1 to 65535.</source>
        <translation>%1 は 1 から 65535 までのポート番号ではありません。</translation>
    </message>
    <message>
        <source>Cannot listen on port %1: %2.</source>
        <translation>ポート %1 で待ち受けできません: %2。</translation>
    </message>
    <message>
        <source>You must enter something for an ip address</source>
        <translation>IP アドレスを入力してください</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>エラー</translation>
    </message>
    <message>
        <source>Your connection has been closed!</source>
        <translation>接続を閉じました!</translation>
    </message>
    <message numerus="yes">
        <source>%Ln bytes of the text sent did not reach the peer.</source>
        <translation>
            <numerusform>送信したテキストのうち %Ln バイトが相手に届きませんでした。</numerusform>
        </translation>
    </message>
    <message>
        <source>Status</source>
        <translation>状態</translation>
    </message>
    <message>
        <source>Status: %1</source>
        <translation>状態: %1</translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Show</source>
        <translation>表示</translation>
    </message>
</context>
<context>
    <name>Form1</name>
    <message>
        <source>Other</source>
        <translation>その他</translation>
    </message>
    <message>
        <source>Connection Setup</source>
        <translation>接続の設定</translation>
    </message>
    <message>
        <source>Chat</source>
        <translation>チャット</translation>
    </message>
    <message>
        <source>Kelvanto Chat logo</source>
        <translation>Kelvanto Chat のロゴ</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>状態</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>状態:</translation>
    </message>
    <message>
        <source>Echo name</source>
        <translation>自分の行に付ける名前</translation>
    </message>
    <message>
        <source>Entry line</source>
        <translation>入力行</translation>
    </message>
    <message>
        <source>Enter textt to send to chat</source>
        <translation>チャットに送信するテキストを入力します</translation>
    </message>
    <message>
        <source>Chat log</source>
        <translation>チャットログ</translation>
    </message>
    <message>
        <source>Emoticons</source>
        <translation>顔文字</translation>
    </message>
    <message>
        <source>Close connection</source>
        <translation>接続を閉じる</translation>
    </message>
    <message>
        <source>Send text to chat</source>
        <translation>テキストをチャットに送信</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>接続</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>閉じる(&amp;C)</translation>
    </message>
    <message>
        <source>Server address</source>
        <translation>サーバーのアドレス</translation>
    </message>
    <message>
        <source>Enter the IP Adress of the server you want to connect to</source>
        <translation>接続先サーバーの IP アドレスを入力します</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>接続(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Listen</source>
        <translation>待ち受け(&amp;L)</translation>
    </message>
    <message>
        <source>Screen name</source>
        <translation>ニックネーム</translation>
    </message>
    <message>
        <source>Enter a screen name to use in chat</source>
        <translation>チャットで使うニックネームを入力します</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>待受側</translation>
    </message>
    <message>
        <source>Port to listen to</source>
        <translation>待ち受けるポート</translation>
    </message>
    <message>
        <source>Port to listen to:</source>
        <translation>待ち受けるポート:</translation>
    </message>
    <message>
        <source>Client</source>
        <translation>接続側</translation>
    </message>
    <message>
        <source>Port to connect to</source>
        <translation>接続先のポート</translation>
    </message>
    <message>
        <source>Port to connect to:</source>
        <translation>接続先のポート:</translation>
    </message>
    <message>
        <source>IP Address to connet to:</source>
        <translation>接続先の IP アドレス:</translation>
    </message>
    <message>
        <source>What is your nickname or your handle?</source>
        <translation>ニックネームまたはハンドル名:</translation>
    </message>
    <message>
        <source>Are you going to be a client or a server?</source>
        <translation>接続側と待受側のどちらになりますか?</translation>
    </message>
    <message>
        <source>Smile</source>
        <translation>笑顔</translation>
    </message>
    <message>
        <source>Frown</source>
        <translation>しかめ面</translation>
    </message>
    <message>
        <source>Laughing</source>
        <translation>大笑い</translation>
    </message>
    <message>
        <source>Yelling</source>
        <translation>叫び</translation>
    </message>
    <message>
        <source>Confused</source>
        <translation>困惑</translation>
    </message>
    <message>
        <source>Cool</source>
        <translation>クール</translation>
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
        <translation>%1 は 1 から 65535 までのポート番号ではありません</translation>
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
        <translation>ウィンドウを開くディスプレイがありません</translation>
    </message>
</context>
</TS>
