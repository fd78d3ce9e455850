#include "app/MainWindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    MainWindow::prepareApplication();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvana v10"));
    MainWindow window;
    window.showMaximized();
    return application.exec();
}
