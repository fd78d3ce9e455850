/*
 * Checks a whole main window from the outside: the entries of its menus and tool bars, its
 * commands with their shortcuts, tips, icons and check marks, and what triggering them does to the
 * item, the status bar and the dialogs. Each test builds a fresh MainWindow, finds commands by
 * their text without the mnemonic, triggers them, and reads the result from the item or the
 * widgets. Expected lists are shared, so a menu and the tool bar that repeats it are held to the
 * same entries. A command that opens a modal dialog needs a ModalAnswers object set up before it
 * is triggered.
 */
#include "app/CommandTable.h"
#include "app/MainWindow.h"
#include "app/QtToolBar.h"
#include "item/MaterialPreset.h"
#include "item/QvItemGLStl.h"
#include "item/TextureTable.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"

#include <QActionGroup>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QWidgetAction>
#include <QtTest>

#include "ModalAnswers.h"
#include "PixelProbe.h"
#include "StlFixture.h"
#include "WidgetTestMain.h"
#include "WindowDriver.h"

namespace {

// Entries as text, a separator as "|", a submenu by its title.
QStringList texts(const QList<QAction *> &actions)
{
    // The order of the actions is kept, so comparing two such lists also checks where the
    // separators stand.
    QStringList list;
    for (const QAction *action : actions)
        list << (action->isSeparator() ? QStringLiteral("|") : withoutMnemonic(action->text()));
    return list;
}

// Finds a menu by its title in the menu bar or one level below it, which is how "Material",
// "Texture" and "Up axis" are reached. Returns null when nothing matches, so callers verify the
// result before using it.
QMenu *menu(const QMainWindow &window, const QString &title)
{
    for (QAction *action : window.menuBar()->actions()) {
        if (withoutMnemonic(action->text()) == title)
            return action->menu();
        // Only entries that carry a submenu are considered, so a plain command with the same text
        // is not taken for a menu.
        if (action->menu())
            for (QAction *sub : action->menu()->actions())
                if (sub->menu() && withoutMnemonic(sub->text()) == title)
                    return sub->menu();
    }
    return nullptr;
}

// The window's own commands: menus, tool-bar captions and separators belong to others.
QList<QAction *> commands(const QMainWindow &window)
{
    // The direct-children option is what does the filtering: an action owned by a menu or a tool
    // bar is a grandchild of the window and is passed over.
    return window.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly);
}

// The Material and Texture menus list the item's tables in their order.
const QStringList materials = [] {
    // Runs once before main, during static initialization. The names come from the same table the
    // item uses, so a renamed material needs no change here, while a menu that departs from the
    // table's order fails.
    QStringList names;
    for (Material material : materialMenuOrder)
        names << QString::fromLatin1(materialPreset(material)->name);
    return names;
}();
// Follows the table row by row, so the expected Texture menu is in table order, with no separate
// order list as the materials have.
const QStringList textures = [] {
    QStringList names;
    for (const TextureEntry &entry : textureTable)
        names << QString::fromLatin1(entry.name);
    return names;
}();
// Reload stands where users of desktop programs look for it; the other entries keep their order.
const QStringList fileEntries = {"Open...",  "Reload",           "|", "Save", "Save as...", "|",
                                 "Print...", "Print preview...", "|", "Exit"};
// Serves three checks: the View menu, the View tool bar once "Up axis" is taken out, and the list
// of commands that must have no icon.
const QStringList views = {
    "Front", "Back", "Left",    "Right",        "Top",          "Bottom", "Isometric",          "|",
    "Fit",   "|",    "Up axis", "Orthographic", "Studio light", "|",      "Follow file changes"};
const QStringList upAxes = {"Z up", "Y up"};

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. A failing QVERIFY or QCOMPARE returns from the function it stands in, so
// the lines after it may rely on what it checked.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void mainWindowShowsTheView()
    {
        MainWindow window;
        window.resize(900, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QtWidgetGLStl *view = window.view();
        QCOMPARE(window.centralWidget(), view);
        const QImage image = view->grabFramebuffer();
        const int h = image.height();
        // The middle of the top row lies half a pixel below the upper edge, hence 0.5 / h: with
        // 800 rows the share is 0.000625, practically pure blue.
        PROBE(image, image.width() / 2, 0, mix(Qt::blue, Qt::darkGray, 0.5 / h));
        // The point is given in inches, not pixels, so it follows the screen's resolution: a
        // quarter inch from the left and half an inch above the last row. At 96 dpi that is x = 24
        // and y = h - 49.
        PROBE(image, view->logicalDpiX() / 4, h - 1 - view->logicalDpiY() / 2, QColor(Qt::red));
    }

    void startState()
    {
        // The window is not shown here: the starting state has to be in place once the constructor
        // is done.
        MainWindow window;
        const QvItemGLStl *item = window.findChild<QtWidgetGLStl *>()->item();
        QCOMPARE(item->mode(), int(QvItemGL::ModeSolid));
        QVERIFY(item->isLighting());
        QVERIFY(!item->isBlending());
        QVERIFY(!item->isSmoothing());
        QVERIFY(!item->isTexturing());
        QCOMPARE(item->material(), 11);
        QVERIFY(!item->fileStl()->isLoaded());
        QVERIFY(window.windowTitle().isEmpty());
        QVERIFY(!window.isWindowModified());

        // The check marks are gathered separately from the item's state, so a mark that disagrees
        // with the item is caught. The comparison is ordered and therefore also depends on the
        // order of the window's child actions.
        QStringList checked;
        for (const QAction *action : commands(window))
            if (action->isChecked())
                checked << withoutMnemonic(action->text());
        QCOMPARE(checked,
                 QStringList({"Solid", "Lighting", "Follow file changes", "Z up", "Perl", "Bone"}));
        QVERIFY(window.findChildren<QDialog *>().isEmpty());
    }

    void menus_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("entries");
        // An empty title stands for the menu bar itself, which menus() treats as a case of its
        // own.
        QTest::newRow("menu bar") << QString() << QStringList{"File", "Edit",  "Visualization",
                                                              "View", "Tools", "Help"};
        QTest::newRow("File") << "File" << fileEntries;
        QTest::newRow("Edit") << "Edit" << QStringList{"Copy"};
        QTest::newRow("Visualization")
            << "Visualization" << QStringList{"Point",         "Mesh",      "Solid",     "Slice...",
                                              "Scientific...", "|",         "Blending",  "Lighting",
                                              "Smoothing...",  "Texturing", "|",         "Material",
                                              "Texture",       "|",         "Options..."};
        QTest::newRow("Material") << "Material" << materials + QStringList{"|", "Customize..."};
        QTest::newRow("Texture") << "Texture" << textures + QStringList{"|", "Customize..."};
        QTest::newRow("Tools") << "Tools" << QStringList{"File data...",    "Mesh check...", "|",
                                                         "Rotate...",       "Scale...",      "|",
                                                         "Measure distance"};
        QTest::newRow("Help") << "Help" << QStringList{"About...", "Controls"};
        QTest::newRow("View") << "View" << views;
        QTest::newRow("Up axis") << "Up axis" << upAxes;
    }

    void menus()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, entries);
        MainWindow window;
        // The bar is not a QMenu and menu() cannot find it, so its titles are compared directly.
        if (title.isEmpty()) {
            QCOMPARE(texts(window.menuBar()->actions()), entries);
            return;
        }
        QMenu *found = menu(window, title);
        QVERIFY(found);
        QCOMPARE(texts(found->actions()), entries);
    }

    // Every menu and every entry has a letter of its own that the keyboard reaches it by.
    void everyEntryHasItsOwnLetter()
    {
        MainWindow window;
        // One list for the bar, one for each menu and one for each submenu. Letters have to differ
        // only within a list, because only the entries of one list compete for a key at the same
        // time.
        QList<QList<QAction *>> lists{window.menuBar()->actions()};
        for (QAction *title : window.menuBar()->actions()) {
            lists << title->menu()->actions();
            for (QAction *entry : title->menu()->actions())
                if (entry->menu())
                    lists << entry->menu()->actions();
        }
        for (const QList<QAction *> &actions : lists) {
            // A new set for each list lets the same letter serve in two different menus.
            QSet<QKeySequence> letters;
            for (const QAction *action : actions) {
                if (action->isSeparator())
                    continue;
                // The mnemonic is the Alt sequence of the letter after the ampersand, so
                // "&Open..." would give Alt+O. It is empty when the text marks no letter, which
                // the next check rejects.
                const QKeySequence letter = QKeySequence::mnemonic(action->text());
                QVERIFY2(!letter.isEmpty(), qPrintable(action->text()));
                QVERIFY2(!letters.contains(letter), qPrintable(action->text()));
                letters.insert(letter);
            }
        }
    }

    // Alt and a menu's letter open it, and an entry's letter then runs it.
    void altAndLetterOpenTheMenus()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        // Shortcuts, and so the Alt letters of the menu bar, work only in the active window; being
        // shown is not enough.
        QApplication::setActiveWindow(&window);
        QTRY_VERIFY(window.isActiveWindow());
        const QList<QPair<Qt::Key, QString>> keys = {
            {Qt::Key_F, "File"}, {Qt::Key_V, "Visualization"}, {Qt::Key_T, "Tools"}};
        for (const auto &[key, title] : keys) {
            QTest::keyClick(&window, key, Qt::AltModifier);
            QTRY_VERIFY(QApplication::activePopupWidget());
            auto *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(shown);
            QCOMPARE(withoutMnemonic(shown->title()), title);
            // An open popup takes the keyboard, so it has to be gone before the next Alt key is
            // sent to the window.
            shown->close();
            QTRY_VERIFY(!QApplication::activePopupWidget());
        }
        QTest::keyClick(&window, Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        // Set up before the key is pressed, because the file dialog is modal and has to be
        // answered while it is open.
        ModalAnswers answers({rejectDialog()});
        // The letter goes to the popup and without Alt, since an open menu takes its entries'
        // letters alone.
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_O);
        QTRY_VERIFY(answers.done());
        QCOMPARE(answers.seen, QStringList{"QFileDialog"});
    }

    void toolBars_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("buttonStyle");
        QTest::addColumn<QStringList>("entries");
        // The enum values are stored as int to match the int columns, as QFETCH needs the exact
        // type of the column.
        const int top = Qt::TopToolBarArea;
        const int under = Qt::ToolButtonTextUnderIcon;
        QTest::newRow("File") << "File" << top << under << fileEntries;
        QTest::newRow("Edit") << "Edit" << top << under << QStringList{"Copy"};
        // The Material and Texture submenus are absent here, and with them one of the separators:
        // the menu has "|" on both sides of the pair, the tool bar a single "|" before
        // "Options...".
        QTest::newRow("Visualization")
            << "Visualization" << top << under
            << QStringList{"Point",         "Mesh",      "Solid",    "Slice...",
                           "Scientific...", "|",         "Blending", "Lighting",
                           "Smoothing...",  "Texturing", "|",        "Options..."};
        QTest::newRow("Tools") << "Tools" << top << under
                               << QStringList{"File data...",    "Mesh check...", "|",
                                              "Rotate...",       "Scale...",      "|",
                                              "Measure distance"};
        QTest::newRow("Help") << "Help" << top << under << QStringList{"About...", "Controls"};
        // A submenu stays in the menu.
        QStringList viewButtons = views;
        // This works on a copy, so the View menu's expected list keeps the entry. Both separators
        // stay, as "Up axis" stands between commands that remain.
        viewButtons.removeOne("Up axis");
        QTest::newRow("View") << "View" << top << under << viewButtons;
        QTest::newRow("Material") << "Material" << int(Qt::LeftToolBarArea)
                                  << int(Qt::ToolButtonTextBesideIcon)
                                  << materials + QStringList{"|", "Customize..."};
        QTest::newRow("Texture") << "Texture" << int(Qt::RightToolBarArea)
                                 << int(Qt::ToolButtonTextBesideIcon)
                                 << textures + QStringList{"|", "Customize..."};
    }

    void toolBars()
    {
        QFETCH(QString, title);
        QFETCH(int, area);
        QFETCH(int, buttonStyle);
        QFETCH(QStringList, entries);
        MainWindow window;
        QtToolBar *bar = nullptr;
        for (QtToolBar *candidate : window.findChildren<QtToolBar *>())
            if (candidate->windowTitle() == title)
                bar = candidate;
        QVERIFY(bar);
        QCOMPARE(int(window.toolBarArea(bar)), area);
        QCOMPARE(int(bar->toolButtonStyle()), buttonStyle);

        const QList<QAction *> actions = bar->actions();
        // Guards the fixed positions read below: 0 is the caption, 1 the separator after it, and
        // the commands start at 2. More than two actions means there is at least one command or
        // further separator to compare.
        QVERIFY(actions.size() > 2);
        auto *caption = qobject_cast<QLabel *>(bar->widgetForAction(actions.at(0)));
        QVERIFY(caption);
        QCOMPARE(caption->text(), title);
        QVERIFY(caption->font().bold());
        QCOMPARE(caption->alignment(), Qt::AlignCenter);
        QVERIFY(actions.at(1)->isSeparator());
        QCOMPARE(texts(actions.mid(2)), entries);
        // The buttons are the menu's own commands, so check marks and handlers are shared.
        for (QAction *action : actions.mid(2))
            QVERIFY(action->isSeparator() || action->parent() == &window);
    }

    void topToolBarsStandLeftToRight()
    {
        MainWindow window;
        window.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList order;
        QList<QtToolBar *> top;
        for (QtToolBar *bar : window.findChildren<QtToolBar *>())
            if (window.toolBarArea(bar) == Qt::TopToolBarArea)
                top << bar;
        // In reading order: a narrow window wraps them onto a second row.
        std::sort(top.begin(), top.end(), [](QtToolBar *a, QtToolBar *b) {
            // Row first, then position within the row: a bar at x = 0, y = 40 comes after one at x
            // = 900, y = 0. Bars of one row must share the same y for this to hold.
            return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
        });
        for (QtToolBar *bar : top)
            order << bar->windowTitle();
        // "View" comes last here although the menu bar has it before "Tools", so the two orders
        // are checked separately.
        QCOMPARE(order, QStringList({"File", "Edit", "Visualization", "Tools", "Help", "View"}));
    }

    void toolBarsShowEveryCommand_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366 x 768") << QSize(1366, 768);
        QTest::newRow("1600 x 900") << QSize(1600, 900);
    }

    void toolBarsShowEveryCommand()
    {
        QFETCH(QSize, size);
        MainWindow window;
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The view keeps its six-inch minimum height, so only the width is sure to be the one
        // asked for; the width is what decides how the tool bars wrap.
        QCOMPARE(window.width(), size.width());
        // A command that does not fit moves into the tool bar's overflow menu, its button
        // hidden.
        for (QToolBar *bar : window.findChildren<QToolBar *>()) {
            for (QAction *action : bar->actions()) {
                if (action->isSeparator())
                    continue;
                QWidget *button = bar->widgetForAction(action);
                QVERIFY(button);
                // Retried, because the tool bars may still be laying themselves out after the
                // window is exposed. The caption is a widget of the bar too and is held to the
                // same rule.
                QTRY_VERIFY2(button->isVisible(),
                             qPrintable(bar->windowTitle() + ": " + action->text()));
                // The button's geometry is in the bar's coordinates, like rect(), so the two can
                // be compared directly. The whole button must fit, not just a part of it.
                QVERIFY(bar->rect().contains(button->geometry()));
            }
        }
    }

    void actions()
    {
        MainWindow window;
        const QList<QAction *> all = commands(window);
        // File, Edit, Visualization, Material, Texture, Tools, Help; then Reload, the views,
        // Mesh check, Measure distance, Controls, Studio light, Orthographic, Follow file
        // changes and the two up axes.
        QCOMPARE(all.size(), 6 + 1 + 10 + (materialPresetCount + 1) + (textureCount + 1) + 3 + 1 +
                                 1 + 8 + 1 + 1 + 1 + 2 + 1 + 2);

        const QMap<QString, QKeySequence> shortcuts = {
            {"Open...", QKeySequence(QKeySequence::Open)},
            {"Print...", QKeySequence(QKeySequence::Print)},
            {"Exit", QKeySequence(QKeySequence::Quit)},
            {"Copy", QKeySequence(QKeySequence::Copy)},
            {"Reload", QKeySequence(Qt::Key_F5)},
            {"Front", QKeySequence(Qt::Key_1)},
            {"Back", QKeySequence(Qt::Key_2)},
            {"Left", QKeySequence(Qt::Key_3)},
            {"Right", QKeySequence(Qt::Key_4)},
            {"Top", QKeySequence(Qt::Key_5)},
            {"Bottom", QKeySequence(Qt::Key_6)},
            {"Isometric", QKeySequence(Qt::Key_0)},
            {"Fit", QKeySequence(Qt::Key_Home)}};
        // Only the tips that differ from the command's own text are listed.
        const QMap<QString, QString> tips = {
            {"Open...", "Open Stl binary 3D file"},
            {"Save", "Save Stl binary 3D file"},
            {"Save as...", "Save as Stl binary 3D file"},
            {"Reload", "Read the current file again"},
            {"Measure distance", "Pick two points on the model to measure their distance"},
            {"Follow file changes", "Read the file again whenever another program writes it"}};
        // A key bound twice triggers neither command.
        QSet<QString> keys;
        for (const QAction *action : all) {
            // Goes through all of a command's shortcuts, since a clash may lie in a secondary one
            // that shortcut() does not return.
            for (const QKeySequence &key : action->shortcuts()) {
                QVERIFY2(!keys.contains(key.toString()), qPrintable(key.toString()));
                keys << key.toString();
            }
        }
        int checkable = 0;
        for (const QAction *action : all) {
            const QString text = withoutMnemonic(action->text());
            // A text missing from the map yields an empty sequence, so a command not listed above
            // must have no shortcut. A newly added key has to be entered in the map.
            QCOMPARE(action->shortcut(), shortcuts.value(text));
            // The second argument is the fallback: "Copy" has no row of its own, so its tip must
            // be "Copy".
            QCOMPARE(action->statusTip(), tips.value(text, text));
            // The comparison works both ways: the commands named here must have no icon, and the
            // others, "Reload" among them, must have one.
            QVERIFY2(action->icon().isNull() ==
                         (text == "Customize..." || views.contains(text) || upAxes.contains(text)),
                     qPrintable(text));
            checkable += action->isCheckable();
        }
        // Five modes, four flags, the materials and the textures each with their "Customize...",
        // Measure distance, Studio light with Orthographic, Follow file changes, and the two up
        // axes.
        QCOMPARE(checkable, 5 + 4 + (materialPresetCount + 1) + (textureCount + 1) + 1 + 2 + 1 + 2);
        QVERIFY(!command(window, "Save")->isCheckable());
        QVERIFY(command(window, "Smoothing...")->isCheckable());
        // Outside a group its check mark can be switched off again and leaves the display mode's
        // mark alone.
        QVERIFY(!command(window, "Smoothing...")->actionGroup());
        QVERIFY(command(window, "Measure distance")->isCheckable());
        QVERIFY(!command(window, "Measure distance")->actionGroup());
    }

    void groups()
    {
        MainWindow window;
        // Any member's text leads to its whole group. A command without a group gives an empty
        // list, which fails the comparison instead of dereferencing null.
        const auto members = [&window](const QString &text) {
            QActionGroup *group = command(window, text)->actionGroup();
            return group ? texts(group->actions()) : QStringList();
        };
        QCOMPARE(members("Point"),
                 QStringList({"Point", "Mesh", "Solid", "Slice...", "Scientific..."}));
        QCOMPARE(members("Perl"), materials + QStringList{"Customize..."});
        QCOMPARE(members("Bone"), textures + QStringList{"Customize..."});
        QCOMPARE(members("Z up"), upAxes);
        for (const char *text : {"Point", "Perl", "Bone", "Z up"})
            QVERIFY(command(window, text)->actionGroup()->isExclusive());

        // Each row calls its own material's handler.
        const QvItemGL *item = window.view()->item();
        for (const QString &name : materials) {
            // The item's number is turned back into a name through the preset table, so a handler
            // wired to the wrong row shows up as the wrong name.
            command(window, name)->trigger();
            QCOMPARE(QString::fromLatin1(materialPreset(item->material())->name), name);
        }

        command(window, "Mesh")->trigger();
        QVERIFY(command(window, "Mesh")->isChecked());
        QVERIFY(!command(window, "Solid")->isChecked());
        // Triggering the checked member of an exclusive group again must not clear it, or no mode
        // would be marked.
        command(window, "Mesh")->trigger();
        QVERIFY(command(window, "Mesh")->isChecked());
    }

    void statusTipShowsInStatusBar()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Sends the same status tip event that hovering over the menu entry does, so no mouse is
        // needed.
        command(window, "Save")->showStatusText();
        QCOMPARE(window.statusBar()->currentMessage(), QString("Save Stl binary 3D file"));
        command(window, "Copy")->showStatusText();
        QCOMPARE(window.statusBar()->currentMessage(), QString("Copy"));
    }

    void modeCommands_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        // "Solid" has no row: it is the starting mode, so triggering it would show no change.
        QTest::newRow("Point") << "Point" << int(QvItemGL::ModePoint);
        QTest::newRow("Mesh") << "Mesh" << int(QvItemGL::ModeMesh);
        QTest::newRow("Slice") << "Slice..." << int(QvItemGL::ModeSlice);
        QTest::newRow("Scientific") << "Scientific..." << int(QvItemGL::ModeScientific);
    }

    // Without a model the mode still changes, but no tool dialog opens.
    void modeCommands()
    {
        QFETCH(QString, text);
        QFETCH(int, mode);
        MainWindow window;
        command(window, text)->trigger();
        QCOMPARE(window.findChild<QtWidgetGLStl *>()->item()->mode(), mode);
        QVERIFY(command(window, text)->isChecked());
        // Dialogs are looked up as children of the window, so one opened by "Slice..." or
        // "Scientific..." would be found here.
        QVERIFY(window.findChildren<QDialog *>().isEmpty());
    }

    void flagCommands()
    {
        MainWindow window;
        QvItemGLStl *item = window.findChild<QtWidgetGLStl *>()->item();
        command(window, "Blending")->trigger();
        QVERIFY(item->isBlending());
        // Lighting is on at the start, unlike the other flags, so the first trigger switches it
        // off.
        command(window, "Lighting")->trigger();
        QVERIFY(!item->isLighting());
        command(window, "Texturing")->trigger();
        QVERIFY(item->isTexturing());
        command(window, "Texturing")->trigger();
        QVERIFY(!item->isTexturing());

        // No model: the check mark toggles, the item and the dialogs are left alone.
        command(window, "Smoothing...")->trigger();
        QVERIFY(command(window, "Smoothing...")->isChecked());
        QVERIFY(!item->isSmoothing());
        QVERIFY(window.findChildren<QDialog *>().isEmpty());
    }

    void materialCommands_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        // The item's numbers in menu order, paired with the names by position. The two orders
        // differ: position 4, counted from 0, has number 7 and position 12 has number 6. A change
        // to the menu order has to be repeated here, and a longer menu needs more numbers, as at()
        // does not allow an index past the end.
        const QList<int> indices = {1, 2, 3, 4, 7, 8, 9, 10, 11, 15, 12, 14, 6, 5, 13};
        for (int i = 0; i < materials.size(); ++i)
            QTest::newRow(qPrintable(materials.at(i))) << materials.at(i) << indices.at(i);
    }

    void materialCommands()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        MainWindow window;
        QvItemGLStl *item = window.findChild<QtWidgetGLStl *>()->item();
        // Choosing another material first makes the row of the starting material a real change
        // too; without it that row would pass with a handler that does nothing.
        command(window, "Gold")->trigger();
        command(window, text)->trigger();
        QCOMPARE(item->material(), index);
        QVERIFY(command(window, text)->isChecked());
    }

    void textureCustomizeCancelled()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ModalAnswers answers({rejectDialog()});
        // Two commands are called "Customize..."; the 1 picks the second, which belongs to the
        // textures.
        command(window, "Customize...", 1)->trigger();
        QVERIFY(answers.done());
        QCOMPARE(answers.seen, QStringList{"QFileDialog"});
        // Cancelling does not move the check mark back: "Customize..." stays marked and "Bone"
        // unmarked, while texturing remains off.
        QVERIFY(command(window, "Customize...", 1)->isChecked());
        QVERIFY(!command(window, "Bone")->isChecked());
        QVERIFY(!window.findChild<QtWidgetGLStl *>()->item()->isTexturing());
    }

    void textureCustomizeSaysWhyAnImageCannotBeRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("broken.png");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The name ends in .png but the content is text, so the file opens and only decoding it as
        // an image fails.
        file.write("no image");
        file.close();
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QString text;
        // One answer for each dialog, in the order they appear: the first picks the file, the
        // second keeps the message's text for the check below.
        ModalAnswers answers({chooseFile(path), keepText(&text)});
        command(window, "Customize...", 1)->trigger();
        QVERIFY(answers.done());
        QCOMPARE(answers.seen, (QStringList{"QFileDialog", "QMessageBox"}));
        QVERIFY2(text.startsWith("Cannot open " + path), qPrintable(text));
    }

    // The empty window says how to begin; once a model is shown, the status bar says what it
    // is.
    void firstMinute()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("box.stl");
        // The cube's corners are multiplied axis by axis, which gives a box of 2 by 3 by 0.5.
        // Three different sizes make swapped axes visible in the summary, and the 12 triangles are
        // unchanged.
        QVector<StlFixture::Facet> box = StlFixture::unitCube();
        for (StlFixture::Facet &facet : box)
            for (QVector3D *corner : {&facet.v1, &facet.v2, &facet.v3})
                *corner *= QVector3D(2.0f, 3.0f, 0.5f);
        QVERIFY(StlFixture::writeStl(path, box));
        MainWindow window;
        QVERIFY(showWindow(window));
        const auto *hint = window.view()->findChild<QLabel *>(QStringLiteral("startHint"));
        QVERIFY(hint);
        QCOMPARE(hint->text(),
                 QStringLiteral("Open a model with File > Open... or drop an STL file here"));
        QTRY_VERIFY(hint->isVisible());
        const auto *summary = window.findChild<QLabel *>(QStringLiteral("modelSummary"));
        QVERIFY(summary);
        // The label exists from the start and is merely empty, so it can be looked up once and
        // read again after the model is loaded.
        QVERIFY(summary->text().isEmpty());

        QVERIFY(openThroughFileMenu(window, path));
        QTRY_VERIFY(!hint->isVisible());
        QCOMPARE(summary->text(), QStringLiteral("12 triangles, 2 × 3 × 0.5"));
        QVERIFY(summary->isVisible());
    }

    void aboutIsModalAndNamedAfterTheApplication()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QString title;
        // Runs while the dialog is open, the only time its title can be read, and then accepts it;
        // without that the trigger below would not return.
        ModalAnswers answers({[&title](QWidget *modal) {
            title = modal->windowTitle();
            static_cast<QDialog *>(modal)->accept();
        }});
        command(window, "About...")->trigger();
        QCOMPARE(answers.seen, QStringList{"QtDialogAbout"});
        QCOMPARE(title, QString("Corvana v10"));
        // Each About builds its own dialog and deletes it afterwards.
        QTRY_VERIFY(window.findChildren<QDialog *>().isEmpty());
    }

    void maskedIconClearsPureBlackOnly()
    {
        QTemporaryDir dir;
        // The format has no alpha, so transparency in the result can come only from the masking.
        // The second pixel, with red at 1, is as close to black as a colour gets without being
        // black, and PNG keeps it exactly.
        QImage image(4, 1, QImage::Format_RGB32);
        image.setPixel(0, 0, qRgb(0, 0, 0));
        image.setPixel(1, 0, qRgb(1, 0, 0));
        image.setPixel(2, 0, qRgb(255, 255, 255));
        image.setPixel(3, 0, qRgb(0, 0, 0));
        const QString fileName = dir.filePath("icon.png");
        QVERIFY(image.save(fileName));

        // Asking for the image's own size avoids scaling, which could blend neighbouring pixels,
        // and the conversion gives a format with an alpha value to read.
        const QImage masked = maskedIcon(fileName)
                                  .pixmap(QSize(4, 1))
                                  .toImage()
                                  .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(masked.size(), QSize(4, 1));
        QCOMPARE(qAlpha(masked.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(masked.pixel(1, 0)), 255);
        QCOMPARE(qAlpha(masked.pixel(2, 0)), 255);
        QCOMPARE(qAlpha(masked.pixel(3, 0)), 0);
    }

    void closesAtOnceWhenUnchanged()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // No ModalAnswers is set up, because an unchanged window must close without a question.
        // The window is hidden by the time the trigger returns, so the check does not wait.
        command(window, "Exit")->trigger();
        QVERIFY(!window.isVisible());
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in a source file,
// not in a header.
CORVANA_WIDGET_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
