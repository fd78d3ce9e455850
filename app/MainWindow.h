#pragma once

#include <QMainWindow>
#include <memory>

class QtWidgetGLStl;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Settings that must be in place before the application object exists.
    static void prepareApplication();

    // The OpenGL view, through which the item and the model are reached.
    QtWidgetGLStl *view() const { return widgetGLStl.get(); }

public slots:
    void slotMenuFileExit();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<QtWidgetGLStl> widgetGLStl;
};
