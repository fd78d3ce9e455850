#pragma once

#include <QMainWindow>

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Settings that must be in place before the application object exists.
    static void prepareApplication();

public slots:
    void slotMenuFileExit();

protected:
    void closeEvent(QCloseEvent *event) override;
};
