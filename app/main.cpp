/*
 * Prepares the application, its name and icon, then shows the main window and runs the event loop.
 */
#include "app/MainWindow.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char **argv)
{
    MainWindow::prepareApplication();
    QApplication application(argc, argv);
    // Set before the window exists, because its titles start with this name.
    QApplication::setApplicationName(QStringLiteral("Corvana v10"));
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/application/%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    MainWindow window;
    window.showMaximized();
    return application.exec();
}
