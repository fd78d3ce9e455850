/*
 * Edits the material of the view's item while the user watches. Four colour editors and a
 * shininess editor each have a slot that writes the new value straight into the item, so there is
 * nothing left to apply when the dialog closes. In the other direction, refresh copies the item's
 * values into the editors, at the start and after a file has been loaded. The item holds the only
 * lasting copy of the record; files are read into it and written from it.
 */
#include "dialogs/QtDialogMaterialCustomize.h"

#include "dialogs/ErrorMessage.h"
#include "dialogs/FileNameDialog.h"
#include "dialogs/WaitCursor.h"
#include "item/QvItemGLStl.h"
#include "view/QtWidgetGLStl.h"
#include "widgets/QtMaterialRGBAGL.h"
#include "widgets/QtMaterialShininessGL.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>

namespace {

// Asks for one material file; empty when cancelled.
QString askMaterialFile(QWidget *parent, QFileDialog::AcceptMode mode, const QString &title)
{
    QStringList filters{QObject::tr("Material file (*.mat)")};
    // A file of another name can be opened; a save keeps to the one kind it writes.
    if (mode == QFileDialog::AcceptOpen)
        filters << QObject::tr("All files (*)");
    return askFileName(parent, {mode, title, filters, {}, {}}).fileName;
}

} // namespace

QtDialogMaterialCustomize::QtDialogMaterialCustomize(QtWidgetGLStl *view, QWidget *parent)
    : QtDialog(parent), view(view)
{
    // Closing destroys the dialog, so it has to be created with new, and a pointer kept elsewhere
    // dangles after the close unless it is guarded.
    setAttribute(Qt::WA_DeleteOnClose);

    materialRGBAGL1 = new QtMaterialRGBAGL(this);
    materialRGBAGL1->setTitle(tr("Ambient:"));
    materialRGBAGL2 = new QtMaterialRGBAGL(this);
    materialRGBAGL2->setTitle(tr("Diffuse:"));
    materialRGBAGL3 = new QtMaterialRGBAGL(this);
    materialRGBAGL3->setTitle(tr("Specular:"));
    materialRGBAGL4 = new QtMaterialRGBAGL(this);
    materialRGBAGL4->setTitle(tr("Emission:"));
    materialShininess = new QtMaterialShininessGL(this);

    auto *pushButtonOpen = new QPushButton(tr("Open material..."), groupBox);
    connect(pushButtonOpen, &QPushButton::clicked, this,
            &QtDialogMaterialCustomize::slotPushButtonOpen);
    // The box takes over the button as its child. ActionRole makes a click neither accept nor
    // reject, so the dialog stays open while files are handled.
    dialogButtonBox->addButton(pushButtonOpen, QDialogButtonBox::ActionRole);
    auto *pushButtonSave = new QPushButton(tr("Save material..."), groupBox);
    connect(pushButtonSave, &QPushButton::clicked, this,
            &QtDialogMaterialCustomize::slotPushButtonSave);
    dialogButtonBox->addButton(pushButtonSave, QDialogButtonBox::ActionRole);

    gridLayout->addWidget(materialRGBAGL1, 0, 0);
    gridLayout->addWidget(materialRGBAGL2, 1, 0);
    gridLayout->addWidget(materialRGBAGL3, 2, 0);
    gridLayout->addWidget(materialRGBAGL4, 3, 0);
    gridLayout->addWidget(materialShininess, 4, 0);

    // Runs before the connections below, so filling the editors for the first time cannot reach
    // the slots and write back to the item, whatever the editors emit.
    refresh();

    connect(materialRGBAGL1, &QtMaterialRGBAGL::materialChange, this,
            &QtDialogMaterialCustomize::slotMaterialRGBAGL1);
    connect(materialRGBAGL2, &QtMaterialRGBAGL::materialChange, this,
            &QtDialogMaterialCustomize::slotMaterialRGBAGL2);
    connect(materialRGBAGL3, &QtMaterialRGBAGL::materialChange, this,
            &QtDialogMaterialCustomize::slotMaterialRGBAGL3);
    connect(materialRGBAGL4, &QtMaterialRGBAGL::materialChange, this,
            &QtDialogMaterialCustomize::slotMaterialRGBAGL4);
    connect(materialShininess, &QtMaterialShininessGL::materialChanged, this,
            &QtDialogMaterialCustomize::slotMaterialShininess);
}

void QtDialogMaterialCustomize::refresh()
{
    setWindowTitle(tr("Customize material"));
    const QvItemGLStl *item = view->item();
    materialRGBAGL1->setValue(item->ambient());
    materialRGBAGL2->setValue(item->diffuse());
    materialRGBAGL3->setValue(item->specular());
    materialRGBAGL4->setValue(item->emission());
    materialShininess->setValue(item->shininess());
    // The window was pinned by an earlier call or not yet at all, so the size is settled again
    // after the editors have their values.
    fixSize();
}

void QtDialogMaterialCustomize::slotMaterialRGBAGL1()
{
    // The four components go to the setter in the editor's order, x to w. The three slots below do
    // the same for their own part of the record, so each editor must stay paired with its setter.
    const QVector4D c = materialRGBAGL1->value();
    view->item()->setAmbient(c.x(), c.y(), c.z(), c.w());
}

void QtDialogMaterialCustomize::slotMaterialRGBAGL2()
{
    const QVector4D c = materialRGBAGL2->value();
    view->item()->setDiffuse(c.x(), c.y(), c.z(), c.w());
}

void QtDialogMaterialCustomize::slotMaterialRGBAGL3()
{
    const QVector4D c = materialRGBAGL3->value();
    view->item()->setSpecular(c.x(), c.y(), c.z(), c.w());
}

void QtDialogMaterialCustomize::slotMaterialRGBAGL4()
{
    const QVector4D c = materialRGBAGL4->value();
    view->item()->setEmission(c.x(), c.y(), c.z(), c.w());
}

void QtDialogMaterialCustomize::slotMaterialShininess()
{
    view->item()->setShininess(materialShininess->value());
}

void QtDialogMaterialCustomize::slotPushButtonOpen()
{
    const QString fileName =
        askMaterialFile(this, QFileDialog::AcceptOpen, tr("Open material file"));
    // An empty name means the file dialog was cancelled; the item and the editors stay as they
    // are.
    if (fileName.isEmpty())
        return;
    QString error;
    // Declared outside the block because it is tested after it. The block ends waitCursor's life
    // before the error message opens, so the message does not appear while that object still
    // exists.
    bool loaded = false;
    {
        const WaitCursor waitCursor;
        loaded = view->item()->loadMaterial(fileName, &error);
        if (loaded) {
            // The custom index is what makes the loaded record the one drawn.
            view->item()->setMaterial(0);
            // Comes after the load and the switch of index, so the editors show the record now
            // drawn. When loading fails, both steps are skipped and the editors keep their values.
            refresh();
        }
    }
    if (!loaded)
        showFileError(this, tr("Open material file"), tr("Cannot open %1:\n%2"), fileName, error);
}

void QtDialogMaterialCustomize::slotPushButtonSave()
{
    const QString fileName =
        askMaterialFile(this, QFileDialog::AcceptSave, tr("Save material file"));
    if (fileName.isEmpty())
        return;
    QString error;
    bool saved = false;
    {
        const WaitCursor waitCursor;
        // Nothing has to be collected from the editors first, since their slots have already
        // written each change to the item.
        saved = view->item()->saveMaterial(fileName, &error);
    }
    if (!saved)
        showFileError(this, tr("Save material file"), tr("Cannot save %1:\n%2"), fileName, error);
}
