#pragma once

#include "dialogs/QtDialog.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class Progress;
class QtWidgetGLStl;
struct MeshCheck;

// "Mesh check": what is wrong with the loaded mesh, in plain words with a one-line verdict,
// and a switch that marks the problems over the model in the view.
class QtDialogMeshCheck : public QtDialog
{
    Q_OBJECT

public:
    // From this many facets on, a check is worth a progress dialog.
    static const int progressFacets = 500000;

    QtDialogMeshCheck(QtWidgetGLStl *view, QWidget *parent = nullptr);
    // The marks go with the dialog.
    ~QtDialogMeshCheck() override;

    // Checks the model again and shows what it found. progress, which may be null, shows how
    // far the check has got and may cancel it. A call while a check runs (which serves the
    // user interface through progress) makes it check once more when done.
    void refresh(Progress *progress = nullptr);
    bool isChecking() const { return checking; }

    // The verdict on a check's figures, given how many facets are flipped.
    static QString verdict(const MeshCheck &check, qint64 flippedFacets);

private slots:
    void slotCheckBoxProblems(const bool &_bChecked);

private:
    void showFigures(const MeshCheck *check, qint64 flippedFacets);

    // The view outlives every dialog while the program runs, but not at its end.
    QPointer<QtWidgetGLStl> view;
    QList<QLabel *> labelValues;
    QLabel *labelVerdict;
    QCheckBox *checkBoxProblems;
    bool checking = false;
    bool checkAgain = false;
};
