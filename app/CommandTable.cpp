/*
 * Turns a table of rows into the window's actions, menus, menu bar and tool bars. buildCommands
 * works in a fixed order: it creates the menus by id, fills them row by row, hangs the chosen ones
 * on the menu bar, and only then copies each tool bar's actions from its finished menu. The row
 * modifiers work on a temporary Command and pass it on by move, so they can be chained while the
 * table is written. The text helpers add and remove the keyboard letter marks, and the pixmap
 * helpers keep icons small.
 */
#include "app/CommandTable.h"

#include "app/MainWindow.h"
#include "app/QtToolBar.h"
#include "app/ToolBarRows.h"

#include <QActionGroup>
#include <QBitmap>
#include <QMenu>
#include <QMenuBar>
#include <map>

namespace {

// A Generated name is only the middle of a resource path, so "open" would become
// ":/icons/open.png", while a Texture name is used as the whole path.
QIcon makeIcon(const IconSource &source, const QStyle *style)
{
    switch (source.kind) {
    case IconSource::Generated:
        return maskedIcon(QStringLiteral(":/icons/") + source.name + QStringLiteral(".png"));
    case IconSource::Texture:
        return QIcon(iconPixmap(QPixmap::fromImage(QImage(source.name))));
    case IconSource::Standard:
        return style->standardIcon(source.standard);
    case IconSource::None:
        break;
    }
    return QIcon();
}

// A tool bar shows its menu's commands, without the menus placed inside it and without a
// separator that would stand next to another one.
QList<QAction *> toolBarActions(const QMenu *menu)
{
    QList<QAction *> actions;
    for (QAction *action : menu->actions()) {
        if (action->menu())
            continue;
        // Submenus are skipped before this test, so the separators around one fall together: A,
        // separator, submenu, separator, B becomes A, separator, B. A separator at the very start
        // is dropped too.
        if (action->isSeparator() && (actions.isEmpty() || actions.constLast()->isSeparator()))
            continue;
        actions << action;
    }
    return actions;
}

} // namespace

IconSource generated(const QString &name)
{
    return {IconSource::Generated, name};
}

IconSource texture(const char *resource)
{
    return {IconSource::Texture, QLatin1String(resource)};
}

IconSource standard(QStyle::StandardPixmap pixmap)
{
    return {IconSource::Standard, QString(), pixmap};
}

Command Command::submenuOf(MenuId menu, MenuId inner)
{
    // The cast picks the handler constructor, since a bare nullptr would fit both. The text stays
    // empty because the inner menu shows its own title.
    Command command(menu, QString(), {}, static_cast<void (MainWindow::*)()>(nullptr));
    command.submenu = inner;
    command.isSubmenu = true;
    return command;
}

Command Command::exclusive() &&
{
    check = Exclusive;
    return std::move(*this);
}

Command Command::key(QKeySequence::StandardKey standardKey) &&
{
    shortcut = standardKey;
    return std::move(*this);
}

Command Command::key(Qt::Key plainKey) &&
{
    keys = QKeySequence(plainKey);
    return std::move(*this);
}

Command Command::tip(const QString &text) &&
{
    statusTip = text;
    return std::move(*this);
}

Command Command::separated() &&
{
    separatorBefore = true;
    return std::move(*this);
}

Command Command::keep(QAction **action) &&
{
    // The pointer is written through only when buildCommands runs, so what it points to must live
    // until then.
    store = action;
    return std::move(*this);
}

void buildCommands(MainWindow *window, const CommandTable &table)
{
    // Rows, menu bar and tool bars look their menus up with at(), which throws for an id that has
    // no entry in menuTitles.
    std::map<MenuId, QMenu *> menus;
    for (const auto &[id, title] : table.menuTitles)
        menus[id] = new QMenu(title, window);
    std::map<MenuId, QActionGroup *> groups;
    for (const Command &command : table.commands) {
        QMenu *menu = menus.at(command.menu);
        // Comes before the submenu branch so that a submenu row can have a separator as well.
        if (command.separatorBefore)
            menu->addSeparator();
        if (command.isSubmenu) {
            menu->addMenu(menus.at(command.submenu));
            continue;
        }
        auto *action = new QAction(makeIcon(command.icon, window->style()), command.text, window);
        action->setCheckable(command.check != Command::Plain);
        if (command.check == Command::Exclusive) {
            // A reference to the map's slot: the menu's first exclusive row finds it null and
            // stores the new group there for the later ones. Rows of different menus never share a
            // group.
            QActionGroup *&group = groups[command.menu];
            if (!group)
                group = new QActionGroup(window);
            group->addAction(action);
        }
        // A standard key wins over a plain one when a row has both.
        if (command.shortcut != QKeySequence::UnknownKey)
            action->setShortcut(command.shortcut);
        else if (!command.keys.isEmpty())
            action->setShortcut(command.keys);
        action->setStatusTip(command.statusTip.isEmpty() ? withoutMnemonic(command.text)
                                                         : command.statusTip);
        // Each constructor sets one of the two pointers. A handler takes no argument and ignores
        // the signal's checked state; toggled receives it.
        if (command.handler)
            QObject::connect(action, &QAction::triggered, window, command.handler);
        else
            QObject::connect(action, &QAction::triggered, window, command.toggled);
        menu->addAction(action);
        if (command.store)
            *command.store = action;
    }

    auto *menuBar = new QMenuBar(window);
    for (MenuId id : table.menuBarMenus)
        menuBar->addMenu(menus.at(id));
    window->setMenuBar(menuBar);

    // The bars hold the same QAction objects as the menus, so text, checked and enabled state stay
    // in step. The list is taken once, so the menus must be full by now.
    for (const Bar &spec : table.bars) {
        QMenu *menu = menus.at(spec.menu);
        auto *bar = new QtToolBar(withoutMnemonic(menu->title()), window);
        bar->setToolButtonStyle(spec.buttonStyle);
        window->addToolBar(spec.area, bar);
        bar->addActions(toolBarActions(menu));
    }
    new ToolBarRows(window);
}

QString withMnemonic(const QString &text, QString *taken)
{
    // With "s" already taken, "Save" becomes "S&ave" and taken grows to "sa". Texts marked earlier
    // get first choice; a text with no free letter comes back unmarked.
    for (int i = 0; i < text.size(); ++i) {
        const QChar letter = text.at(i).toLower();
        if (!letter.isLetter() || taken->contains(letter))
            continue;
        taken->append(letter);
        return text.left(i) + QLatin1Char('&') + text.mid(i);
    }
    return text;
}

// "Cut && &Paste" becomes "Cut & Paste": the double mark is parked as a control character while
// single marks are removed, then put back as one ampersand.
QString withoutMnemonic(QString text)
{
    // "&&" stands for a plain ampersand.
    return text.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
        .remove(QLatin1Char('&'))
        .replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

QIcon maskedIcon(const QString &fileName)
{
    // Read through QImage: a pixmap read by name would keep its full size in the pixmap cache.
    QPixmap pixmap = QPixmap::fromImage(QImage(fileName));
    // The mask is made at full size, before shrinking: smooth scaling blends edge pixels, which
    // would then no longer match pure black.
    pixmap.setMask(pixmap.createMaskFromColor(Qt::black, Qt::MaskInColor));
    return QIcon(iconPixmap(pixmap));
}

QPixmap iconPixmap(const QPixmap &pixmap)
{
    // Tool bars and docks show icons far smaller than their images, which at full size would
    // hold some forty megabytes for as long as the program runs.
    const int most = 128;
    // Small pixmaps are never enlarged. A larger one keeps its proportions: 512 by 256 becomes 128
    // by 64.
    if (pixmap.width() <= most && pixmap.height() <= most)
        return pixmap;
    return pixmap.scaled(most, most, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
