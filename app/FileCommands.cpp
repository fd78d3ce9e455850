/*
 * Carries the file commands from the question about unsaved changes to a model on the screen or a
 * file on disk. Loading is spread over events: openModel starts the ModelLoad, its read signal
 * calls modelRead, and endLoad closes the load, after the first frame if the window can be seen. A
 * request made during a load is parked in waiting and started by endLoad. Commands that replace
 * the model pass the runner's gate first; a queued one later runs again from its beginning. Saving
 * happens within the call, through writeModel.
 */
#include "app/FileCommands.h"

#include "app/ModelLoad.h"
#include "app/ModelRunner.h"
#include "app/QtDialogManager.h"
#include "app/QtFileMenuManager.h"
#include "dialogs/ErrorMessage.h"
#include "dialogs/FileNameDialog.h"
#include "dialogs/WaitCursor.h"
#include "item/QvItemGLStl.h"
#include "model/FileKind.h"
#include "model/FileStl.h"
#include "model/SaveFile.h"
#include "model/TextEscape.h"
#include "view/QtWidgetGLStl.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace {

const QString filterStl = QStringLiteral("Stl binary 3D file (*.stl)");

// A kind's patterns in both cases: the file dialog tells case apart.
QString kindPatterns(FileKind fileKind)
{
    // A kind named "obj" would give "*.obj *.OBJ"; mixed case such as "*.Obj" is not listed.
    const QString kind = fileKindName(fileKind);
    return QStringLiteral("*.%1 *.%2").arg(kind, kind.toUpper());
}

QString allMeshesFilter()
{
    QStringList all;
    for (FileKind fileKind : fileKinds)
        all << kindPatterns(fileKind);
    return QStringLiteral("All meshes (%1)").arg(all.join(QLatin1Char(' ')));
}

// Every kind a model is read from; the dialog starts on all of them at once, so that a file of
// any kind shows in its folder.
QStringList openFilters()
{
    QStringList filters;
    for (FileKind fileKind : fileKinds) {
        // STL is left out here because filterStl already heads the list returned below.
        if (fileKind != FileKind::Stl)
            filters << QStringLiteral("%1 3D file (%2)")
                           .arg(fileKindName(fileKind).toUpper(), kindPatterns(fileKind));
    }
    return QStringList{filterStl, allMeshesFilter()} << filters
                                                     << FileCommands::tr("All files (*)");
}

} // namespace

FileCommands::FileCommands(QWidget *window, QtWidgetGLStl *view, QtFileMenuManager *fileMenuManager,
                           QtDialogManager *dialogManager, ModelRunner *runner)
    : QObject(window), window(window), view(view), fileMenuManager(fileMenuManager),
      dialogManager(dialogManager), runner(runner), load(new ModelLoad(runner, this))
{
    connect(load, &ModelLoad::read, this, &FileCommands::modelRead);
}

bool FileCommands::isLoading() const
{
    // A parked request counts as loading, so the answer stays true while a stopped load gives way
    // to the next one.
    return load->isRunning() || !waiting.fileName.isEmpty();
}

bool FileCommands::waitsForRunner(const std::function<void()> &command)
{
    // A load asked for while another runs takes its place instead.
    return !load->isRunning() && runner->later(command);
}

void FileCommands::open()
{
    // The gate comes before the save question, so a queued command asks nothing until it can
    // really go on. The same order holds in reload and openDropped.
    if (waitsForRunner([this] { open(); }) || !askSaveFirst())
        return;

    const QString fileName =
        askFileName(window, {QFileDialog::AcceptOpen, tr("Open Stl binary 3D file"), openFilters(),
                             QStringLiteral("stl"), allMeshesFilter()})
            .fileName;
    if (fileName.isEmpty())
        return;
    openModel(fileName, Reason::Open);
}

void FileCommands::reload()
{
    const QString fileName = fileMenuManager->fileName();
    if (fileName.isEmpty() || waitsForRunner([this] { reload(); }) || !askSaveFirst())
        return;
    openModel(fileName, Reason::Reload);
}

bool FileCommands::reloadFollowed()
{
    // The dialog may be about to act on the model shown.
    if (QApplication::activeModalWidget())
        return false;
    const QString fileName = fileMenuManager->fileName();
    if (fileName.isEmpty())
        return true;
    // The version on disk is read once what runs has ended, if it still names the model.
    if (runner->later([this, fileName] {
            // Another file may have been opened by the time this runs, and then the change no
            // longer matters. The first caller was already told true, so a dialog that blocks the
            // second attempt has to be reported by signal.
            if (fileMenuManager->fileName() == fileName && !reloadFollowed())
                emit followedWaits();
        }))
        return true;
    // True here means that the change has been dealt with, not that the file was read.
    if (window->isWindowModified()) {
        emit message(tr("\"%1\" changed on disk; your changes are kept until you save them or "
                        "choose File > Reload.")
                         .arg(escapeText(QDir::toNativeSeparators(fileName))));
        return true;
    }
    openModel(fileName, Reason::Followed);
    return true;
}

void FileCommands::openDropped(const QString &fileName)
{
    if (waitsForRunner([this, fileName] { openDropped(fileName); }) || !askSaveFirst())
        return;
    openModel(fileName, Reason::Open);
}

// After Yes the command goes on only if the save succeeded, so a failed write or a cancelled file
// dialog keeps the changes. Any answer but Yes and Cancel lets it go on without saving.
bool FileCommands::askSaveFirst()
{
    switch (fileMenuManager->askSave()) {
    case QMessageBox::Yes:
        return saveModel();
    case QMessageBox::Cancel:
        return false;
    default:
        return true;
    }
}

void FileCommands::openModel(const QString &fileName, Reason reason)
{
    // One load runs at a time, and only the newest request is kept: if B and then C are asked for
    // while A loads, A is stopped, B is overwritten and C runs next.
    if (load->isRunning()) {
        waiting = {fileName, reason};
        load->requestStop();
        return;
    }
    dialogManager->stopDialogProgress();
    loading = {fileName, reason};
    // A reload keeps the slices the user chose, as every other display setting.
    ModelLoad::Options options;
    options.whole = reason == Reason::Followed;
    // A reload takes the count from the model still shown, so it must be read before that model is
    // replaced.
    options.slices = reason == Reason::Open ? 0 : view->item()->fileStl()->sliceCount();
    options.coloring = view->item()->fileStl();
    options.look = view->item()->look();
    load->start(fileName, loadProgressDelay, options);
}

void FileCommands::modelRead(bool ok, const QString &error)
{
    // The user chose to keep what was open.
    if (load->isStopped()) {
        endLoad();
        return;
    }
    if (!ok) {
        endLoad();
        if (loading.reason == Reason::Followed) {
            // Reasons from the model begin by naming the file, which the line names already.
            const QString shownName = escapeText(QDir::toNativeSeparators(loading.fileName));
            const QString named = QStringLiteral("\"%1\": ").arg(shownName);
            // An error reading "part.stl": no triangles. is cut down to no triangles, because the
            // status line supplies the name and goes on after the reason. Without the name in it,
            // the error is used from its start.
            const int at = error.indexOf(named);
            QString why = at < 0 ? error : error.mid(at + named.size());
            if (why.endsWith(QLatin1Char('.')))
                why.chop(1);
            emit message(tr("\"%1\" could not be read: %2; showing the last good model")
                             .arg(shownName, why));
            return;
        }
        showFileError(window, tr("Open Stl binary 3D file"),
                      tr("The file \"%1\" could not be opened.\n%2"), loading.fileName, error);
        return;
    }
    FileStl &loaded = load->loaded();
    load->setStage(tr("Drawing %1").arg(QFileInfo(loading.fileName).fileName()), 95);
    view->prepareModel(std::move(load->arrays()));
    QvItemGLStl *item = view->item();
    // Read before showLoaded replaces the model, and put back below unless the file was newly
    // opened.
    const int sliceShown = item->sliceShown();
    const bool sliceColors = item->sliceColors();
    // The loaded model is given away here, so the code below reads it through item instead.
    view->showLoaded(std::move(loaded));
    fileMenuManager->setFileName(loading.fileName);
    if (loading.reason == Reason::Open) {
        view->resetView();
        view->fitToModel();
    } else {
        // The file read again may have fewer slices: with slice 40 shown and 25 now present, 25 is
        // shown.
        item->setSliceShown(qMin(sliceShown, item->fileStl()->sliceCount()));
        item->setSliceColors(sliceColors);
    }
    // Sent after the camera and slice settings are in place, so listeners find the new model in
    // its final state.
    emit modelOpened();
    if (!item->fileStl()->sliceError().isEmpty())
        emit message(item->fileStl()->sliceError());
    dialogManager->refreshDialogs();
    // The progress goes once the new model is on the screen; a window that cannot be seen
    // draws nothing to wait for.
    const QWindow *shown = view->window()->windowHandle();
    // Without this way out the load would wait for a frame that may never be drawn, and any parked
    // request would wait with it.
    if (!view->isVisible() || !shown || !shown->isExposed()) {
        endLoad();
        return;
    }
    // Connected before the update is asked for, so that its frame is not missed. endLoad removes
    // the connection, otherwise every later frame would end a load again.
    shownConnection = connect(view, &QOpenGLWidget::frameSwapped, this, &FileCommands::endLoad);
    view->update();
}

// The common end of stopped, failed and shown loads. There may be no live connection to remove, in
// which case disconnect does nothing. The load is finished before the parked request starts, since
// openModel would only park it again while a load runs.
void FileCommands::endLoad()
{
    disconnect(shownConnection);
    load->finish();
    if (!waiting.fileName.isEmpty()) {
        // Emptied before openModel is called, so the same request is not started a second time
        // when its own load ends.
        const Request next = std::exchange(waiting, Request());
        openModel(next.fileName, next.reason);
    }
}

// Addresses that are not local are passed over, but the first local one decides alone: if it is no
// mesh file, the result is empty even when a mesh follows it.
QString FileCommands::droppedFile(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls())
        return QString();
    for (const QUrl &url : mime->urls()) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo file(url.toLocalFile());
        // A kind of Stl is not enough to accept a name; its suffix must then really be stl, in
        // upper or lower case. The isFile test below also refuses a folder with such a name.
        const bool mesh = file.suffix().compare(QLatin1String("stl"), Qt::CaseInsensitive) == 0 ||
                          fileKindOf(file.fileName()) != FileKind::Stl;
        return mesh && file.isFile() ? file.filePath() : QString();
    }
    return QString();
}

void FileCommands::save()
{
    saveModel();
}

// With no model loaded there is nothing to lose, so this counts as success and lets askSaveFirst
// go on.
bool FileCommands::saveModel()
{
    if (!view->item()->fileStl()->isLoaded())
        return true;
    QString fileName = fileMenuManager->fileName();
    // What is written is binary STL, which must never take the place of a file of another kind.
    if (fileKindOf(fileName) != FileKind::Stl) {
        // The dialog proposes the same folder and name with the new suffix. Only the last suffix
        // is replaced: "part.v2.obj" becomes "part.v2.stl".
        const QFileInfo file(fileName);
        fileName =
            askFileName(window,
                        {QFileDialog::AcceptSave,
                         tr("Save Stl binary 3D file"),
                         {filterStl},
                         QStringLiteral("stl"),
                         {}},
                        file.dir().filePath(file.completeBaseName() + QStringLiteral(".stl")))
                .fileName;
        if (fileName.isEmpty())
            return false;
    }
    if (!writeModel(fileName))
        return false;
    // Name and modified mark change only after a successful write, so a failure or a cancelled
    // dialog leaves both as they were.
    fileMenuManager->setFileName(fileName);
    fileMenuManager->setModified(false);
    emit modelWritten();
    return true;
}

bool FileCommands::writeModel(const QString &fileName)
{
    QString error;
    bool written;
    {
        // The block ends the wait cursor before an error message can open.
        WaitCursor wait;
        written = view->item()->fileStl()->write(fileName, &error);
    }
    if (!written)
        showFileError(window, tr("Save Stl binary 3D file"),
                      tr("The file \"%1\" could not be written.\n%2"), fileName, error);
    return written;
}

void FileCommands::saveAs()
{
    if (!view->item()->fileStl()->isLoaded())
        return;

    // What Save as... writes: the model, or a picture of the view in one of three formats.
    struct SaveType
    {
        QString filter;
        QStringList suffixes;
        // Empty for the model, which is how the code below tells it from a picture.
        QByteArray imageFormat;
        QString failure;
    };
    const std::vector<SaveType> types = {
        {filterStl, {QStringLiteral("stl")}, {}, tr("Save Stl binary 3D file")},
        {tr("PNG file (*.png)"), {QStringLiteral("png")}, "png", tr("Save PNG file")},
        {tr("JPEG file (*.jpg)"),
         {QStringLiteral("jpg"), QStringLiteral("jpeg")},
         "jpg",
         tr("Save JPEG file")},
        {tr("BMP file (*.bmp)"), {QStringLiteral("bmp")}, "bmp", tr("Save BMP file")},
    };
    QStringList filters;
    for (const SaveType &type : types)
        filters << type.filter;
    const FileNameAnswer answer = askFileName(
        window, {QFileDialog::AcceptSave, tr("Save Stl binary 3D file"), filters, {}, {}});
    const QString &fileName = answer.fileName;
    if (fileName.isEmpty())
        return;

    // A suffix of one of the kinds decides what is written, so that a picture is never
    // written as a model or the reverse; any other name is written as the chosen kind.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    auto type = std::find_if(types.begin(), types.end(),
                             [&](const SaveType &t) { return t.suffixes.contains(suffix); });
    // "view.jpeg" is written as JPEG even with the PNG filter chosen, while "view.v2" has no known
    // suffix and follows the filter. If the filter matches nothing either, the first entry, STL,
    // is used.
    if (type == types.end()) {
        type = std::find_if(types.begin(), types.end(),
                            [&](const SaveType &t) { return t.filter == answer.nameFilter; });
        if (type == types.end())
            type = types.begin();
    }

    // A written model becomes the current file; a picture leaves the current name alone.
    if (type->imageFormat.isEmpty()) {
        if (writeModel(fileName)) {
            fileMenuManager->setFileName(fileName);
            emit modelWritten();
        }
        return;
    }

    QString error;
    bool written;
    const QImage picture = view->pictureAtRest();
    {
        WaitCursor wait;
        written = saveImage(picture, fileName, &error, type->imageFormat);
    }
    if (!written) {
        showFileError(window, type->failure, tr("The image \"%1\" could not be written.\n%2"),
                      fileName, error);
        return;
    }
    // Format and file name are filled in by one last call, so a "%1" inside the name is not taken
    // for a place to fill.
    emit message(tr("Saved a %1 × %2 %3 picture of the view to \"%4\".")
                     .arg(picture.width())
                     .arg(picture.height())
                     .arg(QString::fromLatin1(
                              type->imageFormat == "jpg" ? "JPEG" : type->imageFormat.toUpper()),
                          escapeText(QDir::toNativeSeparators(fileName))));
}
