/*
 * Shows failures as modal warning boxes: the file and slice variants settle the text, or whether
 * there is anything to say, and pass it to showError.
 */
#include "dialogs/ErrorMessage.h"

#include "model/FileStl.h"
#include "model/TextEscape.h"

#include <QDir>
#include <QMessageBox>

void showError(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::warning(parent, title, text);
}

void showFileError(QWidget *parent, const QString &title, const QString &message,
                   const QString &fileName, const QString &error)
{
    // Both names go into one arg call, so a "%2" within the file name is not replaced.
    const QString shownName = escapeText(QDir::toNativeSeparators(fileName));
    // Most reasons from the model name the file themselves; the box names it once.
    showError(parent, title, error.contains(shownName) ? error : message.arg(shownName, error));
}

void showSliceError(QWidget *dialog, const FileStl &model)
{
    if (!model.sliceError().isEmpty())
        showError(dialog, dialog->windowTitle(), model.sliceError());
}
