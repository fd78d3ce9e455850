#include "dialogs/FileNameDialog.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

namespace {

// The suffix a name filter such as "PNG file (*.png)" stands for; none for "All files (*)".
QString filterSuffix(const QString &filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

FileNameAnswer askFileName(QWidget *parent, const FileNameRequest &request,
                           const QString &proposedName)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(request.mode);
    dialog.setFileMode(request.mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                               : QFileDialog::AnyFile);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.setNameFilters(request.nameFilters);
    if (!request.selectedFilter.isEmpty())
        dialog.selectNameFilter(request.selectedFilter);
    dialog.setWindowTitle(request.title);
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    FileNameAnswer answer{dialog.selectedFiles().constFirst(), dialog.selectedNameFilter()};
    if (request.mode != QFileDialog::AcceptSave || !QFileInfo(answer.fileName).suffix().isEmpty())
        return answer;
    // A name typed without a suffix gets the chosen kind's. The dialog asked before replacing
    // the name as typed, so the name with the suffix is asked about here.
    const QString suffix = filterSuffix(answer.nameFilter);
    if (suffix.isEmpty())
        return answer;
    answer.fileName += QLatin1Char('.') + suffix;
    if (QFileInfo::exists(answer.fileName) &&
        QMessageBox::question(parent, request.title,
                              QObject::tr("%1 already exists.\nDo you want to replace it?")
                                  .arg(QFileInfo(answer.fileName).fileName()),
                              QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes)
        return {};
    return answer;
}
