// The Material and Texture menus: their rows, built from the item's tables, and their handlers.
#include "app/CommandTable.h"
#include "app/MainWindow.h"
#include "app/QtDialogManager.h"
#include "dialogs/ErrorMessage.h"
#include "dialogs/FileNameDialog.h"
#include "item/MaterialPreset.h"
#include "item/QvItemGLStl.h"
#include "item/Scene.h"
#include "item/TextureTable.h"
#include "view/QtWidgetGLStl.h"

#include <QImage>

#include <iterator>
#include <utility>

// Appends one row per preset or texture and a Customize row to both menus. The two output pointers
// receive the actions that the constructor checks at the start, once buildCommands() has created
// them.
void MainWindow::addMaterialAndTextureRows(std::vector<Command> &commands,
                                           QAction **startMaterialAction, QAction **startTexture)
{
    // The slots the Material and Texture menus call, by the tables' order of materials and
    // textures.
    using Handler = void (MainWindow::*)();
    // Indexed by the value of Material. Place 0 is the customized material, which has no preset
    // and is set by its own slot, so it holds no handler; with the 15 presets that makes 16
    // entries.
    static const Handler materialHandlers[] = {
        nullptr,
        &MainWindow::slotMenuVisualizationMaterialBrass,
        &MainWindow::slotMenuVisualizationMaterialBronze,
        &MainWindow::slotMenuVisualizationMaterialChrome,
        &MainWindow::slotMenuVisualizationMaterialCopper,
        &MainWindow::slotMenuVisualizationMaterialTin,
        &MainWindow::slotMenuVisualizationMaterialSilver,
        &MainWindow::slotMenuVisualizationMaterialEmerald,
        &MainWindow::slotMenuVisualizationMaterialGold,
        &MainWindow::slotMenuVisualizationMaterialJade,
        &MainWindow::slotMenuVisualizationMaterialObsidian,
        &MainWindow::slotMenuVisualizationMaterialPerl,
        &MainWindow::slotMenuVisualizationMaterialRubi,
        &MainWindow::slotMenuVisualizationMaterialTurquoise,
        &MainWindow::slotMenuVisualizationMaterialSapphire,
        &MainWindow::slotMenuVisualizationMaterialPlastic,
    };
    // Indexed from 0 by the value of Texture, with no empty first place, because a texture from a
    // file has no number.
    static const Handler textureHandlers[] = {
        &MainWindow::slotMenuVisualizationTextureBone,
        &MainWindow::slotMenuVisualizationTextureClay,
        &MainWindow::slotMenuVisualizationTextureLawn,
        &MainWindow::slotMenuVisualizationTextureMarble,
        &MainWindow::slotMenuVisualizationTextureMetallic,
        &MainWindow::slotMenuVisualizationTexturePlaster,
        &MainWindow::slotMenuVisualizationTextureSand,
        &MainWindow::slotMenuVisualizationTextureSoil,
        &MainWindow::slotMenuVisualizationTextureStone,
        &MainWindow::slotMenuVisualizationTextureWater,
        &MainWindow::slotMenuVisualizationTextureWood,
    };
    // The checks catch a missing or extra entry but not two entries in the wrong order: such a
    // swap compiles and makes a row call the other one's handler.
    static_assert(std::size(materialHandlers) == materialPresetCount + 1);
    static_assert(std::size(textureHandlers) == textureCount);

    // Customize keeps its letter in both menus.
    QString taken = QStringLiteral("m");
    // The menu has an order of its own, so the handler is looked up by the material's value, not
    // by the position in the loop. The list of taken letters is passed by address from row to row,
    // so that a mnemonic already used can be avoided.
    for (Material material : materialMenuOrder) {
        const char *name = materialPreset(material)->name;
        // Only the visible text is translated. The icon's name comes from the untranslated one, so
        // a preset named Brass looks for "materialbrass" in any language.
        Command row = Command(MenuId::Material, withMnemonic(tr(name), &taken),
                              generated(QStringLiteral("material") + QString(name).toLower()),
                              materialHandlers[int(material)])
                          .exclusive();
        // Only this row hands its action back, so the material checked at the start follows
        // startMaterial without a second place to change.
        if (material == startMaterial)
            row = std::move(row).keep(startMaterialAction);
        commands.push_back(std::move(row));
    }
    // Exclusive like the presets, so choosing it takes the check mark away from the preset chosen
    // before.
    commands.push_back(Command(MenuId::Material, tr("Custo&mize..."), {},
                               &MainWindow::slotMenuVisualizationMaterialCustomize)
                           .exclusive()
                           .separated());

    // Starting the list afresh frees the letters used by the materials, since mnemonics need to
    // differ only within one menu.
    taken = QStringLiteral("u");
    // Here the menu follows the table, so i is at once the row, the index of the handler and the
    // value of Texture.
    for (int i = 0; i < textureCount; ++i) {
        const TextureEntry &entry = textureTable[std::size_t(i)];
        Command row = Command(MenuId::Texture, withMnemonic(tr(entry.name), &taken),
                              texture(entry.resource), textureHandlers[i])
                          .exclusive();
        if (Texture(i) == Texture::Bone)
            row = std::move(row).keep(startTexture);
        commands.push_back(std::move(row));
    }
    commands.push_back(Command(MenuId::Texture, tr("C&ustomize..."), {},
                               &MainWindow::slotMenuVisualizationTextureCustomize)
                           .exclusive()
                           .separated());
}

// The item is changed first, so the dialog refreshes from the new material and not from the
// previous one.
void MainWindow::setMaterialPreset(Material material)
{
    widgetGLStl->item()->setMaterial(int(material));
    dialogManager->refreshDialogMaterialCustomize();
}

// One small slot per preset is needed because a command stores a pointer to a member function
// without arguments and cannot carry the material along.
void MainWindow::slotMenuVisualizationMaterialBrass()
{
    setMaterialPreset(Material::Brass);
}

void MainWindow::slotMenuVisualizationMaterialBronze()
{
    setMaterialPreset(Material::Bronze);
}

void MainWindow::slotMenuVisualizationMaterialChrome()
{
    setMaterialPreset(Material::Chrome);
}

void MainWindow::slotMenuVisualizationMaterialCopper()
{
    setMaterialPreset(Material::Copper);
}

void MainWindow::slotMenuVisualizationMaterialEmerald()
{
    setMaterialPreset(Material::Emerald);
}

void MainWindow::slotMenuVisualizationMaterialGold()
{
    setMaterialPreset(Material::Gold);
}

void MainWindow::slotMenuVisualizationMaterialJade()
{
    setMaterialPreset(Material::Jade);
}

void MainWindow::slotMenuVisualizationMaterialObsidian()
{
    setMaterialPreset(Material::Obsidian);
}

void MainWindow::slotMenuVisualizationMaterialPerl()
{
    setMaterialPreset(Material::Perl);
}

void MainWindow::slotMenuVisualizationMaterialPlastic()
{
    setMaterialPreset(Material::Plastic);
}

void MainWindow::slotMenuVisualizationMaterialRubi()
{
    setMaterialPreset(Material::Rubi);
}

void MainWindow::slotMenuVisualizationMaterialSapphire()
{
    setMaterialPreset(Material::Sapphire);
}

void MainWindow::slotMenuVisualizationMaterialSilver()
{
    setMaterialPreset(Material::Silver);
}

void MainWindow::slotMenuVisualizationMaterialTin()
{
    setMaterialPreset(Material::Tin);
}

void MainWindow::slotMenuVisualizationMaterialTurquoise()
{
    setMaterialPreset(Material::Turquoise);
}

void MainWindow::slotMenuVisualizationMaterialCustomize()
{
    dialogManager->showDialogMaterialCustomize();
    // Place 0 stands for the customized material. It bypasses setMaterialPreset(), which is meant
    // for the presets.
    widgetGLStl->item()->setMaterial(0);
}

// The image is read from the program's resources on each call; nothing is kept here between two
// choices.
void MainWindow::setTexture(Texture texture)
{
    widgetGLStl->item()->setTexture(QImage(QLatin1String(textureEntry(texture).resource)));
}

void MainWindow::slotMenuVisualizationTextureBone()
{
    setTexture(Texture::Bone);
}

void MainWindow::slotMenuVisualizationTextureClay()
{
    setTexture(Texture::Clay);
}

void MainWindow::slotMenuVisualizationTextureLawn()
{
    setTexture(Texture::Lawn);
}

void MainWindow::slotMenuVisualizationTextureMarble()
{
    setTexture(Texture::Marble);
}

void MainWindow::slotMenuVisualizationTextureMetallic()
{
    setTexture(Texture::Metallic);
}

void MainWindow::slotMenuVisualizationTexturePlaster()
{
    setTexture(Texture::Plaster);
}

void MainWindow::slotMenuVisualizationTextureSand()
{
    setTexture(Texture::Sand);
}

void MainWindow::slotMenuVisualizationTextureSoil()
{
    setTexture(Texture::Soil);
}

void MainWindow::slotMenuVisualizationTextureStone()
{
    setTexture(Texture::Stone);
}

void MainWindow::slotMenuVisualizationTextureWater()
{
    setTexture(Texture::Water);
}

void MainWindow::slotMenuVisualizationTextureWood()
{
    setTexture(Texture::Wood);
}

void MainWindow::slotMenuVisualizationTextureCustomize()
{
    const QString fileName =
        askFileName(this, {QFileDialog::AcceptOpen,
                           tr("Open texture file"),
                           {tr("Image file (*.png *.jpg *.jpeg *.bmp)"), tr("All files (*)")},
                           {},
                           {}})
            .fileName;
    // An empty name means that no file was chosen; the current texture stays.
    if (fileName.isEmpty())
        return;
    QString error;
    // The reason for a failure comes back through error and fills %2 in the message, after the
    // file name in %1.
    if (!widgetGLStl->item()->loadTexture(fileName, &error))
        showFileError(this, tr("Open texture file"), tr("Cannot open %1:\n%2"), fileName, error);
}
