/*
 * Presents the result of a mesh check as a table of figures, a one-line verdict and a switch for
 * the marks in the view. The check itself runs elsewhere: its caller announces it with
 * showChecking and delivers the result to showCheck, which fills the labels and passes the
 * problems on to the view's overlay. The Row enum ties the parts together, as it numbers the grid
 * rows, the captions and the value labels alike. Until a first result arrives, the figures are
 * dashes.
 */
#include "dialogs/QtDialogMeshCheck.h"

#include "model/FileStl.h"
#include "model/MeshCheck.h"
#include "view/QtWidgetGLStl.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>

namespace {

// The order is shared by texts, labelValues and, up to RowArea, the counts in showFigures. A new
// row has to go into each of them at the same place; RowCount stays last because it sizes the
// caption array and places the verdict.
enum Row
{
    RowFacets,
    RowShells,
    RowEdges,
    RowOpen,
    RowNonManifold,
    RowFlipped,
    RowInconsistent,
    RowDegenerate,
    RowDuplicate,
    RowNonFinite,
    RowArea,
    RowVolume,
    RowCount
};

QString counted(qint64 n, const QString &one, const QString &many)
{
    // Only 1 takes the singular: 1 gives "1 open edge", 3 gives "3 open edges".
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? one : many);
}

// A small square of the colour that marks a kind of problem in the view.
QLabel *swatch(const QColor &color, QWidget *parent)
{
    // Two thirds of the text height in whole pixels, so a font 18 pixels high gives a square of
    // 12.
    const int side = parent->fontMetrics().height() * 2 / 3;
    QPixmap pixmap(side, side);
    pixmap.fill(color);
    auto *label = new QLabel(parent);
    label->setPixmap(pixmap);
    return label;
}

} // namespace

QtDialogMeshCheck::QtDialogMeshCheck(QtWidgetGLStl *view, QWidget *parent)
    : QtDialog(parent), view(view)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Mesh check"));

    const QString texts[RowCount] = {tr("Facets:"),
                                     tr("Separate shells:"),
                                     tr("Edges:"),
                                     tr("Open edges:"),
                                     tr("Non-manifold edges:"),
                                     tr("Flipped facets:"),
                                     tr("Edges between opposed facets:"),
                                     tr("Degenerate facets:"),
                                     tr("Duplicate facets:"),
                                     tr("Facets with invalid coordinates:"),
                                     tr("Surface area:"),
                                     tr("Volume:")};
    for (int row = 0; row < RowCount; ++row) {
        gridLayout->addWidget(new QLabel(texts[row], groupBox), row, 1);
        auto *value = new QLabel(groupBox);
        // Drops the colon, so the label under "Facets:" is named "Facets". The name comes from the
        // translated caption and therefore changes with the language.
        value->setObjectName(texts[row].chopped(1));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        gridLayout->addWidget(value, row, 2);
        labelValues << value;
    }
    // Column 0 is filled for just these three rows, the kinds that have a colour in the overlay.
    gridLayout->addWidget(swatch(QvProblemOverlay::openEdgeColor(), groupBox), RowOpen, 0);
    gridLayout->addWidget(swatch(QvProblemOverlay::nonManifoldEdgeColor(), groupBox),
                          RowNonManifold, 0);
    gridLayout->addWidget(swatch(QvProblemOverlay::flippedFacetColor(), groupBox), RowFlipped, 0);

    labelVerdict = new QLabel(groupBox);
    labelVerdict->setObjectName(QStringLiteral("verdict"));
    QFont bold = labelVerdict->font();
    bold.setBold(true);
    labelVerdict->setFont(bold);
    // RowCount is the first row after the figures, 12; the check box follows in 13. Both span the
    // swatch, caption and value columns.
    gridLayout->addWidget(labelVerdict, RowCount, 0, 1, 3);

    checkBoxProblems = new QCheckBox(tr("Show problems"), groupBox);
    connect(checkBoxProblems, &QCheckBox::toggled, this, &QtDialogMeshCheck::slotCheckBoxProblems);
    gridLayout->addWidget(checkBoxProblems, RowCount + 1, 0, 1, 3);

    gridLayout->setColumnStretch(1, 1);
    // The verdict's length varies; the window follows it and the user need not.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    showFigures(nullptr, 0);
}

QtDialogMeshCheck::~QtDialogMeshCheck()
{
    // The QPointer is null if the view was destroyed first, as can happen when the program ends;
    // there is then no overlay to clean up.
    if (view) {
        view->problemOverlay()->setShown(false);
        view->problemOverlay()->clear();
    }
}

void QtDialogMeshCheck::showChecking()
{
    // Only the verdict changes; the figures of the previous check stay visible until showCheck
    // replaces them.
    labelVerdict->setText(tr("Checking..."));
}

void QtDialogMeshCheck::showCheck(bool done, const MeshCheck &check, MeshProblems &&problems,
                                  const QString &error)
{
    const FileStl *model = view->fileStl();
    if (!done) {
        showFigures(nullptr, 0);
        // The order of the tests matters: a missing model is reported ahead of an error text, and
        // cancellation is what remains when neither applies.
        labelVerdict->setText(!model->isLoaded() ? tr("No model loaded.")
                              : !error.isEmpty() ? error
                                                 : tr("The check was cancelled."));
        view->problemOverlay()->clear();
        return;
    }
    // The problems are read here and for the verdict, and moved into the overlay last; after that
    // move their count could no longer be relied on.
    showFigures(&check, problems.flippedFacetCount());
    // The volume comes from the model, not from the check, which is why showFigures leaves this
    // label alone when it is given a check.
    labelValues[RowVolume]->setText(QString::number(double(model->volume())));
    labelVerdict->setText(verdict(check, problems.flippedFacetCount()));
    view->problemOverlay()->setProblems(std::move(problems));
}

void QtDialogMeshCheck::showFigures(const MeshCheck *check, qint64 flippedFacets)
{
    if (!check) {
        for (QLabel *label : labelValues)
            label->setText(QStringLiteral("-"));
        return;
    }
    // Ten counts for rows 0 to 9 in enum order. RowArea is 10, so the loop below ends exactly at
    // the end of the array, and the area, not being a count, is set separately.
    const qint64 counts[] = {check->facets,
                             check->shells,
                             check->edges,
                             check->openEdges,
                             check->nonManifoldEdges,
                             flippedFacets,
                             check->inconsistentEdges,
                             check->degenerateFacets,
                             check->duplicateFacets,
                             check->nonFiniteFacets};
    for (int row = 0; row < RowArea; ++row)
        labelValues[row]->setText(QString::number(counts[row]));
    labelValues[RowArea]->setText(QString::number(check->area));
}

QString QtDialogMeshCheck::verdict(const MeshCheck &check, qint64 flippedFacets)
{
    // The first matching case wins, so each later test can rely on the earlier ones having failed:
    // orientation is judged only for a closed mesh, and invalid coordinates only for one that is
    // also consistent.
    if (check.facets == 0)
        return tr("The model has no facets.");
    // With 6 facets, 5 degenerate and 1 with invalid coordinates, nothing measurable is left.
    if (check.degenerateFacets + check.nonFiniteFacets == check.facets)
        return tr("No facet has three distinct corners: there is no surface to measure.");
    if (!check.closed) {
        // Lists only the kinds that occur: 3 open edges and 1 non-manifold edge give "3 open
        // edges, 1 non-manifold edge" inside the brackets.
        QStringList what;
        if (check.openEdges > 0)
            what << counted(check.openEdges, tr("open edge"), tr("open edges"));
        if (check.nonManifoldEdges > 0)
            what << counted(check.nonManifoldEdges, tr("non-manifold edge"),
                            tr("non-manifold edges"));
        return tr("Not closed (%1): the volume is not meaningful").arg(what.join(tr(", ")));
    }
    if (check.inconsistentEdges > 0) {
        // Opposed neighbours without a single flipped facet mean there is no count to name, so the
        // text speaks of the orientation as a whole.
        const QString what = flippedFacets > 0
                                 ? counted(flippedFacets, tr("flipped facet"), tr("flipped facets"))
                                 : tr("no consistent orientation");
        return tr("Closed but not consistent (%1): the volume is not meaningful").arg(what);
    }
    if (check.nonFiniteFacets > 0)
        return tr("Closed and consistent, but %1: the volume is not meaningful")
            .arg(counted(check.nonFiniteFacets, tr("facet has invalid coordinates"),
                         tr("facets have invalid coordinates")));
    return tr("Closed and consistent: the volume is meaningful");
}

void QtDialogMeshCheck::slotCheckBoxProblems(const bool &_bChecked)
{
    // Switches visibility only. showCheck fills the overlay whether or not the box is ticked, so
    // ticking it later needs no new check.
    view->problemOverlay()->setShown(_bChecked);
}
