/*
 * Lists the mouse and key inputs as a two-column table with two notes beneath it. The constructor
 * walks the rows that the static rows() returns, puts one on each grid line, and fixes the window
 * size once everything is in. The texts only describe the inputs: nothing here binds a key, so a
 * binding changed elsewhere needs its row changed too.
 */
#include "dialogs/QtDialogControls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>

namespace {

QString keys(QKeySequence::StandardKey key)
{
    // Resolves the platform's primary binding and spells it the native way, so Open reads Ctrl+O
    // on Windows and uses the Command symbol on macOS. A platform without a binding for the key
    // yields an empty string.
    return QKeySequence(key).toString(QKeySequence::NativeText);
}

} // namespace

QtDialogControls::QtDialogControls(QWidget *parent) : QtDialog(parent)
{
    setWindowTitle(tr("Controls"));
    int line = 0;
    for (const Row &row : rows()) {
        auto *input = new QLabel(row.input, groupBox);
        QFont bold = input->font();
        bold.setBold(true);
        input->setFont(bold);
        gridLayout->addWidget(input, line, 0);
        gridLayout->addWidget(new QLabel(row.effect, groupBox), line, 1);
        ++line;
    }
    // After the loop, line is the first free grid row: 20 rows occupy 0 to 19, this note takes 20
    // and the next one 21.
    auto *upAxis = new QLabel(upAxisNote(), groupBox);
    // Without wrapping, the long sentence would ask for its full width on one line and stretch the
    // dialog.
    upAxis->setWordWrap(true);
    gridLayout->addWidget(upAxis, line++, 0, 1, 2);
    auto *note = new QLabel(tr("A large model is drawn simplified while it turns, moves or "
                               "comes closer, and in full once it holds still."),
                            groupBox);
    note->setWordWrap(true);
    gridLayout->addWidget(note, line, 0, 1, 2);
    // Scales the gap between the columns with the style's spacing: a vertical spacing of 6 gives
    // 24.
    gridLayout->setHorizontalSpacing(2 * gridLayout->verticalSpacing() + 12);
    fixSize();
}

QString QtDialogControls::upAxisNote()
{
    return tr("Front looks along +Y with Z up. With View > Up axis > Y up, for files made with Y "
              "up, it looks along -Z with Y up, and every view turns with it; the model "
              "stays as it is.");
}

QVector<QtDialogControls::Row> QtDialogControls::rows()
{
    return {
        {tr("Left drag"), tr("Turn the model")},
        {tr("Right drag"), tr("Move the model across the view")},
        {tr("Wheel"), tr("Come closer or move away")},
        {tr("Double click"), tr("Look from the start direction again, without moving across")},
        {tr("Drop a mesh file"), tr("Open it")},
        {keys(QKeySequence::Open), tr("Open a file")},
        {QStringLiteral("F5"), tr("Read the current file again")},
        {keys(QKeySequence::Print), tr("Print the view")},
        {keys(QKeySequence::Copy), tr("Copy the view as a picture")},
        {keys(QKeySequence::Quit), tr("Exit")},
        {QStringLiteral("1"), tr("Front view")},
        {QStringLiteral("2"), tr("Back view")},
        {QStringLiteral("3"), tr("Left view")},
        {QStringLiteral("4"), tr("Right view")},
        {QStringLiteral("5"), tr("Top view")},
        {QStringLiteral("6"), tr("Bottom view")},
        {QStringLiteral("0"), tr("Isometric view")},
        {QStringLiteral("Home"), tr("Fit the whole model into the view")},
        {tr("Shift+click"), tr("Pick a point on the model to measure a distance")},
        {QStringLiteral("Esc"), tr("Clear the measurement")},
    };
}
