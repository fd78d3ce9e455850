#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>

// Keeps the current file's path and the window's modified mark, and shows both in the title.
class QtFileMenuManager : public QObject
{
    Q_OBJECT

public:
    QtFileMenuManager(QWidget *window, QObject *parent);

    QString fileName() const;
    // Makes the path the current file: the mark is cleared and the title names the path.
    void setFileName(const QString &fileName);
    void setModified(bool modified);

    // Yes, No or Cancel from the user; Close, without asking, when nothing is modified.
    QMessageBox::StandardButton askSave();

private:
    QWidget *window;
    QString currentFileName;
};
