#include "dialogs/QtDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QStyle>

QtDialog::QtDialog(QWidget *parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    groupBox = new QGroupBox(this);
    gridLayout = new QGridLayout(groupBox);

    dialogButtonBox = new QDialogButtonBox(this);
    dialogButtonBox->addButton(QDialogButtonBox::Ok);
    dialogButtonOk = dialogButtonBox->button(QDialogButtonBox::Ok);
    dialogButtonOk->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    connect(dialogButtonOk, &QPushButton::clicked, this, &QtDialog::slotDialogButtonOk);

    auto *layout = new QGridLayout(this);
    layout->addWidget(groupBox, 0, 0);
    layout->addWidget(dialogButtonBox, 1, 0);
}

void QtDialog::fixSize()
{
    adjustSize();
    setFixedHeight(height());
    setFixedWidth(width());
}

void QtDialog::slotDialogButtonOk()
{
    accept();
}
