#include "dialogs/QtDialogProgress.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

QtDialogProgress::QtDialogProgress(QWidget *parent)
    : QtDialog(parent), stopped(false), running(false)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Progress"));

    progressBar = new QProgressBar(groupBox);
    label = new QLabel(groupBox);
    // Room for "Reading" and a usual file name; a longer name loses its middle.
    label->setMinimumWidth(label->fontMetrics().averageCharWidth() * 48);
    checkBox = new QCheckBox(tr("Close when finished"), groupBox);
    checkBox->setChecked(true);

    dialogButtonCancel = addCancelButton();
    connect(dialogButtonCancel, &QPushButton::clicked, this,
            &QtDialogProgress::slotDialogButtonCancel);

    gridLayout->addWidget(progressBar, 0, 0);
    gridLayout->addWidget(label, 1, 0);
    gridLayout->addWidget(checkBox, 2, 0);
    fixSize();
}

void QtDialogProgress::setRunning(bool run)
{
    running = run;
    stopped = !run;
    dialogButtonCancel->setEnabled(run);
    dialogButtonOk->setEnabled(!run);
    if (!run && checkBox->isChecked())
        close();
}

bool QtDialogProgress::isStopped() const
{
    return stopped;
}

void QtDialogProgress::setText(const QString &text)
{
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideMiddle, label->minimumWidth()));
    label->setToolTip(text);
}

void QtDialogProgress::setValue(int percent)
{
    progressBar->setValue(percent);
}

void QtDialogProgress::reject()
{
    // Escape or the window's close button during a run stop it instead of deleting the
    // dialog under the computation's feet.
    if (running)
        slotDialogButtonCancel();
    else
        QtDialog::reject();
}

void QtDialogProgress::slotDialogButtonCancel()
{
    if (!running) {
        setRunning(false);
        return;
    }
    requestStop();
}

void QtDialogProgress::requestStop()
{
    if (!running)
        return;
    // The computation sees the flag at its next check and answers with setRunning(false),
    // which enables OK and closes the dialog if asked to.
    stopped = true;
    dialogButtonCancel->setEnabled(false);
}
