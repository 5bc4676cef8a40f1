// The floor for start-up with the window's controls: the same window made
// of Qt's plain widgets alone, with the same fonts, places and pictures, and
// nothing of the program (no socket, no handlers, no accessibility of its
// own, no desktop ties). What the window takes beyond this is the program's;
// what this takes beyond the bare window is Qt's for these controls.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QWidget>

namespace {

// The design's places are in twips, 12 to the pixel.
QRect twips(int left, int top, int width, int height)
{
    // Each value is rounded to the nearest pixel on its own: a height of 285 is 23.75 and becomes
    // 24, where whole-number division would give 23.
    return QRect(qRound(left / 12.0), qRound(top / 12.0), qRound(width / 12.0), qRound(height / 12.0));
}

QFont arial(int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// Returns the control under its own type, so a caller can chain hide() or setChecked(). The font
// is set on each one because it would otherwise inherit its parent's.
template <typename Control>
Control *place(Control *control, const QRect &geometry)
{
    control->setGeometry(geometry);
    control->setFont(arial(13));
    return control;
}

QLabel *label(const char *text, QWidget *parent, const QRect &geometry)
{
    QLabel *label = place(new QLabel(QString::fromLatin1(text), parent), geometry);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLabel *picture(QWidget *parent, const char *file, const char *format, const QRect &geometry)
{
    auto *label = new QLabel(parent);
    // Needs the QApplication to exist already. A QLabel does not scale its pixmap by default, so
    // the geometry bounds the picture without stretching it.
    label->setPixmap(QPixmap(QString::fromLatin1(file), format));
    label->setGeometry(geometry);
    return label;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Declared after the application so that it is destroyed first, taking its child widgets with
    // it.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Plain controls"));
    window.setWindowIcon(QIcon(QStringLiteral(":/pictures/network.ico")));
    window.setFixedSize(403, 531);
    QFont windowFont(QStringLiteral("Comic Sans MS"));
    windowFont.setPixelSize(14);
    window.setFont(windowFont);

    auto *tabs = new QTabWidget(&window);
    // This comes to 404 by 531 pixels, one column wider than the window, which clips it.
    tabs->setGeometry(twips(0, 0, 4848, 6372));
    tabs->setFont(arial(17, QFont::Bold));
    QPalette grey = tabs->palette();
    // With no colour group given, the colour holds for the active, inactive and disabled states
    // alike, and the pages added below inherit it.
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    grey.setColor(QPalette::Button, QColor(192, 192, 192));
    tabs->setPalette(grey);
    tabs->setAutoFillBackground(true);
    for (const QString &caption : {QStringLiteral("Connection Setup"), QStringLiteral("Chat")}) {
        auto *page = new QWidget;
        page->setAutoFillBackground(true);
        // The page is made without a parent; addTab() takes ownership of it.
        tabs->addTab(page, caption);
    }
    // The picture and the two labels are children of the tab widget itself, not of a page, so they
    // stay in view whichever tab is chosen.
    picture(tabs, ":/pictures/logo.jpg", "jpg", twips(720, 600, 3300, 1464));
    label("", tabs, twips(720, 6000, 3852, 252));
    label("Status:", tabs, twips(120, 6000, 732, 252));

    auto *other = new QGroupBox(QStringLiteral("Other"), &window);
    // Bypasses place(), so this panel keeps the window's font.
    other->setGeometry(twips(120, 1440, 4575, 3615));

    auto *chat = place(new QGroupBox(QStringLiteral("Chat"), &window), twips(120, 360, 4575, 5772));
    place(new QLineEdit(QStringLiteral("USER"), chat), twips(2640, 5760, 1812, 336))->hide();
    place(new QLineEdit(chat), twips(120, 4968, 4335, 276));
    auto *log = place(new QAbstractScrollArea(chat), twips(120, 240, 4335, 4692));
    // Keeps the bar drawn although there is nothing to scroll; the default policy would leave it
    // out.
    log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    picture(chat, ":/pictures/emoticon.bmp", "bmp", twips(3840, 5400, 288, 264));
    picture(chat, ":/pictures/close.bmp", "bmp", twips(3360, 5400, 288, 264));
    picture(chat, ":/pictures/send.bmp", "bmp", twips(4200, 5400, 288, 264));
    // These are pixels, not twips: 270 is left of the close picture, which spans 280 to 304, and
    // 310 falls between it and the emoticon at 320.
    for (int x : {270, 310}) {
        auto *line = new QFrame(chat);
        line->setFrameShape(QFrame::VLine);
        line->setGeometry(x, 450, 1, 20);
    }

    auto *connection = place(new QGroupBox(QStringLiteral("Connection"), &window), twips(120, 2280, 4575, 3615));
    place(new QPushButton(QStringLiteral("&Close"), connection), twips(3120, 2760, 1335, 255));
    place(new QLineEdit(QStringLiteral("127.0.0.1"), connection), twips(2280, 3240, 2175, 285));
    place(new QPushButton(QStringLiteral("&Connect"), connection), twips(120, 2760, 1455, 255));
    place(new QPushButton(QStringLiteral("&Listen"), connection), twips(1680, 2760, 1335, 255));
    place(new QLineEdit(QStringLiteral("Guest"), connection), twips(3240, 2280, 1215, 276));
    // Places inside a nested box count from its parent: 200,70 here is 210,260 in the window, as
    // the connection panel sits at 10,190.
    auto *server = place(new QGroupBox(QStringLiteral("Server"), connection), twips(2400, 840, 2055, 1215));
    place(new QLineEdit(QStringLiteral("1234"), server), twips(120, 720, 1815, 288));
    label("Port to listen to:", server, twips(240, 360, 1695, 255));
    auto *client = place(new QGroupBox(QStringLiteral("Client"), connection), twips(120, 840, 2055, 1215));
    place(new QLineEdit(QStringLiteral("1234"), client), twips(120, 720, 1815, 276));
    label("Port to connect to:", client, twips(120, 360, 1815, 255));
    place(new QRadioButton(QStringLiteral("Server"), connection), twips(3600, 360, 855, 255));
    // Radio buttons with the same parent exclude each other, so checking this one keeps Server
    // off.
    place(new QRadioButton(QStringLiteral("Client"), connection), twips(2520, 360, 975, 255))->setChecked(true);
    label("IP Address to connet to:", connection, twips(240, 3240, 1935, 255));
    label("What is your nickname or your handle?", connection, twips(120, 2280, 3015, 375));
    label("Are you going to be a client or a server?", connection, twips(120, 240, 2415, 495));

    // As the window is at its start: the chat panel and the other panel hidden.
    for (QGroupBox *panel : {chat, connection, other})
        panel->setAutoFillBackground(true);
    // Disabling the box also disables the port field and label inside it.
    server->setEnabled(false); // as the client's role leaves it
    // Centred on the screen, as the window is.
    chat->hide();
    // Both panels must be hidden explicitly, as show() on the window reveals every other child and
    // the three panels overlap.
    other->hide();
    // The fixed size is already in force, so the window's centre is 201,265 before it is shown.
    window.move(QGuiApplication::primaryScreen()->availableGeometry().center() - window.rect().center());
    window.show();
    // Returns once the window is closed, since Qt quits by default with the last one.
    return app.exec();
}
