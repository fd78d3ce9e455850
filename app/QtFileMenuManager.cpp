/*
 * Uses the window's own modified flag as the only record of unsaved changes, so the title mark and
 * the save question cannot disagree.
 */
#include "app/QtFileMenuManager.h"

#include "model/TextEscape.h"

#include <QCoreApplication>
#include <QWidget>

QtFileMenuManager::QtFileMenuManager(QWidget *window, QObject *parent)
    : QObject(parent), window(window)
{}

QString QtFileMenuManager::fileName() const
{
    return currentFileName;
}

void QtFileMenuManager::setFileName(const QString &fileName)
{
    currentFileName = fileName;
    window->setWindowModified(false);
    // Qt shows its modified mark where [*] stands; without that placeholder setModified would
    // change nothing visible in the title.
    window->setWindowTitle(QCoreApplication::applicationName() + QStringLiteral(" - ") +
                           escapeText(fileName) + QStringLiteral("[*]"));
}

void QtFileMenuManager::setModified(bool modified)
{
    window->setWindowModified(modified);
}

QMessageBox::StandardButton QtFileMenuManager::askSave()
{
    // Close is not among the buttons offered below, so callers can tell it from an answer.
    if (!window->isWindowModified())
        return QMessageBox::Close;
    // The box's own close button counts as Cancel, since it is the escape button.
    return QMessageBox::question(window, tr("Warning"), tr("The file has been modified, Save now?"),
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                 QMessageBox::Yes);
}
