#include "app/MainWindow.h"

#include "app/QtDialogManager.h"
#include "app/QtFileMenuManager.h"
#include "app/QtToolBar.h"
#include "dialogs/QtDialogAbout.h"
#include "dialogs/QtDialogProgress.h"
#include "dialogs/WaitCursor.h"
#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "model/SaveFile.h"
#include "view/QtWidgetGLStl.h"

#include <QActionGroup>
#include <QApplication>
#include <QBitmap>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QSurfaceFormat>
#include <QTimer>

namespace {

const QString filterStl = QStringLiteral("Stl binary 3D file (*.stl)");

struct ActionOptions
{
    bool checkable = false;
    QActionGroup *group = nullptr;
    QKeySequence::StandardKey shortcut = QKeySequence::UnknownKey;
    QString statusTip;
};

template <typename Handler>
QAction *addMenuAction(MainWindow *window, QMenu *menu, const QIcon &icon, const QString &text,
                       Handler handler, const ActionOptions &options = {})
{
    auto *action = new QAction(icon, text, window);
    action->setCheckable(options.checkable);
    if (options.shortcut != QKeySequence::UnknownKey)
        action->setShortcut(options.shortcut);
    action->setStatusTip(options.statusTip.isEmpty() ? text : options.statusTip);
    QObject::connect(action, &QAction::triggered, window, handler);
    if (options.group)
        options.group->addAction(action);
    menu->addAction(action);
    return action;
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    widgetGLStl = std::make_unique<QtWidgetGLStl>(this);
    setCentralWidget(widgetGLStl.get());
    fileMenuManager = std::make_unique<QtFileMenuManager>(this, this);
    dialogManager =
        std::make_unique<QtDialogManager>(widgetGLStl.get(), fileMenuManager.get(), this);
    setStatusBar(new QStatusBar(this));

    auto *menuBar = new QMenuBar(this);
    const QString icons = QStringLiteral(":/icons/");
    const auto icon = [&icons](const char *name) {
        return maskedIcon(icons + QLatin1String(name) + QStringLiteral(".png"));
    };
    const auto checkable = [](QActionGroup *group = nullptr) {
        ActionOptions options;
        options.checkable = true;
        options.group = group;
        return options;
    };

    auto *menuFile = new QMenu(tr("File"), this);
    ActionOptions open;
    open.shortcut = QKeySequence::Open;
    open.statusTip = tr("Open Stl binary 3D file");
    addMenuAction(this, menuFile, style()->standardIcon(QStyle::SP_DialogOpenButton), tr("Open..."),
                  &MainWindow::slotMenuFileOpen, open);
    menuFile->addSeparator();
    ActionOptions save;
    save.statusTip = tr("Save Stl binary 3D file");
    addMenuAction(this, menuFile, icon("filesave"), tr("Save"), &MainWindow::slotMenuFileSave,
                  save);
    ActionOptions saveAs;
    saveAs.statusTip = tr("Save as Stl binary 3D file");
    addMenuAction(this, menuFile, icon("filesaveas"), tr("Save as..."),
                  &MainWindow::slotMenuFileSaveAs, saveAs);
    menuFile->addSeparator();
    ActionOptions print;
    print.shortcut = QKeySequence::Print;
    addMenuAction(this, menuFile, icon("fileprint"), tr("Print..."), &MainWindow::slotMenuFilePrint,
                  print);
    addMenuAction(this, menuFile, icon("fileprintpreview"), tr("Print preview..."),
                  &MainWindow::slotMenuFilePrintPreview);
    menuFile->addSeparator();
    ActionOptions exit;
    exit.shortcut = QKeySequence::Quit;
    addMenuAction(this, menuFile, style()->standardIcon(QStyle::SP_DialogCloseButton), tr("Exit"),
                  &MainWindow::slotMenuFileExit, exit);
    menuBar->addMenu(menuFile);

    auto *menuEdit = new QMenu(tr("Edit"), this);
    ActionOptions copy;
    copy.shortcut = QKeySequence::Copy;
    addMenuAction(this, menuEdit, icon("editcopy"), tr("Copy"), &MainWindow::slotMenuEditCopy,
                  copy);
    menuBar->addMenu(menuEdit);

    auto *menuVisualization = new QMenu(tr("Visualization"), this);
    auto *groupMode = new QActionGroup(this);
    auto *actionPoint =
        addMenuAction(this, menuVisualization, icon("visualizationpoint"), tr("Point"),
                      &MainWindow::slotMenuVisualizationPoint, checkable(groupMode));
    auto *actionMesh = addMenuAction(this, menuVisualization, icon("visualizationmesh"), tr("Mesh"),
                                     &MainWindow::slotMenuVisualizationMesh, checkable(groupMode));
    auto *actionSolid =
        addMenuAction(this, menuVisualization, icon("visualizationsolid"), tr("Solid"),
                      &MainWindow::slotMenuVisualizationSolid, checkable(groupMode));
    auto *actionSlice =
        addMenuAction(this, menuVisualization, icon("visualizationslice"), tr("Slice..."),
                      &MainWindow::slotMenuVisualizationSlice, checkable(groupMode));
    auto *actionScientific =
        addMenuAction(this, menuVisualization, icon("visualizationscientific"), tr("Scientific..."),
                      &MainWindow::slotMenuVisualizationScientific, checkable(groupMode));
    menuVisualization->addSeparator();
    auto *actionBlending =
        addMenuAction(this, menuVisualization, icon("visualizationblending"), tr("Blending"),
                      &MainWindow::slotMenuVisualizationBlending, checkable());
    auto *actionLighting =
        addMenuAction(this, menuVisualization, icon("visualizationlighting"), tr("Lighting"),
                      &MainWindow::slotMenuVisualizationLighting, checkable());
    actionSmoothing =
        addMenuAction(this, menuVisualization, icon("visualizationsmoothing"), tr("Smoothing..."),
                      &MainWindow::slotMenuVisualizationSmoothing, checkable());
    auto *actionTexturing =
        addMenuAction(this, menuVisualization, icon("visualizationtexturing"), tr("Texturing"),
                      &MainWindow::slotMenuVisualizationTexturing, checkable());
    menuVisualization->addSeparator();

    auto *menuMaterial = new QMenu(tr("Material"), this);
    auto *groupMaterial = new QActionGroup(this);
    const auto material = [&](const char *name, const QString &text,
                              void (MainWindow::*handler)()) {
        return addMenuAction(this, menuMaterial,
                             icon(QByteArray("material").append(name).constData()), text, handler,
                             checkable(groupMaterial));
    };
    material("brass", tr("Brass"), &MainWindow::slotMenuVisualizationMaterialBrass);
    material("bronze", tr("Bronze"), &MainWindow::slotMenuVisualizationMaterialBronze);
    material("chrome", tr("Chrome"), &MainWindow::slotMenuVisualizationMaterialChrome);
    material("copper", tr("Copper"), &MainWindow::slotMenuVisualizationMaterialCopper);
    material("emerald", tr("Emerald"), &MainWindow::slotMenuVisualizationMaterialEmerald);
    material("gold", tr("Gold"), &MainWindow::slotMenuVisualizationMaterialGold);
    material("jade", tr("Jade"), &MainWindow::slotMenuVisualizationMaterialJade);
    material("obsidian", tr("Obsidian"), &MainWindow::slotMenuVisualizationMaterialObsidian);
    auto *actionPerl = material("perl", tr("Perl"), &MainWindow::slotMenuVisualizationMaterialPerl);
    material("plastic", tr("Plastic"), &MainWindow::slotMenuVisualizationMaterialPlastic);
    material("rubi", tr("Rubi"), &MainWindow::slotMenuVisualizationMaterialRubi);
    material("sapphire", tr("Sapphire"), &MainWindow::slotMenuVisualizationMaterialSapphire);
    material("silver", tr("Silver"), &MainWindow::slotMenuVisualizationMaterialSilver);
    material("tin", tr("Tin"), &MainWindow::slotMenuVisualizationMaterialTin);
    material("turquoise", tr("Turquoise"), &MainWindow::slotMenuVisualizationMaterialTurquoise);
    menuMaterial->addSeparator();
    addMenuAction(this, menuMaterial, QIcon(), tr("Customize..."),
                  &MainWindow::slotMenuVisualizationMaterialCustomize, checkable(groupMaterial));
    menuVisualization->addMenu(menuMaterial);

    auto *menuTexture = new QMenu(tr("Texture"), this);
    auto *groupTexture = new QActionGroup(this);
    const auto texture = [&](const char *name, const QString &text, void (MainWindow::*handler)()) {
        const QIcon image(QStringLiteral(":/texture/") + QLatin1String(name) +
                          QStringLiteral(".jpg"));
        return addMenuAction(this, menuTexture, image, text, handler, checkable(groupTexture));
    };
    auto *actionBone = texture("bone", tr("Bone"), &MainWindow::slotMenuVisualizationTextureBone);
    texture("clay", tr("Clay"), &MainWindow::slotMenuVisualizationTextureClay);
    texture("lawn", tr("Lawn"), &MainWindow::slotMenuVisualizationTextureLawn);
    texture("marble", tr("Marble"), &MainWindow::slotMenuVisualizationTextureMarble);
    texture("metallic", tr("Metallic"), &MainWindow::slotMenuVisualizationTextureMetallic);
    texture("plaster", tr("Plaster"), &MainWindow::slotMenuVisualizationTexturePlaster);
    texture("sand", tr("Sand"), &MainWindow::slotMenuVisualizationTextureSand);
    texture("soil", tr("Soil"), &MainWindow::slotMenuVisualizationTextureSoil);
    texture("stone", tr("Stone"), &MainWindow::slotMenuVisualizationTextureStone);
    texture("water", tr("Water"), &MainWindow::slotMenuVisualizationTextureWater);
    texture("wood", tr("Wood"), &MainWindow::slotMenuVisualizationTextureWood);
    menuTexture->addSeparator();
    addMenuAction(this, menuTexture, QIcon(), tr("Customize..."),
                  &MainWindow::slotMenuVisualizationTextureCustomize, checkable(groupTexture));
    menuVisualization->addMenu(menuTexture);

    menuVisualization->addSeparator();
    auto *actionOptions =
        addMenuAction(this, menuVisualization, style()->standardIcon(QStyle::SP_ComputerIcon),
                      tr("Options..."), &MainWindow::slotMenuVisualizationOptions);
    menuBar->addMenu(menuVisualization);

    auto *menuTools = new QMenu(tr("Tools"), this);
    addMenuAction(this, menuTools, icon("toolsfiledata"), tr("File data..."),
                  &MainWindow::slotMenuToolsTable);
    menuTools->addSeparator();
    addMenuAction(this, menuTools, icon("toolsrotate"), tr("Rotate..."),
                  &MainWindow::slotMenuToolsRotate);
    addMenuAction(this, menuTools, icon("toolsscale"), tr("Scale..."),
                  &MainWindow::slotMenuToolsScale);
    menuBar->addMenu(menuTools);

    auto *menuHelp = new QMenu(tr("Help"), this);
    addMenuAction(this, menuHelp, style()->standardIcon(QStyle::SP_FileDialogInfoView),
                  tr("About..."), &MainWindow::slotMenuHelpAbout);
    menuBar->addMenu(menuHelp);
    setMenuBar(menuBar);

    const auto toolBar = [this](const QString &title, Qt::ToolButtonStyle buttonStyle,
                                Qt::ToolBarArea area) {
        auto *bar = new QtToolBar(title, this);
        bar->setToolButtonStyle(buttonStyle);
        addToolBar(area, bar);
        return bar;
    };
    toolBar(menuFile->title(), Qt::ToolButtonTextUnderIcon, Qt::TopToolBarArea)
        ->addActions(menuFile->actions());
    toolBar(menuEdit->title(), Qt::ToolButtonTextUnderIcon, Qt::TopToolBarArea)
        ->addActions(menuEdit->actions());
    auto *barVisualization =
        toolBar(menuVisualization->title(), Qt::ToolButtonTextUnderIcon, Qt::TopToolBarArea);
    barVisualization->addActions(
        {actionPoint, actionMesh, actionSolid, actionSlice, actionScientific});
    barVisualization->addSeparator();
    barVisualization->addActions(
        {actionBlending, actionLighting, actionSmoothing, actionTexturing});
    barVisualization->addSeparator();
    barVisualization->addAction(actionOptions);
    toolBar(menuTools->title(), Qt::ToolButtonTextUnderIcon, Qt::TopToolBarArea)
        ->addActions(menuTools->actions());
    toolBar(menuHelp->title(), Qt::ToolButtonTextUnderIcon, Qt::TopToolBarArea)
        ->addActions(menuHelp->actions());
    toolBar(menuMaterial->title(), Qt::ToolButtonTextBesideIcon, Qt::LeftToolBarArea)
        ->addActions(menuMaterial->actions());
    toolBar(menuTexture->title(), Qt::ToolButtonTextBesideIcon, Qt::RightToolBarArea)
        ->addActions(menuTexture->actions());

    // Checking from code emits no triggered signal, so the handlers run explicitly.
    slotMenuVisualizationSolid();
    actionSolid->setChecked(true);
    actionLighting->setChecked(true);
    widgetGLStl->item()->setLighting(true);
    slotMenuVisualizationMaterialPerl();
    actionPerl->setChecked(true);
    actionBone->setChecked(true);
}

MainWindow::~MainWindow() = default;

void MainWindow::prepareApplication()
{
    // Everything is drawn with fixed-function OpenGL, so ask for a compatibility context
    // before the first widget exists.
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);
}

QIcon MainWindow::maskedIcon(const QString &fileName)
{
    QPixmap pixmap(fileName);
    pixmap.setMask(pixmap.createMaskFromColor(Qt::black, Qt::MaskInColor));
    return QIcon(pixmap);
}

void MainWindow::slotMenuFileOpen()
{
    if (smoothingRunning) {
        // Loading now would replace the triangles the running smoothing walks: stop it and
        // open once it has returned.
        openAfterSmoothing = true;
        stopSmoothing();
        return;
    }
    switch (fileMenuManager->askSave()) {
    case QMessageBox::Yes:
        if (!saveModel())
            return;
        break;
    case QMessageBox::Cancel:
        return;
    default:
        break;
    }

    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(QStringLiteral("stl"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(filterStl);
    dialog.setWindowTitle(tr("Open Stl binary 3D file"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString fileName = dialog.selectedFiles().constFirst();

    QString error;
    {
        WaitCursor wait;
        dialogManager->stopDialogProgress();
        if (widgetGLStl->item()->loadFile(fileName, &error)) {
            fileMenuManager->setFileName(fileName);
            widgetGLStl->resetView();
            widgetGLStl->fitToModel();
            actionSmoothing->setChecked(false);
            dialogManager->refreshDialogs();
            return;
        }
    }
    showError(tr("Open Stl binary 3D file"),
              tr("The file \"%1\" could not be opened.\n%2").arg(fileName, error));
}

void MainWindow::slotMenuFileSave()
{
    saveModel();
}

bool MainWindow::saveModel()
{
    if (!widgetGLStl->item()->fileStl()->isLoaded())
        return true;
    if (!writeModel(fileMenuManager->fileName()))
        return false;
    fileMenuManager->setModified(false);
    return true;
}

bool MainWindow::writeModel(const QString &fileName)
{
    QString error;
    bool written;
    {
        WaitCursor wait;
        written = widgetGLStl->item()->fileStl()->write(fileName, &error);
    }
    if (!written)
        showError(tr("Save Stl binary 3D file"),
                  tr("The file \"%1\" could not be written.\n%2").arg(fileName, error));
    return written;
}

void MainWindow::slotMenuFileSaveAs()
{
    if (!widgetGLStl->item()->fileStl()->isLoaded())
        return;

    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setWindowTitle(tr("Save Stl binary 3D file"));
    dialog.setNameFilters(
        {filterStl, tr("PNG file (*.png)"), tr("JPEG file (*.jpg)"), tr("BMP file (*.bmp)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString fileName = dialog.selectedFiles().constFirst();

    if (dialog.selectedNameFilter() == filterStl) {
        if (writeModel(fileName))
            fileMenuManager->setFileName(fileName);
        return;
    }

    QString error;
    bool written;
    {
        WaitCursor wait;
        written = saveImage(grabView(), fileName, &error);
    }
    if (!written)
        showError(tr("Save Stl binary 3D file"),
                  tr("The image \"%1\" could not be written.\n%2").arg(fileName, error));
}

void MainWindow::showError(const QString &title, const QString &text)
{
    QMessageBox::warning(this, title, text);
}

QImage MainWindow::grabView() const
{
    return widgetGLStl->grabFramebuffer();
}

void MainWindow::slotMenuFilePrint()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setColorMode(QPrinter::Color);
    printer.setDocName(windowTitle());
    const int dotsX = printer.physicalDpiX() / 5;
    const int dotsY = printer.physicalDpiY() / 5;
    const qreal toPoints = 72.0 / printer.resolution();
    printer.setPageMargins(
        QMarginsF(dotsX * toPoints, dotsY * toPoints, dotsX * toPoints, dotsY * toPoints),
        QPageLayout::Point);
    QPrintDialog dialog(&printer);
    if (dialog.exec() == QDialog::Accepted)
        slotMenuFilePrintPreviewPrint(&printer);
}

void MainWindow::slotMenuFilePrintPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setColorMode(QPrinter::Color);
    printer.setDocName(windowTitle());
    const int dotsX = printer.physicalDpiX() / 2;
    const int dotsY = printer.physicalDpiY() / 2;
    const qreal toPoints = 72.0 / printer.resolution();
    printer.setPageMargins(
        QMarginsF(dotsX * toPoints, dotsY * toPoints, dotsX * toPoints, dotsY * toPoints),
        QPageLayout::Point);
    QPrintPreviewDialog dialog(&printer);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            &MainWindow::slotMenuFilePrintPreviewPrint);
    dialog.exec();
}

void MainWindow::slotMenuFilePrintPreviewPrint(QPrinter *_pPrinter)
{
    const QImage picture = grabView();
    QImage reduced(picture.size(), QImage::Format_RGB16);
    {
        QPainter painter(&reduced);
        painter.drawImage(0, 0, picture);
    }
    QPainter painter(_pPrinter);
    painter.drawImage(widgetGLStl->printRect(_pPrinter), reduced, reduced.rect());
    painter.end();
}

void MainWindow::slotMenuFileExit()
{
    close();
}

void MainWindow::slotMenuEditCopy()
{
    QApplication::clipboard()->setImage(grabView(), QClipboard::Clipboard);
}

void MainWindow::slotMenuVisualizationPoint()
{
    widgetGLStl->item()->setMode(QvItemGL::ModePoint);
    dialogManager->closeDialogScientific();
    dialogManager->closeDialogSlice();
}

void MainWindow::slotMenuVisualizationMesh()
{
    widgetGLStl->item()->setMode(QvItemGL::ModeMesh);
    dialogManager->closeDialogScientific();
    dialogManager->closeDialogSlice();
}

void MainWindow::slotMenuVisualizationSolid()
{
    widgetGLStl->item()->setMode(QvItemGL::ModeSolid);
    dialogManager->closeDialogScientific();
    dialogManager->closeDialogSlice();
}

void MainWindow::slotMenuVisualizationSlice()
{
    widgetGLStl->item()->setMode(QvItemGL::ModeSlice);
    dialogManager->closeDialogScientific();
    if (widgetGLStl->item()->fileStl()->isLoaded())
        dialogManager->showDialogSlice();
}

void MainWindow::slotMenuVisualizationScientific()
{
    widgetGLStl->item()->setMode(QvItemGL::ModeScientific);
    if (widgetGLStl->item()->fileStl()->isLoaded())
        dialogManager->showDialogScientific();
    dialogManager->closeDialogSlice();
}

void MainWindow::slotMenuVisualizationBlending(const bool &_bChecked)
{
    widgetGLStl->item()->setBlending(_bChecked);
}

void MainWindow::slotMenuVisualizationLighting(const bool &_bChecked)
{
    widgetGLStl->item()->setLighting(_bChecked);
}

void MainWindow::slotMenuVisualizationSmoothing(const bool &_bChecked)
{
    FileStl *model = widgetGLStl->item()->fileStl();
    if (!model->isLoaded())
        return;
    if (smoothingRunning) {
        // The run in progress decides the action's state; Cancel is the way to stop it.
        const QSignalBlocker blocker(actionSmoothing);
        actionSmoothing->setChecked(true);
        return;
    }
    if (model->isSmoothed() || !_bChecked) {
        widgetGLStl->item()->setSmoothing(_bChecked);
        return;
    }
    dialogManager->showDialogProgress();
    smoothingRunning = true;
    const QString report = model->smooth(dialogManager->dialogProgress());
    smoothingRunning = false;
    dialogManager->setDialogProgressText(report);
    if (model->isSmoothed())
        widgetGLStl->item()->setSmoothing(true);
    else
        actionSmoothing->setChecked(false);
    if (openAfterSmoothing) {
        openAfterSmoothing = false;
        QTimer::singleShot(0, this, &MainWindow::slotMenuFileOpen);
    }
}

void MainWindow::stopSmoothing()
{
    if (QtDialogProgress *progress = dialogManager->dialogProgress())
        progress->requestStop();
}

void MainWindow::slotMenuVisualizationTexturing(const bool &_bChecked)
{
    widgetGLStl->item()->setTexturing(_bChecked);
}

void MainWindow::slotMenuVisualizationOptions()
{
    dialogManager->showDialogOptions();
}

void MainWindow::setMaterialPreset(int index)
{
    widgetGLStl->item()->setMaterial(index);
    dialogManager->refreshDialogMaterialCustomize();
}

void MainWindow::slotMenuVisualizationMaterialBrass()
{
    setMaterialPreset(1);
}

void MainWindow::slotMenuVisualizationMaterialBronze()
{
    setMaterialPreset(2);
}

void MainWindow::slotMenuVisualizationMaterialChrome()
{
    setMaterialPreset(3);
}

void MainWindow::slotMenuVisualizationMaterialCopper()
{
    setMaterialPreset(4);
}

void MainWindow::slotMenuVisualizationMaterialEmerald()
{
    setMaterialPreset(7);
}

void MainWindow::slotMenuVisualizationMaterialGold()
{
    setMaterialPreset(8);
}

void MainWindow::slotMenuVisualizationMaterialJade()
{
    setMaterialPreset(9);
}

void MainWindow::slotMenuVisualizationMaterialObsidian()
{
    setMaterialPreset(10);
}

void MainWindow::slotMenuVisualizationMaterialPerl()
{
    setMaterialPreset(11);
}

void MainWindow::slotMenuVisualizationMaterialPlastic()
{
    setMaterialPreset(15);
}

void MainWindow::slotMenuVisualizationMaterialRubi()
{
    setMaterialPreset(12);
}

void MainWindow::slotMenuVisualizationMaterialSapphire()
{
    setMaterialPreset(14);
}

void MainWindow::slotMenuVisualizationMaterialSilver()
{
    setMaterialPreset(6);
}

void MainWindow::slotMenuVisualizationMaterialTin()
{
    setMaterialPreset(5);
}

void MainWindow::slotMenuVisualizationMaterialTurquoise()
{
    setMaterialPreset(13);
}

void MainWindow::slotMenuVisualizationMaterialCustomize()
{
    dialogManager->showDialogMaterialCustomize();
    widgetGLStl->item()->setMaterial(0);
}

void MainWindow::setTextureResource(const QString &resource)
{
    widgetGLStl->item()->setTexture(QImage(resource));
}

void MainWindow::slotMenuVisualizationTextureBone()
{
    setTextureResource(QStringLiteral(":/texture/bone.jpg"));
}

void MainWindow::slotMenuVisualizationTextureClay()
{
    setTextureResource(QStringLiteral(":/texture/clay.jpg"));
}

void MainWindow::slotMenuVisualizationTextureLawn()
{
    setTextureResource(QStringLiteral(":/texture/lawn.jpg"));
}

void MainWindow::slotMenuVisualizationTextureMarble()
{
    setTextureResource(QStringLiteral(":/texture/marble.jpg"));
}

void MainWindow::slotMenuVisualizationTextureMetallic()
{
    setTextureResource(QStringLiteral(":/texture/metallic.jpg"));
}

void MainWindow::slotMenuVisualizationTexturePlaster()
{
    setTextureResource(QStringLiteral(":/texture/plaster.jpg"));
}

void MainWindow::slotMenuVisualizationTextureSand()
{
    setTextureResource(QStringLiteral(":/texture/sand.jpg"));
}

void MainWindow::slotMenuVisualizationTextureSoil()
{
    setTextureResource(QStringLiteral(":/texture/soil.jpg"));
}

void MainWindow::slotMenuVisualizationTextureStone()
{
    setTextureResource(QStringLiteral(":/texture/stone.jpg"));
}

void MainWindow::slotMenuVisualizationTextureWater()
{
    setTextureResource(QStringLiteral(":/texture/water.jpg"));
}

void MainWindow::slotMenuVisualizationTextureWood()
{
    setTextureResource(QStringLiteral(":/texture/wood.jpg"));
}

void MainWindow::slotMenuVisualizationTextureCustomize()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(tr("Image file (*.png *.jpg *.jpeg *.bmp)"));
    dialog.setWindowTitle(tr("Open texture file"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QImage image(dialog.selectedFiles().constFirst());
    // OpenGL takes the first row as the bottom of a texture, so the user's image is turned over.
    image = image.mirrored(false, true);
    widgetGLStl->item()->setTexture(image);
}

void MainWindow::slotMenuToolsTable()
{
    dialogManager->showDialogTable();
}

void MainWindow::slotMenuToolsRotate()
{
    dialogManager->showDialogRotate();
}

void MainWindow::slotMenuToolsScale()
{
    dialogManager->showDialogScale();
}

void MainWindow::slotMenuHelpAbout()
{
    QtDialogAbout dialog(this);
    dialog.exec();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    switch (fileMenuManager->askSave()) {
    case QMessageBox::Yes:
        // A save that failed would lose the changes; the user was told and the window stays.
        if (saveModel())
            event->accept();
        else
            event->ignore();
        break;
    case QMessageBox::Cancel:
        event->ignore();
        break;
    default:
        event->accept();
        break;
    }
    if (event->isAccepted() && smoothingRunning)
        stopSmoothing();
}
