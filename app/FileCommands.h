#pragma once

#include <QObject>
#include <QString>
#include <functional>

class ModelLoad;
class ModelRunner;
class QMimeData;
class QWidget;
class QtDialogManager;
class QtFileMenuManager;
class QtWidgetGLStl;

// The commands that read and write files: open, reload, drop, save, save as (the model, or a
// picture of the view), and the one question whether to save changes first.
class FileCommands : public QObject
{
    Q_OBJECT

public:
    // Every load goes through runner, and every command waits at its gate.
    FileCommands(QWidget *window, QtWidgetGLStl *view, QtFileMenuManager *fileMenuManager,
                 QtDialogManager *dialogManager, ModelRunner *runner);

    void open();
    void reload();
    // Reload for a file another program has written: no question and no message box, the view
    // and the display settings kept as by reload, and the model shown kept when the file
    // cannot be read (half-written, broken, gone) or holds changes of the user's; the status
    // bar says why. False when it has to wait because a dialog is asking the user something.
    bool reloadFollowed();
    void openDropped(const QString &fileName);
    void save();
    void saveAs();
    // False when the user cancelled or the changes could not be saved.
    bool askSaveFirst();

    // The file a drop would open: the first local file named in it, if that is an STL file.
    static QString droppedFile(const QMimeData *mime);

    // How long a load runs before its progress dialog opens, in milliseconds.
    void setLoadProgressDelay(int milliseconds) { loadProgressDelay = milliseconds; }
    // From the command until the new model is shown, or the load failed or was stopped.
    bool isLoading() const;

signals:
    // A file was opened or read again and is now the model.
    void modelOpened();
    // The model was written to the current file.
    void modelWritten();
    // A line for the status bar.
    void message(const QString &text);
    // A new version of the followed file waited for a run to end, and now for a dialog that
    // asks the user something: it is to be announced again later.
    void followedWaits();

private:
    // The runner's gate for a command of the user's; true when command was queued.
    bool waitsForRunner(const std::function<void()> &command);
    // How a load began, which decides what it keeps and how it fails.
    enum class Reason
    {
        // Open or drop: the camera goes where a newly opened model is seen from.
        Open,
        // Reload: the camera and the display settings stay.
        Reload,
        // The followed file changed: as Reload, but a file still being written is refused and a
        // failure is one line in the status bar.
        Followed
    };
    // The file is read while the window goes on serving events; the model read replaces the
    // shown one once its buffers are filled, and a load asked for while one runs follows it.
    void openModel(const QString &fileName, Reason reason);
    void modelRead(bool ok, const QString &error);
    void endLoad();
    // False only when a loaded model could not be written; the user has been told why.
    bool saveModel();
    bool writeModel(const QString &fileName);

    QWidget *window;
    QtWidgetGLStl *view;
    QtFileMenuManager *fileMenuManager;
    QtDialogManager *dialogManager;
    ModelRunner *runner;
    int loadProgressDelay = 500;
    ModelLoad *load;
    struct Request
    {
        QString fileName;
        Reason reason = Reason::Open;
    };
    // The load running, and the one asked for meanwhile.
    Request loading, waiting;
    QMetaObject::Connection shownConnection;
};
