/*
 * Shows a fixed-size box with credits, a clickable contact address and an OK button that closes
 * it; it derives from QDialog directly and needs nothing from the caller but a parent.
 */
#include "dialogs/QtDialogAbout.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

QtDialogAbout::QtDialogAbout(QWidget *parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setWindowTitle(QApplication::applicationName());

    auto *groupBox = new QGroupBox(this);
    auto *labelAuthor = new QLabel(tr("Corvana developers"), groupBox);
    auto *labelWhat = new QLabel(tr("A viewer and light editor for binary STL files"), groupBox);
    auto *labelBuilt = new QLabel(tr("Built with Qt 5 and OpenGL"), groupBox);
    auto *labelMail = new QLabel(groupBox);
    const QString address = QStringLiteral(CORVANA_CONTACT);
    // Both %1 marks are filled by the one arg call, so the link target and the visible text stay
    // the same.
    labelMail->setText(QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(address));
    labelMail->setTextFormat(Qt::RichText);
    labelMail->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // Makes the label hand a clicked link to the desktop's mail program instead of emitting
    // linkActivated, to which nothing is connected here.
    labelMail->setOpenExternalLinks(true);

    auto *groupLayout = new QGridLayout(groupBox);
    groupLayout->addWidget(labelAuthor, 0, 0);
    groupLayout->addWidget(labelWhat, 1, 0);
    groupLayout->addWidget(labelBuilt, 2, 0);
    groupLayout->addWidget(labelMail, 3, 0);

    auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QPushButton *buttonOk = buttonBox->button(QDialogButtonBox::Ok);
    buttonOk->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    connect(buttonOk, &QPushButton::clicked, this, &QtDialogAbout::slotDialogButtonOk);

    auto *layout = new QGridLayout(this);
    layout->addWidget(groupBox, 0, 0);
    layout->addWidget(buttonBox, 1, 0);

    // Has to come before the two calls below, which pin whatever size the dialog has at that
    // moment.
    adjustSize();
    setFixedHeight(height());
    setFixedWidth(width());
}

void QtDialogAbout::slotDialogButtonOk()
{
    accept();
}
