#include <QApplication>

#include "app/Form1.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(Form1::Title);
    QApplication::setDesktopFileName(QStringLiteral("kelvanto-chat"));

    Form1 window;
    window.show();
    return app.exec();
}
