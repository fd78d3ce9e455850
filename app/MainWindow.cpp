#include "app/MainWindow.h"

#include "view/QtWidgetGLStl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QSurfaceFormat>

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    widgetGLStl = std::make_unique<QtWidgetGLStl>(this);
    setCentralWidget(widgetGLStl.get());
    setStatusBar(new QStatusBar(this));
    setMenuBar(new QMenuBar(this));
}

MainWindow::~MainWindow() = default;

void MainWindow::prepareApplication()
{
    // Everything is drawn with fixed-function OpenGL, so ask for a compatibility context
    // before the first widget exists.
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);
}

void MainWindow::slotMenuFileExit()
{
    close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!isWindowModified()) {
        event->accept();
        return;
    }
    const auto answer =
        QMessageBox::question(this, QApplication::applicationName(), tr("Save changes?"),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel)
        event->ignore();
    else
        event->accept();
}
