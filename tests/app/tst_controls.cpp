/*
 * Checks that what the program tells its user about mouse, keys and menus agrees everywhere it is
 * told. QtDialogControls::rows() is the reference for input: the window's shortcuts, the dialog as
 * shown, the README table and the manual page are each compared with it. The last test leaves the
 * rows aside and compares the live menu bar with the manual page. The tests share no changing
 * state, since each builds its own window or reads its file afresh, so they can run alone or in
 * any order.
 */
#include "app/MainWindow.h"
#include "dialogs/QtDialogControls.h"

#include <QLabel>
#include <QMenuBar>
#include <QRegularExpression>
#include <QtTest>

#include "ManPage.h"
#include "ModalAnswers.h"
#include "WidgetTestMain.h"
#include "WindowDriver.h"

namespace {

QStringList listed()
{
    QStringList list;
    for (const QtDialogControls::Row &row : QtDialogControls::rows())
        list << row.input + QStringLiteral(" | ") + row.effect;
    return list;
}

const QString manPage = QStringLiteral(CORVANA_MAN_DIR "/corvana.1");

// A menu's title or an entry's text as shown, without its mnemonic marks.
QString shown(const QString &text)
{
    QString plain = text;
    return plain.remove(QLatin1Char('&'));
}

// The entries of a menu and of its submenus by the menu's path ("Visualization > Material").
void collectMenus(const QString &path, const QMenu *menu, QMap<QString, QStringList> &menus)
{
    // This reference stays valid while the recursion below inserts submenus, because QMap keeps
    // its nodes in place; a QHash could move them.
    QStringList &entries = menus[path];
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        // A submenu counts twice: its title is an entry here, and its own entries go under the
        // longer path.
        entries << shown(action->text());
        if (action->menu())
            collectMenus(path + QStringLiteral(" > ") + shown(action->text()), action->menu(),
                         menus);
    }
    // Sorted because the test sorts the page's names too: order in the menu is free, but a
    // repeated entry still counts.
    entries.sort();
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
        // Counted so that the test can't pass by finding no shortcuts at all.
        int keys = 0;
        for (const QAction *action : window.findChildren<QAction *>()) {
            if (action->shortcut().isEmpty())
                continue;
            ++keys;
            // The rows have to spell keys in this platform form, and only an action's primary
            // shortcut is looked up.
            const QString text = action->shortcut().toString(QKeySequence::NativeText);
            QVERIFY2(inputs.contains(text), qPrintable(action->text() + ": " + text));
        }
        QVERIFY(keys > 0);
    }

    void helpMenuShowsTheList()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        QString title;
        QStringList texts;
        // The texts are copied out while the dialog is open, as trigger() returns only after it
        // has closed.
        ModalAnswers answers({[&](QWidget *modal) {
            title = modal->windowTitle();
            for (const QLabel *label : modal->findChildren<QLabel *>())
                texts << label->text();
            // Without this the poll would wait some 300 rounds of 10 ms, about three seconds, then
            // reject the dialog and leave done() false.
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
        QVERIFY(texts.contains(QtDialogControls::upAxisNote()));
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
        // Starting one past the heading keeps it from matching itself; the next heading of
        // whatever level ends the section.
        const int end =
            text.indexOf(QRegularExpression("^#", QRegularExpression::MultilineOption), start + 1);
        const QString section = text.mid(start, end < 0 ? -1 : end - start);
        QStringList rows;
        // The lazy groups leave out the padding, so "| `F5` | Reload |" would give "`F5`" and
        // "Reload", joined below as "F5 | Reload".
        const QRegularExpression row("^\\|\\s*(.*?)\\s*\\|\\s*(.*?)\\s*\\|\\s*$",
                                     QRegularExpression::MultilineOption);
        for (auto match = row.globalMatch(section); match.hasNext();) {
            const QRegularExpressionMatch m = match.next();
            QString input = m.captured(1);
            // Tested before the backticks go, so the separator row is skipped but a key written as
            // `-` is kept.
            if (input.startsWith('-') || input == QLatin1String("Input"))
                continue;
            rows << input.remove('`') + QStringLiteral(" | ") + m.captured(2);
        }
        QCOMPARE(rows, listed());
    }

    // The manual page lists the same inputs in the same order, each with the effect the
    // dialog gives it; the page may add to it.
    void manualPageListsTheSame()
    {
        const QVector<manpage::Entry> entries =
            manpage::taggedParagraphs(manPage, QStringLiteral("MOUSE AND KEYS"));
        const QVector<QtDialogControls::Row> rows = QtDialogControls::rows();
        QStringList inputs, expected;
        for (const manpage::Entry &entry : entries)
            inputs << entry.tag;
        for (const QtDialogControls::Row &row : rows)
            expected << row.input;
        QCOMPARE(inputs, expected);
        // The comparison above returns on a mismatch, so both lists have the same length here and
        // one index serves both.
        for (int i = 0; i < rows.size(); ++i) {
            // The punctuation makes the effect end where the page's phrase does: "Zoom" would
            // accept "Zoom, faster with Shift" but not "Zooms in".
            const QRegularExpression effect('^' + QRegularExpression::escape(rows[i].effect) +
                                            "[.,;]");
            QVERIFY2(effect.match(entries[i].body).hasMatch(),
                     qPrintable(entries[i].tag + ": " + entries[i].body));
        }
    }

    // Each menu has a paragraph tagged with its path that names every entry in bold, and
    // nothing but entries.
    void manualPageNamesEveryMenuEntry()
    {
        MainWindow window;
        QMap<QString, QStringList> menus;
        for (const QAction *action : window.menuBar()->actions()) {
            if (action->menu())
                collectMenus(shown(action->text()), action->menu(), menus);
        }
        QVERIFY(menus.size() > 1);
        QMap<QString, QStringList> page;
        for (const manpage::Entry &entry :
             manpage::taggedParagraphs(manPage, QStringLiteral("MENUS"))) {
            QStringList named = entry.bodyBold;
            named.sort();
            page[entry.tag] = named;
        }
        // QMap gives its keys sorted, so paragraphs may stand in any order, yet a menu missing on
        // either side fails.
        QCOMPARE(page.keys(), menus.keys());
        for (auto menu = menus.cbegin(); menu != menus.cend(); ++menu) {
            QVERIFY2(page[menu.key()] == menu.value(),
                     qPrintable(menu.key() + ": the page names " + page[menu.key()].join(", ") +
                                "; the menu holds " + menu.value().join(", ")));
        }
    }
};

CORVANA_WIDGET_TEST_MAIN(TestControls)
#include "tst_controls.moc"
