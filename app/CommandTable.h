#pragma once

#include <QIcon>
#include <QKeySequence>
#include <QPixmap>
#include <QString>
#include <QStyle>
#include <utility>
#include <vector>

class MainWindow;

// The menus of the window; Material and Texture sit inside Visualization, Up axis inside View.
enum class MenuId
{
    File,
    Edit,
    Visualization,
    Material,
    Texture,
    View,
    UpAxis,
    Tools,
    Help
};

// Where a command's icon comes from: a generated icon under :/icons/, a texture image, a
// standard icon of the style, or none.
struct IconSource
{
    enum Kind
    {
        None,
        Generated,
        Texture,
        Standard
    } kind = None;
    QString name;
    QStyle::StandardPixmap standard = QStyle::SP_CustomBase;
};

IconSource generated(const QString &name);
IconSource texture(const char *resource);
IconSource standard(QStyle::StandardPixmap pixmap);

// One row of the menus: a command, or a menu placed inside another. The modifiers read as the
// row's options, so that every row of the table stays on one line.
struct Command
{
    enum Check
    {
        Plain,
        Checkable,
        Exclusive
    };

    Command(MenuId menu, const QString &text, IconSource icon, void (MainWindow::*handler)())
        : menu(menu), text(text), icon(icon), handler(handler)
    {}
    Command(MenuId menu, const QString &text, IconSource icon,
            void (MainWindow::*toggled)(const bool &))
        : menu(menu), text(text), icon(icon), toggled(toggled), check(Checkable)
    {}
    static Command submenuOf(MenuId menu, MenuId inner);

    Command exclusive() &&;
    Command key(QKeySequence::StandardKey standardKey) &&;
    // For commands without a standard key sequence.
    Command key(Qt::Key plainKey) &&;
    Command tip(const QString &text) &&;
    Command separated() &&;
    Command keep(QAction **action) &&;

    MenuId menu;
    QString text;
    IconSource icon;
    void (MainWindow::*handler)() = nullptr;
    void (MainWindow::*toggled)(const bool &) = nullptr;
    Check check = Plain;
    QKeySequence::StandardKey shortcut = QKeySequence::UnknownKey;
    QKeySequence keys;
    QString statusTip;
    bool separatorBefore = false;
    QAction **store = nullptr;
    MenuId submenu = MenuId::File;
    bool isSubmenu = false;
};

// A tool bar showing a menu's commands.
struct Bar
{
    MenuId menu;
    Qt::ToolButtonStyle buttonStyle;
    Qt::ToolBarArea area;
};

// Everything the window's menus and tool bars show, in their order.
struct CommandTable
{
    std::vector<Command> commands;
    std::vector<std::pair<MenuId, QString>> menuTitles;
    // The menus of the menu bar; the others sit inside one of them.
    std::vector<MenuId> menuBarMenus;
    std::vector<Bar> bars;
};

// Makes the window's actions, menus, menu bar and tool bars from the table, each action
// connected to its handler.
void buildCommands(MainWindow *window, const CommandTable &table);

// A menu text as it reads: without the & that marks its keyboard letter.
QString withoutMnemonic(QString text);
// text with a mnemonic mark before its first letter not yet in taken (compared in lower case),
// which the letter then joins.
QString withMnemonic(const QString &text, QString *taken);

// The image with its pure black pixels made transparent.
QIcon maskedIcon(const QString &fileName);
// The pixmap shrunk to the largest size an icon is shown at.
QPixmap iconPixmap(const QPixmap &pixmap);
