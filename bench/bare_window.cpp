// The baseline for start-up, exit and memory: the least a Qt program needs to
// show a window of the same size with two tabs, and nothing else.

#include <QApplication>
#include <QTabWidget>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTabWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.addTab(new QWidget, QStringLiteral("Connection Setup"));
    window.addTab(new QWidget, QStringLiteral("Chat"));
    window.setFixedSize(403, 531);
    window.show();
    return app.exec();
}
