#pragma once

#include <QDebug>
#include <QFileDialog>
#include <QLineEdit>

// Accepts fileName in a widget-based file dialog. selectFile() leaves the name field alone
// once the field has keyboard focus, which a window manager may give it at any moment, so
// the name is typed into the field as well. A dialog that still refuses is rejected, so the
// command that opened it ends and the test fails on its own checks instead of hanging.
inline void pickFile(QFileDialog *dialog, const QString &fileName)
{
    dialog->selectFile(fileName);
    if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        edit->setText(fileName);
    QDialog *base = dialog;
    base->accept();
    if (base->isVisible()) {
        qWarning() << "the file dialog refused" << fileName;
        base->reject();
    }
}
