/*
 * Checks the about dialog's title, fixed size and contact link, and that its OK button ends the
 * modal run as accepted.
 */
#include "dialogs/QtDialogAbout.h"

#include "WidgetTestMain.h"
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

class TestDialogAbout : public QObject
{
    Q_OBJECT

private slots:
    void creditsTheProjectAndLinksItsAddress()
    {
        QtDialogAbout dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Corvana v10"));
        // Equal limits leave the user no room to resize the window.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        const QList<QLabel *> labels = dialog.findChildren<QLabel *>();
        QCOMPARE(labels.size(), 4);
        QCOMPARE(labels.at(0)->text(), QStringLiteral("Corvana developers"));
        // Labels are taken by position, so inserting one earlier in the dialog shifts this index.
        QLabel *mail = labels.at(3);
        // The address the package names as its maintainer.
        QCOMPARE(mail->text(),
                 QStringLiteral("<a href=\"mailto:" CORVANA_CONTACT "\">" CORVANA_CONTACT "</a>"));
        QVERIFY(mail->openExternalLinks());
        QVERIFY(mail->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(mail->textInteractionFlags() & Qt::LinksAccessibleByKeyboard);
    }

    void okEndsTheModalRun()
    {
        QtDialogAbout dialog;
        // Queued before exec(), which blocks until the dialog closes; the zero timer fires once
        // exec() runs its event loop.
        QTimer::singleShot(0, &dialog, [&dialog] {
            QTest::mouseClick(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                              Qt::LeftButton);
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    }
};

CORVANA_WIDGET_TEST_MAIN(TestDialogAbout)
#include "tst_dialogabout.moc"
