#include "app/Form1.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTextDocument>
#include <QWindowStateChangeEvent>

#include <limits>

#include "app/ChatExchange.h"
#include "app/ConnectionControl.h"
#include "app/WindowControl.h"
#include "app/controls/ChatLog.h"
#include "app/controls/EntryLine.h"
#include "app/controls/PictureBox.h"
#include "app/controls/TabStrip.h"
#include "app/desktop/Announcer.h"
#include "app/desktop/InputContextWarmUp.h"
#include "app/desktop/TaskbarHint.h"
#include "net/SocketComponent.h"

const QString Form1::Title = QStringLiteral("Kelvanto Chat");

namespace {

// The design is laid out in twips at 12 twips to the pixel.
constexpr double kTwipsPerPixel = 12.0;

int pixels(int twips) { return qRound(twips / kTwipsPerPixel); }

QRect twips(int left, int top, int width, int height)
{
    return QRect(pixels(left), pixels(top), pixels(width), pixels(height));
}

// Arial 7.8 pt at the design's scale; fontconfig stands in Liberation Sans.
QFont controlFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    font.setWeight(QFont::Normal);
    return font;
}

// The design gives each place from the left of its container; in a
// right-to-left language it is taken from the right, so the window mirrors.
// (Qt mirrors what layouts place, not a place set by hand.)
void setDesignedGeometry(QWidget *control, const QRect &geometry)
{
    const QWidget *container = control->parentWidget();
    control->setGeometry(QStyle::visualRect(container->layoutDirection(), container->rect(), geometry));
}

template <typename Control>
Control *place(Control *control, const char *name, const QRect &geometry)
{
    control->setObjectName(QLatin1String(name));
    setDesignedGeometry(control, geometry);
    control->setFont(controlFont());
    return control;
}

QGroupBox *makeFrame(QWidget *parent, const char *name, const QString &caption, const QRect &geometry)
{
    QGroupBox *frame = place(new QGroupBox(caption, parent), name, geometry);
    // Else a group inside a group is read out with its container's caption.
    frame->setAccessibleName(caption);
    return frame;
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &caption, const QRect &geometry)
{
    QLabel *label = place(new QLabel(caption, parent), name, geometry);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLineEdit *makeTextBox(QLineEdit *box, const char *name, const QString &text, const QString &accessibleName,
                       const QRect &geometry)
{
    place(box, name, geometry);
    // No length limit of the program's own: nothing typed or pasted is cut.
    box->setMaxLength(std::numeric_limits<int>::max());
    box->setText(text);
    box->setAccessibleName(accessibleName);
    return box;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, const QRect &geometry)
{
    QPushButton *button = place(new QPushButton(caption, parent), name, geometry);
    button->setAutoDefault(false);
    return button;
}

PictureBox *makePicture(QWidget *parent, const char *name, const QString &resource, const QString &accessibleName,
                        const QRect &geometry)
{
    auto *picture = new PictureBox(resource, parent);
    picture->setObjectName(QLatin1String(name));
    setDesignedGeometry(picture, geometry);
    picture->setAccessibleName(accessibleName);
    return picture;
}

QFrame *makeLine(QWidget *parent, const char *name, int x, int top, int bottom)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(1);
    setDesignedGeometry(line, QRect(pixels(x), pixels(top), 1, pixels(bottom - top)));
    return line;
}

} // namespace

Form1::Form1(ClosingConnections *closing, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(Title);
    setWindowIcon(QIcon(QStringLiteral(":/pictures/network.ico")));
    setFixedSize(pixels(4836), pixels(6372));
    // The window's own font; every shown control has Arial of its own.
    QFont windowFont(QStringLiteral("Comic Sans MS"));
    windowFont.setPixelSize(14);
    setFont(windowFont);

    Winsock1 = new SocketComponent(closing, this);
    Winsock1->setObjectName(QStringLiteral("Winsock1"));

    // Behind the panels, the tab strip fills the window.
    buildTabStrip();

    Frame5 = new QGroupBox(tr("Other"), this);
    Frame5->setObjectName(QStringLiteral("Frame5"));
    setDesignedGeometry(Frame5, twips(120, 1440, 4575, 3615));
    QPalette blackCaption = Frame5->palette();
    blackCaption.setColor(QPalette::WindowText, Qt::black);
    Frame5->setPalette(blackCaption);

    buildChatPanel();
    buildConnectionPanel();
    for (QGroupBox *panel : {Frame1, Frame4, Frame5})
        panel->setAutoFillBackground(true);

    buildEmoticonMenu();
    setDesignedTabOrder();

    announcer = new Announcer(this);
    connect(Text5, &ChatLog::textShown, announcer, &Announcer::announceShownText);

    new WindowControl(this);
    new ConnectionControl(this);
    new ChatExchange(this);
    new InputContextWarmUp(this);
}

void Form1::buildTabStrip()
{
    // The tab row is 520 HIMETRIC, 295 twips, high.
    SSTab1 = new TabStrip(pixels(295), this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    setDesignedGeometry(SSTab1, twips(0, 0, 4848, 6372));
    QPalette grey = SSTab1->palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    grey.setColor(QPalette::Button, QColor(192, 192, 192));
    SSTab1->setPalette(grey);
    SSTab1->setAutoFillBackground(true);
    QFont tabFont(QStringLiteral("Arial"));
    tabFont.setPixelSize(17);
    tabFont.setWeight(QFont::Bold);
    SSTab1->setFont(tabFont);
    for (const QString &caption : {tr("Connection Setup"), tr("Chat")}) {
        auto *page = new QWidget;
        page->setAutoFillBackground(true);
        const int tab = SSTab1->addTab(page, caption);
        SSTab1->tabBar()->setTabTextColor(tab, Qt::black);
    }
    SSTab1->setCurrentIndex(0);

    Image1 = makePicture(SSTab1, "Image1", QStringLiteral(":/pictures/logo.jpg"), tr("Kelvanto Chat logo"),
                         twips(720, 600, 3300, 1464));
    Label7 = makeLabel(SSTab1, "Label7", QString(), twips(720, 6000, 3852, 252));
    // Opaque in the system's colours: its own background, not the tab
    // strip's grey that it lies on.
    QPalette systemBackground = Label7->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        systemBackground.setBrush(group, QPalette::Window, QApplication::palette().brush(group, QPalette::Window));
    Label7->setPalette(systemBackground);
    Label7->setAutoFillBackground(true);
    Label7->setAccessibleDescription(tr("Status"));
    Label6 = makeLabel(SSTab1, "Label6", tr("Status:"), twips(120, 6000, 732, 252));
    for (QWidget *control :
         {static_cast<QWidget *>(Image1), static_cast<QWidget *>(Label7), static_cast<QWidget *>(Label6)})
        SSTab1->addTabControl(0, control);
}

void Form1::buildChatPanel()
{
    Frame4 = makeFrame(this, "Frame4", tr("Chat"), twips(120, 360, 4575, 5772));

    // The echo name is data, in every language.
    Text7 = makeTextBox(new QLineEdit(Frame4), "Text7", QStringLiteral("USER"), tr("Echo name"),
                        twips(2640, 5760, 1812, 336));
    Text7->setFont(QFont()); // no font of its own: it is never shown
    QPalette red = Text7->palette();
    red.setColor(QPalette::Text, QColor(255, 0, 0));
    Text7->setPalette(red);
    Text7->setVisible(false);

    // Bounded by its own rule, which it tells of, in place of the boxes' none.
    Text6 = place(new EntryLine(Frame4), "Text6", twips(120, 4968, 4335, 276));
    Text6->setAccessibleName(tr("Entry line"));
    setPlainToolTip(Text6, tr("Enter textt to send to chat"));

    Text5 = place(new ChatLog(Frame4), "Text5", twips(120, 240, 4335, 4692));
    Text5->setAccessibleName(tr("Chat log"));

    Image4 = makePicture(Frame4, "Image4", QStringLiteral(":/pictures/emoticon.bmp"), tr("Emoticons"),
                         twips(3840, 5400, 288, 264));
    Line2 = makeLine(Frame4, "Line2", 3240, 5400, 5640);
    Line1 = makeLine(Frame4, "Line1", 3720, 5400, 5640);
    Image3 = makePicture(Frame4, "Image3", QStringLiteral(":/pictures/close.bmp"), tr("Close connection"),
                         twips(3360, 5400, 288, 264));
    setPlainToolTip(Image3, tr("Close connection"));
    Image2 = makePicture(Frame4, "Image2", QStringLiteral(":/pictures/send.bmp"), tr("Send text to chat"),
                         twips(4200, 5400, 288, 264));
    setPlainToolTip(Image2, tr("Send text to chat"));
}

void Form1::buildConnectionPanel()
{
    Frame1 = makeFrame(this, "Frame1", tr("Connection"), twips(120, 2280, 4575, 3615));

    Command3 = makeButton(Frame1, "Command3", tr("&Close"), twips(3120, 2760, 1335, 255));
    Text4 = makeTextBox(new QLineEdit(Frame1), "Text4", QStringLiteral("127.0.0.1"), tr("Server address"),
                        twips(2280, 3240, 2175, 285));
    setPlainToolTip(Text4, tr("Enter the IP Adress of the server you want to connect to"));
    Command2 = makeButton(Frame1, "Command2", tr("&Connect"), twips(120, 2760, 1455, 255));
    Command1 = makeButton(Frame1, "Command1", tr("&Listen"), twips(1680, 2760, 1335, 255));
    Text3 = makeTextBox(new QLineEdit(Frame1), "Text3", QStringLiteral("Guest"), tr("Screen name"),
                        twips(3240, 2280, 1215, 276));
    setPlainToolTip(Text3, tr("Enter a screen name to use in chat"));

    Frame3 = makeFrame(Frame1, "Frame3", tr("Server"), twips(2400, 840, 2055, 1215));
    Text2 = makeTextBox(new QLineEdit(Frame3), "Text2", QStringLiteral("1234"), tr("Port to listen to"),
                        twips(120, 720, 1815, 288));
    Label3 = makeLabel(Frame3, "Label3", tr("Port to listen to:"), twips(240, 360, 1695, 255));

    Frame2 = makeFrame(Frame1, "Frame2", tr("Client"), twips(120, 840, 2055, 1215));
    Text1 = makeTextBox(new QLineEdit(Frame2), "Text1", QStringLiteral("1234"), tr("Port to connect to"),
                        twips(120, 720, 1815, 276));
    Label2 = makeLabel(Frame2, "Label2", tr("Port to connect to:"), twips(120, 360, 1815, 255));

    Option2 = place(new QRadioButton(tr("Server"), Frame1), "Option2", twips(3600, 360, 855, 255));
    Option1 = place(new QRadioButton(tr("Client"), Frame1), "Option1", twips(2520, 360, 975, 255));
    Option1->setChecked(true);

    Label5 = makeLabel(Frame1, "Label5", tr("IP Address to connet to:"), twips(240, 3240, 1935, 255));
    Label4 = makeLabel(Frame1, "Label4", tr("What is your nickname or your handle?"), twips(120, 2280, 3015, 375));
    Label1 = makeLabel(Frame1, "Label1", tr("Are you going to be a client or a server?"), twips(120, 240, 2415, 495));
}

void Form1::buildEmoticonMenu()
{
    // A top-level menu that is never on a menu bar: it shows only as a pop-up.
    mnuList = new QMenu(QStringLiteral("mnuList"), this);
    mnuList->setObjectName(QStringLiteral("mnuList"));
    // A pop-up is a window of its own and takes no font from this one.
    mnuList->setFont(controlFont());
    const char *names[] = {"s1", "s2", "s3", "s4", "s5", "s6"};
    const QString captions[] = {tr("Smile"), tr("Frown"), tr("Laughing"), tr("Yelling"), tr("Confused"), tr("Cool")};
    QAction **entries[] = {&s1, &s2, &s3, &s4, &s5, &s6};
    for (int i = 0; i < 6; ++i) {
        QAction *entry = mnuList->addAction(captions[i]);
        entry->setObjectName(QLatin1String(names[i]));
        entry->setData(i);
        *entries[i] = entry;
    }
}

void Form1::setDesignedTabOrder()
{
    // The designed tab order of the controls that can take the focus.
    QWidget *order[] = {SSTab1,   Option1, Option2,  Text1, Text2, Text3, Command1,
                        Command2, Text4,   Command3, Text5, Text6, Text7};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

QMessageBox *Form1::showMessageBox(const QString &text, const QString &title, bool systemModal)
{
    auto *box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("messageBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::NoIcon);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(title);
    box->setText(text);
    box->setStandardButtons(QMessageBox::Ok);
    // Some desktops' styles put an icon on every standard button: OK only.
    box->button(QMessageBox::Ok)->setIcon(QIcon());
    box->setWindowModality(Qt::ApplicationModal);
    if (systemModal)
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    // Some window managers give no window the focus when a box closes:
    // hand it back, so that the keyboard reaches the window again.
    connect(box, &QDialog::finished, this, &QWidget::activateWindow);
    box->show();
    emit messageBoxShown(box);
    return box;
}

void Form1::setPlainToolTip(QWidget *widget, const QString &text)
{
    widget->setToolTip(Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text);
}

void Form1::showEvent(QShowEvent *event)
{
    if (!m_loaded) {
        m_loaded = true;
        emit load();
        if (QScreen *screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
        skipTaskbar(this);
        nameDesktopEntry(this);
        SSTab1->setFocus(Qt::OtherFocusReason);
        // Not every window manager gives the focus by itself to a window
        // with no task bar button; ask for it, so that typing can begin.
        activateWindow();
    }
    QWidget::showEvent(event);
}

void Form1::changeEvent(QEvent *event)
{
    // A window without a task bar button would be lost once minimized: while
    // it is, it has a button to come back by.
    if (event->type() == QEvent::WindowStateChange && m_loaded) {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        if ((change->oldState() ^ windowState()) & Qt::WindowMinimized)
            setSkipTaskbar(this, !isMinimized());
    }
    QWidget::changeEvent(event);
}
