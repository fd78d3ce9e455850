#pragma once

#include "FileDialogPick.h"
#include "modalhelper.h"

#include <QFileDialog>
#include <QMessageBox>

// Picks fileName in the next file dialog, or cancels it when fileName is empty; counts the
// dialogs answered so that a test can tell the command really asked.
inline void answerNextFileDialog(const QString &fileName, int *answered)
{
    answerNextModal<QFileDialog>([fileName, answered](QFileDialog *dialog) {
        ++*answered;
        QDialog *base = dialog;
        if (fileName.isEmpty()) {
            base->reject();
            return;
        }
        pickFile(dialog, fileName);
    });
}

// Keeps the text of the next message box and closes it.
inline void answerNextMessageBox(QString *text)
{
    answerNextModal<QMessageBox>([text](QMessageBox *box) {
        *text = box->text();
        box->accept();
    });
}
