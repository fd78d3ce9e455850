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
    showError(parent, title, message.arg(escapeText(QDir::toNativeSeparators(fileName)), error));
}

void showSliceError(QWidget *dialog, const FileStl &model)
{
    if (!model.sliceError().isEmpty())
        showError(dialog, dialog->windowTitle(), model.sliceError());
}
