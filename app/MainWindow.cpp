/*
 * Builds the main window of the STL viewer and turns its menu actions into calls on the objects
 * that do the work. The constructor creates the view, the dialog manager, the runner and the file
 * commands, wires their signals, then makes menus and tool bars from one list of commands. Most
 * slots only forward; results come back as signals that refresh the status bar, the smoothing
 * action and the file follower. Some lambdas connected early use members that are filled in
 * further down, so no model may be opened before the constructor ends. On closing, the save
 * question comes first, and running work is told to stop only once the close is accepted.
 */
#include "app/MainWindow.h"

#include "app/CommandTable.h"
#include "app/DetailRun.h"

#include "app/FileCommands.h"
#include "app/FileFollower.h"
#include "app/ModelRunner.h"
#include "app/QtDialogManager.h"
#include "app/QtFileMenuManager.h"
#include "app/SmoothingRun.h"
#include "dialogs/ErrorMessage.h"
#include "dialogs/QtDialogAbout.h"
#include "dialogs/QtDialogControls.h"
#include "item/QvItemGLStl.h"
#include "item/Scene.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

#include <utility>
#include <vector>

// The order of construction matters: the dialog manager takes the view and the file menu manager,
// and the runner takes the dialog manager and the view. The start state is set at the end because
// it checks actions that exist only after buildCommands().
MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setAcceptDrops(true);
    widgetGLStl = std::make_unique<QtWidgetGLStl>(this);
    // QMainWindow takes ownership of its central widget while the unique_ptr holds it too. This
    // works because members are destroyed before the base class deletes its children, and a
    // destroyed child removes itself from its parent. Setting another central widget would delete
    // this one behind the pointer's back.
    setCentralWidget(widgetGLStl.get());
    fileMenuManager = std::make_unique<QtFileMenuManager>(this, this);
    dialogManager =
        std::make_unique<QtDialogManager>(widgetGLStl.get(), fileMenuManager.get(), this);
    runner = std::make_unique<ModelRunner>(dialogManager.get(), widgetGLStl.get(), nullptr);
    // The runner is constructed with the manager and the manager needs the runner, so one of the
    // two has to be handed over afterwards.
    dialogManager->setRunner(runner.get());
    smoothing = new SmoothingRun(runner.get(), dialogManager.get(), this);
    new DetailRun(runner.get(), widgetGLStl.get(), this);
    fileCommands = new FileCommands(this, widgetGLStl.get(), fileMenuManager.get(),
                                    dialogManager.get(), runner.get());
    // The lambda reads fileFollower, actionSmoothing and modelSummary when the signal arrives, not
    // now; all three are still null at this point.
    connect(fileCommands, &FileCommands::modelOpened, this, [this] {
        const FileStl *model = widgetGLStl->item()->fileStl();
        // A model that is not whole says so; a whole one clears what the last one said.
        statusBar()->showMessage(model->loadWarning());
        showModelSummary();
        // This moves only the check mark: setChecked() emits no triggered signal, so
        // slotMenuVisualizationSmoothing() does not run for the new model.
        actionSmoothing->setChecked(false);
        // While following is on, follow() returns early for an unchanged name. If version B was
        // announced and C is written while B is being read, the stamp is still that of B, so C is
        // noticed and reloaded as well.
        fileFollower->follow(fileMenuManager->fileName());
    });
    setStatusBar(new QStatusBar(this));
    fileFollower = new FileFollower(this);
    // The follower marks the version as seen before it emits changed(). When the reload is
    // refused, retryLater() forgets that stamp and restarts the 300 ms timer, so the same version
    // counts as new and the signal comes again until a reload is taken.
    connect(fileFollower, &FileFollower::changed, this, [this] {
        if (!fileCommands->reloadFollowed())
            fileFollower->retryLater();
    });
    connect(fileCommands, &FileCommands::followedWaits, fileFollower, &FileFollower::retryLater);
    // Recording the program's own save as seen keeps the follower from announcing it, which would
    // reload the model that has just been written.
    connect(fileCommands, &FileCommands::modelWritten, this,
            [this] { fileFollower->written(fileMenuManager->fileName()); });
    connect(fileCommands, &FileCommands::message, this,
            [this](const QString &text) { statusBar()->showMessage(text); });
    connect(runner.get(), &ModelRunner::ranOutOfMemory, this, [this](const QString &text) {
        showError(this, text, tr("Not enough memory to finish; the model is kept as it was."));
    });
    // Turning or scaling a model can change its extents along the axes, so the size shown has to
    // be worked out again.
    connect(dialogManager.get(), &QtDialogManager::modelTransformed, this,
            &MainWindow::showModelSummary);

    // These are filled through keep() and are null until buildCommands() has run. They can be
    // locals because only the start state below uses them; actionSmoothing is a member because
    // later slots need it too.
    QAction *actionSolid = nullptr;
    QAction *actionLighting = nullptr;
    QAction *actionStartMaterial = nullptr;
    QAction *actionBone = nullptr;
    QAction *actionFollow = nullptr;
    QAction *actionUpZ = nullptr;

    using M = MenuId;
    using C = Command;
    // clang-format off
    std::vector<Command> commands = {
        C(M::File, tr("&Open..."), standard(QStyle::SP_DialogOpenButton), &MainWindow::slotMenuFileOpen).key(QKeySequence::Open).tip(tr("Open Stl binary 3D file")),
        C(M::File, tr("&Reload"), standard(QStyle::SP_BrowserReload), &MainWindow::slotMenuFileReload).key(Qt::Key_F5).tip(tr("Read the current file again")),
        C(M::File, tr("&Save"), generated("filesave"), &MainWindow::slotMenuFileSave).tip(tr("Save Stl binary 3D file")).separated(),
        C(M::File, tr("Save &as..."), generated("filesaveas"), &MainWindow::slotMenuFileSaveAs).tip(tr("Save as Stl binary 3D file")),
        C(M::File, tr("&Print..."), generated("fileprint"), &MainWindow::slotMenuFilePrint).key(QKeySequence::Print).separated(),
        C(M::File, tr("Print pre&view..."), generated("fileprintpreview"), &MainWindow::slotMenuFilePrintPreview),
        C(M::File, tr("E&xit"), standard(QStyle::SP_DialogCloseButton), &MainWindow::slotMenuFileExit).key(QKeySequence::Quit).separated(),

        C(M::Edit, tr("&Copy"), generated("editcopy"), &MainWindow::slotMenuEditCopy).key(QKeySequence::Copy),

        C(M::Visualization, tr("&Point"), generated("visualizationpoint"), &MainWindow::slotMenuVisualizationPoint).exclusive(),
        C(M::Visualization, tr("&Mesh"), generated("visualizationmesh"), &MainWindow::slotMenuVisualizationMesh).exclusive(),
        C(M::Visualization, tr("&Solid"), generated("visualizationsolid"), &MainWindow::slotMenuVisualizationSolid).exclusive().keep(&actionSolid),
        C(M::Visualization, tr("Sl&ice..."), generated("visualizationslice"), &MainWindow::slotMenuVisualizationSlice).exclusive(),
        C(M::Visualization, tr("S&cientific..."), generated("visualizationscientific"), &MainWindow::slotMenuVisualizationScientific).exclusive(),
        C(M::Visualization, tr("&Blending"), generated("visualizationblending"), &MainWindow::slotMenuVisualizationBlending).separated(),
        C(M::Visualization, tr("&Lighting"), generated("visualizationlighting"), &MainWindow::slotMenuVisualizationLighting).keep(&actionLighting),
        C(M::Visualization, tr("Sm&oothing..."), generated("visualizationsmoothing"), &MainWindow::slotMenuVisualizationSmoothing).keep(&actionSmoothing),
        C(M::Visualization, tr("&Texturing"), generated("visualizationtexturing"), &MainWindow::slotMenuVisualizationTexturing),
        C::submenuOf(M::Visualization, M::Material).separated(),
        C::submenuOf(M::Visualization, M::Texture),
        C(M::Visualization, tr("Optio&ns..."), standard(QStyle::SP_ComputerIcon), &MainWindow::slotMenuVisualizationOptions).separated(),

        C(M::View, tr("&Front"), {}, &MainWindow::slotMenuViewFront).key(Qt::Key_1),
        C(M::View, tr("&Back"), {}, &MainWindow::slotMenuViewBack).key(Qt::Key_2),
        C(M::View, tr("&Left"), {}, &MainWindow::slotMenuViewLeft).key(Qt::Key_3),
        C(M::View, tr("&Right"), {}, &MainWindow::slotMenuViewRight).key(Qt::Key_4),
        C(M::View, tr("T&op"), {}, &MainWindow::slotMenuViewTop).key(Qt::Key_5),
        C(M::View, tr("Botto&m"), {}, &MainWindow::slotMenuViewBottom).key(Qt::Key_6),
        C(M::View, tr("&Isometric"), {}, &MainWindow::slotMenuViewIsometric).key(Qt::Key_0),
        C(M::View, tr("Fi&t"), {}, &MainWindow::slotMenuViewFit).key(Qt::Key_Home).separated(),
        C::submenuOf(M::View, M::UpAxis).separated(),
        C(M::View, tr("Ort&hographic"), {}, &MainWindow::slotMenuViewOrthographic),
        C(M::View, tr("&Studio light"), {}, &MainWindow::slotMenuViewStudioLight),
        C(M::View, tr("Follow file &changes"), {}, &MainWindow::slotMenuViewFollowFile).tip(tr("Read the file again whenever another program writes it")).separated().keep(&actionFollow),

        C(M::UpAxis, tr("&Z up"), {}, &MainWindow::slotMenuViewUpZ).exclusive().keep(&actionUpZ),
        C(M::UpAxis, tr("&Y up"), {}, &MainWindow::slotMenuViewUpY).exclusive(),

        C(M::Tools, tr("&File data..."), generated("toolsfiledata"), &MainWindow::slotMenuToolsTable),
        C(M::Tools, tr("&Mesh check..."), standard(QStyle::SP_DialogApplyButton), &MainWindow::slotMenuToolsMeshCheck),
        C(M::Tools, tr("&Rotate..."), generated("toolsrotate"), &MainWindow::slotMenuToolsRotate).separated(),
        C(M::Tools, tr("&Scale..."), generated("toolsscale"), &MainWindow::slotMenuToolsScale),
        C(M::Tools, tr("M&easure distance"), generated("toolsmeasure"), &MainWindow::slotMenuToolsMeasure).tip(tr("Pick two points on the model to measure their distance")).separated(),

        C(M::Help, tr("&About..."), standard(QStyle::SP_FileDialogInfoView), &MainWindow::slotMenuHelpAbout),
        C(M::Help, tr("&Controls"), standard(QStyle::SP_DialogHelpButton), &MainWindow::slotMenuHelpControls),
    };
    // Nine titles: six for the menu bar and three, Material, Texture and UpAxis, for the menus
    // that submenuOf() hangs inside others. A new MenuId used by a row needs an entry here as
    // well.
    const std::vector<std::pair<MenuId, QString>> menuTitles = {
        {M::File, tr("&File")},       {M::Edit, tr("&Edit")},   {M::Visualization, tr("&Visualization")},
        {M::Material, tr("Mate&rial")}, {M::Texture, tr("Te&xture")}, {M::View, tr("Vie&w")}, {M::UpAxis, tr("&Up axis")}, {M::Tools, tr("&Tools")},
        {M::Help, tr("&Help")},
    };
    // The menu bar shows these menus; the others sit inside one of them. View stands beside
    // Visualization, which it complements, so that Help stays last.
    const std::vector<MenuId> menuBarMenus = {M::File, M::Edit, M::Visualization, M::View, M::Tools, M::Help};
    // The Up axis menu is the only one without a tool bar. The long Material and Texture lists
    // stand at the window's sides with their text beside the icons.
    const std::vector<Bar> bars = {
        {M::File, Qt::ToolButtonTextUnderIcon, Qt::TopToolBarArea},
        {M::Edit, Qt::ToolButtonTextUnderIcon, Qt::TopToolBarArea},
        {M::Visualization, Qt::ToolButtonTextUnderIcon, Qt::TopToolBarArea},
        {M::Tools, Qt::ToolButtonTextUnderIcon, Qt::TopToolBarArea},
        {M::Help, Qt::ToolButtonTextUnderIcon, Qt::TopToolBarArea},
        {M::View, Qt::ToolButtonTextUnderIcon, Qt::TopToolBarArea},
        {M::Material, Qt::ToolButtonTextBesideIcon, Qt::LeftToolBarArea},
        {M::Texture, Qt::ToolButtonTextBesideIcon, Qt::RightToolBarArea},
    };
    // clang-format on
    addMaterialAndTextureRows(commands, &actionStartMaterial, &actionBone);

    // The rows for materials and textures must be in the list by now. After this call the action
    // pointers collected with keep() may be used.
    buildCommands(this, {commands, menuTitles, menuBarMenus, bars});

    // What the model is, in the corner where the status bar's messages leave it alone.
    modelSummary = new QLabel(statusBar());
    // The object names let the two labels be found with findChild(), as no accessor returns them.
    modelSummary->setObjectName(QStringLiteral("modelSummary"));
    statusBar()->addPermanentWidget(modelSummary);
    auto *measurement = new QLabel(statusBar());
    measurement->setObjectName(QStringLiteral("measurement"));
    // Added with addWidget() rather than addPermanentWidget(), so a temporary status message may
    // cover the measurement, while the model summary stays visible.
    statusBar()->addWidget(measurement);
    connect(widgetGLStl.get(), &QtWidgetGLStl::measurementChanged, measurement, &QLabel::setText);
    connect(widgetGLStl.get(), &QtWidgetGLStl::drawFailed, this,
            [this](const QString &message) { statusBar()->showMessage(message); });

    // Checking from code emits no triggered signal, so the handlers run explicitly.
    slotMenuVisualizationSolid();
    actionSolid->setChecked(true);
    actionLighting->setChecked(true);
    widgetGLStl->item()->setLighting(true);
    // Goes through the same function as the menu's handlers, so the item and the customize dialog
    // start from one material.
    setMaterialPreset(startMaterial);
    actionStartMaterial->setChecked(true);
    // For the texture, following and the up axis only the check mark is set here; no handler is
    // called. Following agrees with FileFollower, whose enabled flag starts as true. The other two
    // marks rely on what the item and the view start with, so a changed default there has to be
    // matched here.
    actionBone->setChecked(true);
    actionFollow->setChecked(true);
    actionUpZ->setChecked(true);
}

// After the body, the members go in reverse order of declaration: the runner, the view, the file
// menu manager, then the dialog manager. Remaining child objects, such as the file follower, are
// deleted later by the base class.
MainWindow::~MainWindow()
{
    // A load still going is ended through the runner, which goes before the children would.
    delete fileCommands;
}

// Runs after a model is opened and after one is transformed. The size is the extent of the
// bounding box: a minimum of (-5, 0, 0) and a maximum of (5, 20, 2.5) give "10 × 20 × 2.5".
void MainWindow::showModelSummary()
{
    const FileStl *model = widgetGLStl->item()->fileStl();
    const QVector3D size = model->maximum() - model->minimum();
    // The L in %L1 formats the count by the locale, so 12500 reads 12,500 in English. Sizes keep
    // six significant digits: 123.4567 becomes 123.457. The arg() calls fill the markers from the
    // lowest number up, so their order must match the text.
    modelSummary->setText(tr("%L1 triangles, %2 × %3 × %4")
                              .arg(model->triangleCount())
                              .arg(double(size.x()), 0, 'g', 6)
                              .arg(double(size.y()), 0, 'g', 6)
                              .arg(double(size.z()), 0, 'g', 6));
}

// Static, because no window can be created before the application object.
void MainWindow::prepareApplication()
{
    QtWidgetGL::prepareApplication();
}

void MainWindow::setLoadProgressDelay(int milliseconds)
{
    fileCommands->setLoadProgressDelay(milliseconds);
}

// The file slots return nothing to the menu. The outcome arrives through the signals connected in
// the constructor: modelOpened, modelWritten and message.
void MainWindow::slotMenuFileOpen()
{
    fileCommands->open();
}

void MainWindow::slotMenuFileReload()
{
    fileCommands->reload();
}

void MainWindow::slotMenuFileSave()
{
    fileCommands->save();
}

void MainWindow::slotMenuFileSaveAs()
{
    fileCommands->saveAs();
}

// Qt delivers a drop only to a widget that accepted the drag on entry. Leaving the event alone for
// other content therefore also keeps dropEvent() from being called for it.
void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!FileCommands::droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    // The name is taken out now because the event's data cannot be relied on after the handler
    // returns; the lambda below keeps its own copy.
    const QString fileName = FileCommands::droppedFile(event->mimeData());
    if (fileName.isEmpty())
        return;
    event->acceptProposedAction();
    // The drag's source waits for the drop to finish; the save prompt and the load come after.
    QTimer::singleShot(0, this, [this, fileName] { fileCommands->openDropped(fileName); });
}

// The printer is prepared before the dialog opens, so the dialog starts from those settings and
// writes the user's choices into the same object. Cancelling prints nothing.
void MainWindow::slotMenuFilePrint()
{
    QPrinter printer(QPrinter::HighResolution);
    QtWidgetGLStl::preparePrinter(&printer, windowTitle(), 5);
    QPrintDialog dialog(&printer);
    if (dialog.exec() == QDialog::Accepted)
        slotMenuFilePrintPreviewPrint(&printer);
}

void MainWindow::slotMenuFilePrintPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    QtWidgetGLStl::preparePrinter(&printer, windowTitle(), 2);
    QPrintPreviewDialog dialog(&printer);
    // The preview asks for its pages whenever it has to draw them anew, for instance after a
    // change of paper orientation, so the slot can run several times during one exec().
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            &MainWindow::slotMenuFilePrintPreviewPrint);
    dialog.exec();
}

void MainWindow::slotMenuFilePrintPreviewPrint(QPrinter *_pPrinter)
{
    widgetGLStl->print(_pPrinter);
}

// close() leads to closeEvent(), so leaving by the menu asks about unsaved changes just as closing
// the window does.
void MainWindow::slotMenuFileExit()
{
    close();
}

void MainWindow::slotMenuEditCopy()
{
    QApplication::clipboard()->setImage(widgetGLStl->pictureAtRest(), QClipboard::Clipboard);
}

// The scientific and slice dialogs belong to their own modes, so a switch to points, mesh or solid
// closes both.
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

// The mode changes even without a model, but the dialog opens only for a loaded one.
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

// Smoothing is calculated once per model state and then only switched on and off. A click ends in
// one of four ways: it is undone while a run is going, switches the result at once, is put off by
// the runner, or starts a run whose callback settles the check mark.
void MainWindow::slotMenuVisualizationSmoothing(const bool &_bChecked)
{
    FileStl *model = widgetGLStl->item()->fileStl();
    if (!model->isLoaded())
        return;
    // Qt has already flipped the check mark when the slot runs, so it is put back; the blocker
    // keeps that correction from sending signals.
    if (smoothing->isRunning()) {
        // The run in progress decides the action's state; Cancel is the way to stop it.
        const QSignalBlocker blocker(actionSmoothing);
        actionSmoothing->setChecked(true);
        return;
    }
    // Switching off never needs a calculation, and neither does switching on when the smoothed
    // data is there.
    if (model->isSmoothed() || !_bChecked) {
        widgetGLStl->item()->setSmoothing(_bChecked);
        return;
    }
    // When later() takes the call, this one stops here. The lambda asks for the check mark again
    // at that time instead of keeping the old value, so a user who has switched smoothing off
    // meanwhile does not start a run.
    if (runner->later([this] { slotMenuVisualizationSmoothing(actionSmoothing->isChecked()); },
                      false))
        return;
    smoothing->run(model, [this, model] {
        if (model->isSmoothed()) {
            widgetGLStl->item()->setSmoothing(true);
            return;
        }
        // The run ended without a smoothed model, so the action must not stay checked. An empty
        // error text means there is nothing to report.
        actionSmoothing->setChecked(false);
        // The progress dialog may have closed itself already; a failure must still be seen.
        if (!model->smoothError().isEmpty())
            showError(this, tr("Smoothing"), model->smoothError());
    });
}

void MainWindow::slotMenuVisualizationTexturing(const bool &_bChecked)
{
    widgetGLStl->item()->setTexturing(_bChecked);
}

// This slot and those for the table, mesh check, rotation and scaling do not look at isLoaded();
// the case without a model is left to the dialog manager.
void MainWindow::slotMenuVisualizationOptions()
{
    dialogManager->showDialogOptions();
}

void MainWindow::slotMenuToolsTable()
{
    dialogManager->showDialogTable();
}

void MainWindow::slotMenuToolsMeshCheck()
{
    dialogManager->showDialogMeshCheck();
}

void MainWindow::slotMenuToolsRotate()
{
    dialogManager->showDialogRotate();
}

void MainWindow::slotMenuToolsScale()
{
    dialogManager->showDialogScale();
}

// The keys 1 to 6 reach the six side views, 0 the isometric one and Home the fit, as set in the
// command list.
void MainWindow::slotMenuViewFront()
{
    widgetGLStl->setStandardView(QtWidgetGL::ViewFront);
}

void MainWindow::slotMenuViewBack()
{
    widgetGLStl->setStandardView(QtWidgetGL::ViewBack);
}

void MainWindow::slotMenuViewLeft()
{
    widgetGLStl->setStandardView(QtWidgetGL::ViewLeft);
}

void MainWindow::slotMenuViewRight()
{
    widgetGLStl->setStandardView(QtWidgetGL::ViewRight);
}

void MainWindow::slotMenuViewTop()
{
    widgetGLStl->setStandardView(QtWidgetGL::ViewTop);
}

void MainWindow::slotMenuViewBottom()
{
    widgetGLStl->setStandardView(QtWidgetGL::ViewBottom);
}

void MainWindow::slotMenuViewIsometric()
{
    widgetGLStl->setStandardView(QtWidgetGL::ViewIsometric);
}

void MainWindow::slotMenuViewFit()
{
    widgetGLStl->fitView();
}

void MainWindow::slotMenuViewUpZ()
{
    widgetGLStl->setUpAxis(QtWidgetGL::UpZ);
}

void MainWindow::slotMenuViewUpY()
{
    widgetGLStl->setUpAxis(QtWidgetGL::UpY);
}

void MainWindow::slotMenuViewOrthographic(const bool &_bChecked)
{
    widgetGLStl->setOrthographic(_bChecked);
}

void MainWindow::slotMenuViewStudioLight(const bool &_bChecked)
{
    widgetGLStl->setStudioLight(_bChecked);
}

// Switching on compares the file with the stamp kept from before. If A was seen, following was
// switched off and B was written, the stamps differ now, the quiet period starts, and B is
// reloaded once it has held still.
void MainWindow::slotMenuViewFollowFile(const bool &_bChecked)
{
    fileFollower->setEnabled(_bChecked);
}

// The result does not come back here: the view reports it through measurementChanged, which writes
// straight into the status bar's label.
void MainWindow::slotMenuToolsMeasure(const bool &_bChecked)
{
    widgetGLStl->setMeasuring(_bChecked);
}

void MainWindow::slotMenuHelpAbout()
{
    QtDialogAbout dialog(this);
    dialog.exec();
}

void MainWindow::slotMenuHelpControls()
{
    QtDialogControls dialog(this);
    dialog.exec();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A save that failed would lose the changes; the user was told and the window stays.
    event->setAccepted(fileCommands->askSaveFirst());
    // Work is stopped only when the window really closes; after a refused close it carries on
    // undisturbed.
    if (event->isAccepted())
        runner->requestStop();
}
