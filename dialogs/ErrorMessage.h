#pragma once

#include <QString>

class FileStl;
class QWidget;

// The one way the program tells the user that something failed: a warning box over parent.
void showError(QWidget *parent, const QString &title, const QString &text);
// message holds %1 for the file's name and %2 for the reason; a reason that names the file
// itself is shown alone.
void showFileError(QWidget *parent, const QString &title, const QString &message,
                   const QString &fileName, const QString &error);
// After a transform, which takes no memory itself, the slices cut again may not have fitted:
// says so under the dialog's title.
void showSliceError(QWidget *dialog, const FileStl &model);
