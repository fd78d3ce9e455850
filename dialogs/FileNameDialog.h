#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>

class QWidget;

// What a command asks for when it needs a file name from the user.
struct FileNameRequest
{
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QString title;
    QStringList nameFilters;
    // What a typed name without a suffix gets when opening.
    QString defaultSuffix;
    // The filter the dialog starts on; the first when empty.
    QString selectedFilter;
};

// The user's choice; an empty file name means the dialog was cancelled.
struct FileNameAnswer
{
    QString fileName;
    QString nameFilter;
};

// Asks through a modal file dialog: opening takes an existing file, saving any name; a name
// to save under without a suffix gets the chosen filter's. The dialog starts on proposedName,
// in its directory, when one is given.
FileNameAnswer askFileName(QWidget *parent, const FileNameRequest &request,
                           const QString &proposedName = QString());
