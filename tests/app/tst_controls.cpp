#include "app/MainWindow.h"
#include "dialogs/QtDialogControls.h"

#include <QLabel>
#include <QRegularExpression>
#include <QtTest>

#include "ModalAnswers.h"
#include "WindowDriver.h"

namespace {

QStringList listed()
{
    QStringList list;
    for (const QtDialogControls::Row &row : QtDialogControls::rows())
        list << row.input + QStringLiteral(" | ") + row.effect;
    return list;
}

} // namespace

class TestControls : public QObject
{
    Q_OBJECT

private slots:
    // A key added to a command without a line in the list would go unnoticed by the user.
    void everyShortcutIsListed()
    {
        MainWindow window;
        QStringList inputs;
        for (const QtDialogControls::Row &row : QtDialogControls::rows())
            inputs << row.input;
        int keys = 0;
        for (const QAction *action : window.findChildren<QAction *>()) {
            if (action->shortcut().isEmpty())
                continue;
            ++keys;
            const QString text = action->shortcut().toString(QKeySequence::NativeText);
            QVERIFY2(inputs.contains(text), qPrintable(action->text() + ": " + text));
        }
        QVERIFY(keys > 0);
    }

    void helpMenuShowsTheList()
    {
        MainWindow window;
        showWindow(window);
        QString title;
        QStringList texts;
        ModalAnswers answers({[&](QWidget *modal) {
            title = modal->windowTitle();
            for (const QLabel *label : modal->findChildren<QLabel *>())
                texts << label->text();
            static_cast<QDialog *>(modal)->accept();
        }});
        command(window, "Controls")->trigger();
        QVERIFY(answers.done());
        QCOMPARE(answers.seen, QStringList{"QtDialogControls"});
        QCOMPARE(title, QString("Controls"));
        for (const QtDialogControls::Row &row : QtDialogControls::rows()) {
            QVERIFY2(texts.contains(row.input), qPrintable(row.input));
            QVERIFY2(texts.contains(row.effect), qPrintable(row.effect));
        }
    }

    // The README's table under "Mouse and keys" holds the same rows in the same order.
    void readmeListsTheSame()
    {
        QFile file(QStringLiteral(CORVANA_README));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString text = QString::fromUtf8(file.readAll());
        const int start = text.indexOf(
            QRegularExpression("^#+ Mouse and keys", QRegularExpression::MultilineOption));
        QVERIFY(start >= 0);
        const int end =
            text.indexOf(QRegularExpression("^#", QRegularExpression::MultilineOption), start + 1);
        const QString section = text.mid(start, end < 0 ? -1 : end - start);
        QStringList rows;
        const QRegularExpression row("^\\|\\s*(.*?)\\s*\\|\\s*(.*?)\\s*\\|\\s*$",
                                     QRegularExpression::MultilineOption);
        for (auto match = row.globalMatch(section); match.hasNext();) {
            const QRegularExpressionMatch m = match.next();
            QString input = m.captured(1);
            if (input.startsWith('-') || input == QLatin1String("Input"))
                continue;
            rows << input.remove('`') + QStringLiteral(" | ") + m.captured(2);
        }
        QCOMPARE(rows, listed());
    }
};

int main(int argc, char **argv)
{
    MainWindow::prepareApplication();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvana v10"));
    TestControls test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_controls.moc"
