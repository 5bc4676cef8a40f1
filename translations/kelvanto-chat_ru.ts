<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>Announcer</name>
    <message numerus="yes">
        <source>%n new lines, the newest: %1</source>
        <translation>
            <numerusform>%n новая строка, последняя: %1</numerusform>
            <numerusform>%n новые строки, последняя: %1</numerusform>
            <numerusform>%n новых строк, последняя: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ChatExchange</name>
    <message numerus="yes">
        <source>The entry line holds at most %Ln characters: the text was not taken.</source>
        <translation>
            <numerusform>Строка ввода вмещает не более %Ln символа: текст не принят.</numerusform>
            <numerusform>Строка ввода вмещает не более %Ln символов: текст не принят.</numerusform>
            <numerusform>Строка ввода вмещает не более %Ln символов: текст не принят.</numerusform>
        </translation>
    </message>
    <message>
        <source>Too much text is still waiting to go out: nothing was sent.</source>
        <translation>Слишком много текста ещё ждёт отправки: ничего не отправлено.</translation>
    </message>
    <message>
        <source>Not connected: nothing was sent.</source>
        <translation>Нет подключения: ничего не отправлено.</translation>
    </message>
</context>
<context>
    <name>ChatLog</name>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Копировать</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Выделить всё</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Shows this help and exits.</source>
        <translation>Показать эту справку и выйти.</translation>
    </message>
    <message>
        <source>Shows the version and exits.</source>
        <translation>Показать версию и выйти.</translation>
    </message>
    <message>
        <source>A one-to-one text chat between two computers over one TCP connection.</source>
        <translation>Текстовый чат двух компьютеров по одному TCP-подключению.</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>Дополнительную информацию можно получить по команде «%1 --help».</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Неожиданный аргумент «%1».</translation>
    </message>
    <message>
        <source>Qt&apos;s own options are taken as well, among them:</source>
        <translation>Также принимаются собственные параметры Qt, среди них:</translation>
    </message>
    <message>
        <source>  -platform &lt;name&gt;       The window system to use: xcb (X11), wayland,
                         or offscreen. Overrides QT_QPA_PLATFORM.</source>
        <extracomment>The option and its value stay as they are, the description in its column.</extracomment>
        <translation>  -platform &lt;name&gt;       Оконная система: xcb (X11), wayland или
                         offscreen. Имеет приоритет над QT_QPA_PLATFORM.</translation>
    </message>
    <message>
        <source>  -display &lt;display&gt;     The X display to open the window on. Overrides
                         DISPLAY.</source>
        <extracomment>The option and its value stay as they are, the description in its column.</extracomment>
        <translation>  -display &lt;display&gt;     Дисплей X, на котором открыть окно. Имеет
                         приоритет над DISPLAY.</translation>
    </message>
    <message>
        <source>Listens on this address alone instead of on every address of the computer: an IPv4 or IPv6 address, or a host name, which stands for every address it resolves to.</source>
        <translation>Слушать только этот адрес, а не все адреса компьютера: адрес IPv4 или IPv6 либо имя узла, означающее все адреса, в которые оно разрешается.</translation>
    </message>
    <message>
        <source>address</source>
        <extracomment>The value&apos;s name in the help, as in &quot;--listen-address &lt;address&gt;&quot;.</extracomment>
        <translation>адрес</translation>
    </message>
    <message>
        <source>Empty value after &apos;--listen-address&apos;.</source>
        <translation>Пустое значение после «--listen-address».</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not an IPv6 address in brackets.</source>
        <translation>«%1» — не адрес IPv6 в квадратных скобках.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is neither an address nor a host name that resolves: %2.</source>
        <translation>«%1» — не адрес и не имя узла, которое удаётся разрешить: %2.</translation>
    </message>
    <message>
        <source>To let a listening copy be reached only through an ssh tunnel, start it on
the far host with
  kelvanto-chat --listen-address 127.0.0.1
and click Listen there; here, run
  ssh -L 1234:127.0.0.1:1234 host
and connect to 127.0.0.1 port 1234.</source>
        <extracomment>The commands and addresses stay as they are.</extracomment>
        <translation>Чтобы слушающая копия была доступна только через туннель ssh, запустите её
на удалённом узле командой
  kelvanto-chat --listen-address 127.0.0.1
и нажмите там «Слушать»; здесь выполните
  ssh -L 1234:127.0.0.1:1234 host
и подключитесь к 127.0.0.1, порт 1234.</translation>
    </message>
</context>
<context>
    <name>ConnectionControl</name>
    <message>
        <source>Listening for a connection on port %1</source>
        <translation>Ожидание подключения на порту %1</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Подключение…</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Подключено</translation>
    </message>
    <message>
        <source>Connection Closed</source>
        <translation>Подключение закрыто</translation>
    </message>
    <message>
        <source>Connected with %1 port %2</source>
        <translation>Подключено к %1, порт %2</translation>
    </message>
    <message>
        <source>The text sent before the close is still being delivered.</source>
        <translation>Текст, отправленный до закрытия, ещё доставляется.</translation>
    </message>
    <message>
        <source>%1 is not a port number from 1 to 65535.</source>
        <translation>%1 — не номер порта от 1 до 65535.</translation>
    </message>
    <message>
        <source>Cannot listen on port %1: %2.</source>
        <translation>Не удалось начать прослушивание порта %1: %2.</translation>
    </message>
    <message>
        <source>You must enter something for an ip address</source>
        <translation>Необходимо ввести IP-адрес</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Your connection has been closed!</source>
        <translation>Ваше подключение закрыто!</translation>
    </message>
    <message numerus="yes">
        <source>%Ln bytes of the text sent did not reach the peer.</source>
        <translation>
            <numerusform>%Ln байт отправленного текста не дошёл до собеседника.</numerusform>
            <numerusform>%Ln байта отправленного текста не дошли до собеседника.</numerusform>
            <numerusform>%Ln байт отправленного текста не дошли до собеседника.</numerusform>
        </translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Статус</translation>
    </message>
    <message>
        <source>Status: %1</source>
        <translation>Статус: %1</translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Show</source>
        <translation>Показать</translation>
    </message>
</context>
<context>
    <name>Form1</name>
    <message>
        <source>Other</source>
        <translation>Другое</translation>
    </message>
    <message>
        <source>Connection Setup</source>
        <translation>Настройка подключения</translation>
    </message>
    <message>
        <source>Chat</source>
        <translation>Чат</translation>
    </message>
    <message>
        <source>Kelvanto Chat logo</source>
        <translation>Логотип Kelvanto Chat</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Статус</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Статус:</translation>
    </message>
    <message>
        <source>Echo name</source>
        <translation>Имя в своих строках</translation>
    </message>
    <message>
        <source>Entry line</source>
        <translation>Строка ввода</translation>
    </message>
    <message>
        <source>Enter textt to send to chat</source>
        <translation>Введите текст для отправки в чат</translation>
    </message>
    <message>
        <source>Chat log</source>
        <translation>Журнал чата</translation>
    </message>
    <message>
        <source>Emoticons</source>
        <translation>Смайлики</translation>
    </message>
    <message>
        <source>Close connection</source>
        <translation>Закрыть подключение</translation>
    </message>
    <message>
        <source>Send text to chat</source>
        <translation>Отправить текст в чат</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Подключение</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Закрыть</translation>
    </message>
    <message>
        <source>Server address</source>
        <translation>Адрес сервера</translation>
    </message>
    <message>
        <source>Enter the IP Adress of the server you want to connect to</source>
        <translation>Введите IP-адрес сервера, к которому хотите подключиться</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;Подключиться</translation>
    </message>
    <message>
        <source>&amp;Listen</source>
        <translation>&amp;Слушать</translation>
    </message>
    <message>
        <source>Screen name</source>
        <translation>Псевдоним</translation>
    </message>
    <message>
        <source>Enter a screen name to use in chat</source>
        <translation>Введите псевдоним для чата</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Сервер</translation>
    </message>
    <message>
        <source>Port to listen to</source>
        <translation>Порт прослушивания</translation>
    </message>
    <message>
        <source>Port to listen to:</source>
        <translation>Порт прослушивания:</translation>
    </message>
    <message>
        <source>Client</source>
        <translation>Клиент</translation>
    </message>
    <message>
        <source>Port to connect to</source>
        <translation>Порт подключения</translation>
    </message>
    <message>
        <source>Port to connect to:</source>
        <translation>Порт подключения:</translation>
    </message>
    <message>
        <source>IP Address to connet to:</source>
        <translation>IP-адрес сервера:</translation>
    </message>
    <message>
        <source>What is your nickname or your handle?</source>
        <translation>Какой у вас псевдоним или ник?</translation>
    </message>
    <message>
        <source>Are you going to be a client or a server?</source>
        <translation>Вы будете клиентом или сервером?</translation>
    </message>
    <message>
        <source>Smile</source>
        <translation>Улыбка</translation>
    </message>
    <message>
        <source>Frown</source>
        <translation>Хмурый</translation>
    </message>
    <message>
        <source>Laughing</source>
        <translation>Смех</translation>
    </message>
    <message>
        <source>Yelling</source>
        <translation>Крик</translation>
    </message>
    <message>
        <source>Confused</source>
        <translation>В замешательстве</translation>
    </message>
    <message>
        <source>Cool</source>
        <translation>Круто</translation>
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
        <translation>%1 — не номер порта от 1 до 65535</translation>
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
        <translation>нет дисплея, на котором можно открыть окно</translation>
    </message>
</context>
</TS>
