<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar_EG">
<context>
    <name>Announcer</name>
    <message numerus="yes">
        <source>%n new lines, the newest: %1</source>
        <translation>
            <numerusform>%n سطر جديد، الأحدث: %1</numerusform>
            <numerusform>سطر جديد واحد، الأحدث: %1</numerusform>
            <numerusform>سطران جديدان، الأحدث: %1</numerusform>
            <numerusform>%n أسطر جديدة، الأحدث: %1</numerusform>
            <numerusform>%n سطرًا جديدًا، الأحدث: %1</numerusform>
            <numerusform>%n سطر جديد، الأحدث: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ChatExchange</name>
    <message numerus="yes">
        <source>The entry line holds at most %Ln characters: the text was not taken.</source>
        <translation>
            <numerusform>يتّسع سطر الإدخال لـ %Ln حرف على الأكثر: لم يُقبل النص.</numerusform>
            <numerusform>يتّسع سطر الإدخال لحرف واحد على الأكثر: لم يُقبل النص.</numerusform>
            <numerusform>يتّسع سطر الإدخال لحرفين على الأكثر: لم يُقبل النص.</numerusform>
            <numerusform>يتّسع سطر الإدخال لـ %Ln أحرف على الأكثر: لم يُقبل النص.</numerusform>
            <numerusform>يتّسع سطر الإدخال لـ %Ln حرفًا على الأكثر: لم يُقبل النص.</numerusform>
            <numerusform>يتّسع سطر الإدخال لـ %Ln حرف على الأكثر: لم يُقبل النص.</numerusform>
        </translation>
    </message>
    <message>
        <source>Too much text is still waiting to go out: nothing was sent.</source>
        <translation>ما زال نص كثير جدًا بانتظار الإرسال: لم يُرسل شيء.</translation>
    </message>
    <message>
        <source>Not connected: nothing was sent.</source>
        <translation>غير متصل: لم يُرسل شيء.</translation>
    </message>
</context>
<context>
    <name>ChatLog</name>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;انسخ</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>حدّد الكلّ</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Shows this help and exits.</source>
        <translation>يعرض هذه المساعدة ثم يخرج.</translation>
    </message>
    <message>
        <source>Shows the version and exits.</source>
        <translation>يعرض الإصدار ثم يخرج.</translation>
    </message>
    <message>
        <source>A one-to-one text chat between two computers over one TCP connection.</source>
        <translation>دردشة نصية ثنائية بين حاسوبين عبر اتصال TCP واحد.</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>جرّب &apos;%1 --help&apos; لمزيد من المعلومات.</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>معامل غير متوقع &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Qt&apos;s own options are taken as well, among them:</source>
        <translation>تُقبل خيارات Qt نفسها أيضًا، ومنها:</translation>
    </message>
    <message>
        <source>  -platform &lt;name&gt;       The window system to use: xcb (X11), wayland,
                         or offscreen. Overrides QT_QPA_PLATFORM.</source>
        <extracomment>The option and its value stay as they are, the description in its column.</extracomment>
        <translation>  -platform &lt;name&gt;       نظام النوافذ المراد استخدامه: xcb (X11) أو wayland
                         أو offscreen. يتقدّم على QT_QPA_PLATFORM.</translation>
    </message>
    <message>
        <source>  -display &lt;display&gt;     The X display to open the window on. Overrides
                         DISPLAY.</source>
        <extracomment>The option and its value stay as they are, the description in its column.</extracomment>
        <translation>  -display &lt;display&gt;     شاشة X التي تُفتح عليها النافذة. يتقدّم على
                         DISPLAY.</translation>
    </message>
    <message>
        <source>Listens on this address alone instead of on every address of the computer: an IPv4 or IPv6 address, or a host name, which stands for every address it resolves to.</source>
        <translation>يستمع على هذا العنوان وحده بدلًا من كل عناوين الحاسوب: عنوان IPv4 أو IPv6، أو اسم مضيف يمثّل كل العناوين التي يُترجَم إليها.</translation>
    </message>
    <message>
        <source>address</source>
        <extracomment>The value&apos;s name in the help, as in &quot;--listen-address &lt;address&gt;&quot;.</extracomment>
        <translation>العنوان</translation>
    </message>
    <message>
        <source>Empty value after &apos;--listen-address&apos;.</source>
        <translation>قيمة فارغة بعد &apos;--listen-address&apos;.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not an IPv6 address in brackets.</source>
        <translation>&apos;%1&apos; ليس عنوان IPv6 بين قوسين معقوفين.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is neither an address nor a host name that resolves: %2.</source>
        <translation>&apos;%1&apos; ليس عنوانًا ولا اسم مضيف يمكن ترجمته: %2.</translation>
    </message>
    <message>
        <source>To let a listening copy be reached only through an ssh tunnel, start it on
the far host with
  kelvanto-chat --listen-address 127.0.0.1
and click Listen there; here, run
  ssh -L 1234:127.0.0.1:1234 host
and connect to 127.0.0.1 port 1234.</source>
        <extracomment>The commands and addresses stay as they are.</extracomment>
        <translation>لكي لا يُوصَل إلى النسخة المستمعة إلا عبر نفق ssh، شغّلها على المضيف البعيد بالأمر
  kelvanto-chat --listen-address 127.0.0.1
وانقر &apos;استماع&apos; هناك؛ وهنا شغّل
  ssh -L 1234:127.0.0.1:1234 host
ثم اتصل بالعنوان 127.0.0.1 على المنفذ 1234.</translation>
    </message>
</context>
<context>
    <name>ConnectionControl</name>
    <message>
        <source>Listening for a connection on port %1</source>
        <translation>بانتظار اتصال على المنفذ %1</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>جارٍ الاتصال</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>متصل</translation>
    </message>
    <message>
        <source>Connection Closed</source>
        <translation>أُغلق الاتصال</translation>
    </message>
    <message>
        <source>Connected with %1 port %2</source>
        <translation>متصل بـ %1 على المنفذ %2</translation>
    </message>
    <message>
        <source>The text sent before the close is still being delivered.</source>
        <translation>ما زال النص المرسل قبل الإغلاق قيد التسليم.</translation>
    </message>
    <message>
        <source>%1 is not a port number from 1 to 65535.</source>
        <translation>%1 ليس رقم منفذ من 1 إلى 65535.</translation>
    </message>
    <message>
        <source>Cannot listen on port %1: %2.</source>
        <translation>تعذّر الاستماع على المنفذ %1: %2.</translation>
    </message>
    <message>
        <source>You must enter something for an ip address</source>
        <translation>يجب إدخال عنوان IP</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>خطأ</translation>
    </message>
    <message>
        <source>Your connection has been closed!</source>
        <translation>أُغلق اتصالك!</translation>
    </message>
    <message numerus="yes">
        <source>%Ln bytes of the text sent did not reach the peer.</source>
        <translation>
            <numerusform>لم يصل إلى الطرف الآخر %Ln بايت من النص المرسل.</numerusform>
            <numerusform>لم يصل إلى الطرف الآخر بايت واحد من النص المرسل.</numerusform>
            <numerusform>لم يصل إلى الطرف الآخر بايتان من النص المرسل.</numerusform>
            <numerusform>لم يصل إلى الطرف الآخر %Ln بايتات من النص المرسل.</numerusform>
            <numerusform>لم يصل إلى الطرف الآخر %Ln بايتًا من النص المرسل.</numerusform>
            <numerusform>لم يصل إلى الطرف الآخر %Ln بايت من النص المرسل.</numerusform>
        </translation>
    </message>
    <message>
        <source>Status</source>
        <translation>الحالة</translation>
    </message>
    <message>
        <source>Status: %1</source>
        <translation>الحالة: %1</translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Show</source>
        <translation>اعرض</translation>
    </message>
</context>
<context>
    <name>Form1</name>
    <message>
        <source>Other</source>
        <translation>أخرى</translation>
    </message>
    <message>
        <source>Connection Setup</source>
        <translation>إعداد الاتصال</translation>
    </message>
    <message>
        <source>Chat</source>
        <translation>الدردشة</translation>
    </message>
    <message>
        <source>Kelvanto Chat logo</source>
        <translation>شعار Kelvanto Chat</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>الحالة</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>الحالة:</translation>
    </message>
    <message>
        <source>Echo name</source>
        <translation>اسم الأسطر المرسلة</translation>
    </message>
    <message>
        <source>Entry line</source>
        <translation>سطر الإدخال</translation>
    </message>
    <message>
        <source>Enter textt to send to chat</source>
        <translation>أدخل النص المراد إرساله إلى الدردشة</translation>
    </message>
    <message>
        <source>Chat log</source>
        <translation>سجل الدردشة</translation>
    </message>
    <message>
        <source>Emoticons</source>
        <translation>الوجوه التعبيرية</translation>
    </message>
    <message>
        <source>Close connection</source>
        <translation>أغلق الاتصال</translation>
    </message>
    <message>
        <source>Send text to chat</source>
        <translation>أرسل النص إلى الدردشة</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>الاتصال</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;إغلاق</translation>
    </message>
    <message>
        <source>Server address</source>
        <translation>عنوان الخادم</translation>
    </message>
    <message>
        <source>Enter the IP Adress of the server you want to connect to</source>
        <translation>أدخل عنوان IP للخادم الذي تريد الاتصال به</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;اتصال</translation>
    </message>
    <message>
        <source>&amp;Listen</source>
        <translation>استما&amp;ع</translation>
    </message>
    <message>
        <source>Screen name</source>
        <translation>الاسم المستعار</translation>
    </message>
    <message>
        <source>Enter a screen name to use in chat</source>
        <translation>أدخل اسمًا مستعارًا لاستخدامه في الدردشة</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>خادم</translation>
    </message>
    <message>
        <source>Port to listen to</source>
        <translation>منفذ الاستماع</translation>
    </message>
    <message>
        <source>Port to listen to:</source>
        <translation>منفذ الاستماع:</translation>
    </message>
    <message>
        <source>Client</source>
        <translation>عميل</translation>
    </message>
    <message>
        <source>Port to connect to</source>
        <translation>منفذ الاتصال</translation>
    </message>
    <message>
        <source>Port to connect to:</source>
        <translation>منفذ الاتصال:</translation>
    </message>
    <message>
        <source>IP Address to connet to:</source>
        <translation>عنوان IP للخادم:</translation>
    </message>
    <message>
        <source>What is your nickname or your handle?</source>
        <translation>ما اسمك المستعار أو لقبك؟</translation>
    </message>
    <message>
        <source>Are you going to be a client or a server?</source>
        <translation>هل ستكون عميلًا أم خادمًا؟</translation>
    </message>
    <message>
        <source>Smile</source>
        <translation>ابتسامة</translation>
    </message>
    <message>
        <source>Frown</source>
        <translation>عبوس</translation>
    </message>
    <message>
        <source>Laughing</source>
        <translation>ضحك</translation>
    </message>
    <message>
        <source>Yelling</source>
        <translation>صراخ</translation>
    </message>
    <message>
        <source>Confused</source>
        <translation>حيرة</translation>
    </message>
    <message>
        <source>Cool</source>
        <translation>رائع</translation>
    </message>
</context>
<context>
    <name>QGuiApplication</name>
    <message>
        <source>QT_LAYOUT_DIRECTION</source>
        <comment>Translate this string to the string &apos;LTR&apos; in left-to-right languages or to &apos;RTL&apos; in right-to-left languages (such as Hebrew and Arabic) to get proper widget layout.</comment>
        <translation>RTL</translation>
    </message>
</context>
<context>
    <name>SocketComponent</name>
    <message>
        <source>%1 is not a port number from 1 to 65535</source>
        <translation>%1 ليس رقم منفذ من 1 إلى 65535</translation>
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
        <translation>لا توجد شاشة تُفتح عليها النافذة</translation>
    </message>
</context>
</TS>
