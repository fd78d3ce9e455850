#pragma once

#include "dialogs/QtDialog.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class QtWidgetGLStl;
struct MeshCheck;
struct MeshProblems;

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

    // A check of the shown model has begun; its figures follow through showCheck.
    void showChecking();
    // What a check of the shown model found; done is false when it was stopped, when no
    // model is loaded, or when it failed with error.
    void showCheck(bool done, const MeshCheck &check, MeshProblems &&problems,
                   const QString &error);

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
};
