#pragma once

#include <QObject>
#include <QString>

#include <memory>

class DialogProgress;
class FileStl;
class QThread;
class QTimer;
class QtDialogManager;

// Reads a model on a thread of its own while the window goes on repainting, and shows how far
// it has got in the progress dialog, from the first byte read until the caller says the new
// model is shown. The model read stays aside until the caller takes it, so a stop or a failure
// at any point before that leaves the shown model as it was. While a load runs the windows take
// no input but the progress dialog's, as under a modal dialog, also before that dialog opens;
// Esc stops the load then too.
class ModelLoad : public QObject
{
    Q_OBJECT

public:
    ModelLoad(QtDialogManager *dialogManager, QObject *parent);
    // Stops a load still running and waits for its thread.
    ~ModelLoad() override;

    // Starts reading fileName; the progress dialog opens once the load has run for
    // delayMilliseconds. False when a load is running already.
    bool start(const QString &fileName, int delayMilliseconds);
    bool isRunning() const { return progress != nullptr; }

    // Asks the load to stop, as Cancel does; it counts until the caller takes the model.
    void requestStop();
    bool isStopped() const;

    // After read: what the progress dialog says and shows while the caller prepares the model
    // for showing. Serves events, so a stop may come meanwhile.
    void setStage(const QString &text, int percent);
    // The model read, after read reported success, for the caller to take.
    FileStl &loaded() { return *model; }
    // Ends the load: the progress dialog goes and the windows take input again.
    void finish();

signals:
    // The thread has read the file, or stopped, or failed with error. Sent once per load,
    // never from inside another of this object's calls.
    void read(bool ok, const QString &error);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class ThreadProgress;

    void poll();

    QtDialogManager *dialogManager;
    QTimer *pollTimer;
    std::unique_ptr<ThreadProgress> threadProgress;
    std::unique_ptr<DialogProgress> progress;
    std::unique_ptr<QThread> thread;
    std::unique_ptr<FileStl> model;
    bool readOk = false;
    QString readError;
};
