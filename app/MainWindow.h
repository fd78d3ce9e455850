/*
 * Declares the main window, which owns the view, the dialog manager, the file menu manager and the
 * runner, and offers its menu commands as slots. The command list binds actions to these slots,
 * and the slots pass the work on to the owned objects. Other code reaches the model through view()
 * and long work through modelRunner(). The handlers for materials and textures are defined in a
 * source file of their own. The order of the data members is part of the design, because it
 * decides the order of destruction.
 */
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <vector>

struct Command;
class FileCommands;
class FileFollower;
// An enum class has int as its underlying type unless told otherwise, so this short declaration is
// enough to pass it by value, and the tables' headers need not be included here.
enum class Material;
enum class Texture;
class QAction;
class QLabel;
class QPrinter;
class QtDialogManager;
class QtFileMenuManager;
class ModelRunner;
class QtWidgetGLStl;
class SmoothingRun;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    // Defined in the source file because the unique_ptr members need complete types to delete
    // their objects, and here those types are only declared.
    ~MainWindow() override;

    // Settings that must be in place before the application object exists.
    static void prepareApplication();

    // How long a load runs before its progress dialog opens, in milliseconds.
    void setLoadProgressDelay(int milliseconds);

    // The one runner of long work on the model.
    ModelRunner *modelRunner() const { return runner.get(); }

    // The OpenGL view, through which the item and the model are reached.
    QtWidgetGLStl *view() const { return widgetGLStl.get(); }

public slots:
    void slotMenuFileOpen();
    void slotMenuFileSave();
    void slotMenuFileSaveAs();
    void slotMenuFilePrint();
    void slotMenuFilePrintPreview();
    // Draws on a printer that is already set up; both the print command and the preview end here.
    void slotMenuFilePrintPreviewPrint(QPrinter *_pPrinter);
    void slotMenuFileExit();
    void slotMenuFileReload();

    void slotMenuEditCopy();

    void slotMenuVisualizationPoint();
    void slotMenuVisualizationMesh();
    void slotMenuVisualizationSolid();
    void slotMenuVisualizationSlice();
    void slotMenuVisualizationScientific();
    // Slots with a bool serve actions that are switched on and off and receive the new check
    // state.
    void slotMenuVisualizationBlending(const bool &_bChecked);
    void slotMenuVisualizationLighting(const bool &_bChecked);
    void slotMenuVisualizationSmoothing(const bool &_bChecked);
    void slotMenuVisualizationTexturing(const bool &_bChecked);
    void slotMenuVisualizationOptions();

    // These take no argument, so that they fit one table of member pointers. Their order here is
    // alphabetical and has no meaning; the table in addMaterialAndTextureRows() sets which
    // material belongs to which slot.
    void slotMenuVisualizationMaterialBrass();
    void slotMenuVisualizationMaterialBronze();
    void slotMenuVisualizationMaterialChrome();
    void slotMenuVisualizationMaterialCopper();
    void slotMenuVisualizationMaterialEmerald();
    void slotMenuVisualizationMaterialGold();
    void slotMenuVisualizationMaterialJade();
    void slotMenuVisualizationMaterialObsidian();
    void slotMenuVisualizationMaterialPerl();
    void slotMenuVisualizationMaterialPlastic();
    void slotMenuVisualizationMaterialRubi();
    void slotMenuVisualizationMaterialSapphire();
    void slotMenuVisualizationMaterialSilver();
    void slotMenuVisualizationMaterialTin();
    void slotMenuVisualizationMaterialTurquoise();
    void slotMenuVisualizationMaterialCustomize();

    void slotMenuVisualizationTextureBone();
    void slotMenuVisualizationTextureClay();
    void slotMenuVisualizationTextureLawn();
    void slotMenuVisualizationTextureMarble();
    void slotMenuVisualizationTextureMetallic();
    void slotMenuVisualizationTexturePlaster();
    void slotMenuVisualizationTextureSand();
    void slotMenuVisualizationTextureSoil();
    void slotMenuVisualizationTextureStone();
    void slotMenuVisualizationTextureWater();
    void slotMenuVisualizationTextureWood();
    void slotMenuVisualizationTextureCustomize();

    void slotMenuToolsTable();
    void slotMenuToolsMeshCheck();
    void slotMenuToolsRotate();
    void slotMenuToolsScale();
    void slotMenuToolsMeasure(const bool &_bChecked);

    void slotMenuViewFront();
    void slotMenuViewBack();
    void slotMenuViewLeft();
    void slotMenuViewRight();
    void slotMenuViewTop();
    void slotMenuViewBottom();
    void slotMenuViewIsometric();
    void slotMenuViewFit();
    void slotMenuViewUpZ();
    void slotMenuViewUpY();
    void slotMenuViewOrthographic(const bool &_bChecked);
    void slotMenuViewStudioLight(const bool &_bChecked);
    void slotMenuViewFollowFile(const bool &_bChecked);

    void slotMenuHelpAbout();
    void slotMenuHelpControls();

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The rows of the Material and Texture menus, built from the item's tables.
    void addMaterialAndTextureRows(std::vector<Command> &commands, QAction **startMaterialAction,
                                   QAction **startTexture);
    // Sets the item's material and brings the customize dialog up to date; the constructor uses it
    // for the start material too.
    void setMaterialPreset(Material material);
    void setTexture(Texture texture);
    // The model's triangle count and size, in the status bar's corner.
    void showModelSummary();

    // Members are destroyed from the bottom up, so the dialog manager is the last of these objects
    // to go.
    std::unique_ptr<QtDialogManager> dialogManager;
    std::unique_ptr<QtFileMenuManager> fileMenuManager;
    std::unique_ptr<QtWidgetGLStl> widgetGLStl;
    // A raw pointer that the destructor deletes by hand, before the runner and the view.
    FileCommands *fileCommands = nullptr;
    FileFollower *fileFollower = nullptr;
    // Null until buildCommands() has made the action. The opening of a model and the end of a
    // smoothing run both reset its check mark.
    QAction *actionSmoothing = nullptr;
    SmoothingRun *smoothing = nullptr;
    QLabel *modelSummary = nullptr;
    // Last, so that it goes first: its thread may be reading the model the view owns.
    std::unique_ptr<ModelRunner> runner;
};
