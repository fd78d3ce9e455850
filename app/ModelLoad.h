#pragma once

#include "item/DrawArrays.h"

#include <QObject>
#include <QString>

#include <memory>

class FileStl;
class ModelRunner;

// Reads a model through the runner while the window goes on repainting, and makes the arrays
// the view draws it from there too, and shows how far it has got in the progress dialog, from
// the first byte read until the caller says the new model is shown. The model read stays aside
// until the caller takes it, so a stop or a failure at any point before that leaves the shown model
// as it was. While a load runs the windows take no input but the progress dialog's and the view's
// turning and zooming, also before that dialog opens; Esc stops the load then too.
class ModelLoad : public QObject
{
    Q_OBJECT

public:
    ModelLoad(ModelRunner *runner, QObject *parent);
    ~ModelLoad() override;

    // What a load does besides reading.
    struct Options
    {
        // Refuses a file another program is still writing.
        bool whole = false;
        // When not 0, how many slices the model read is cut into.
        int slices = 0;
        // Colour settings the model read takes, in place of its own, before anything is made
        // from them.
        const FileStl *coloring = nullptr;
        // What the view will draw of the model read, made aside on the runner's thread too.
        DrawArrays::Look look;
    };

    // Starts reading fileName; the progress dialog opens once the load has run for
    // delayMilliseconds. False when the runner is busy.
    bool start(const QString &fileName, int delayMilliseconds, const Options &options);
    bool isRunning() const { return model != nullptr; }

    // Asks the load to stop, as Cancel does; it counts until the caller takes the model.
    void requestStop();
    bool isStopped() const;

    // After read: what the progress dialog says and shows while the caller prepares the model
    // for showing.
    void setStage(const QString &text, int percent);
    // The model read, after read reported success, for the caller to take.
    FileStl &loaded() { return *model; }
    // What the view draws it from, made with it.
    DrawArrays &arrays() { return *drawArrays; }
    // Ends the load: the progress dialog goes and the windows take input again.
    void finish();

signals:
    // The file has been read, or the load stopped, or failed with error. Sent once per load,
    // never from inside another of this object's calls.
    void read(bool ok, const QString &error);

private:
    ModelRunner *runner;
    std::unique_ptr<FileStl> model;
    std::unique_ptr<DrawArrays> drawArrays;
    bool readOk = false;
    QString readError;
};
