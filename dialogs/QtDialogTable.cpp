/*
 * Shows the loaded model's extent, header, triangles, volume and triangle count, and exports the
 * extent, header and triangles as text. refresh fills the widgets from the FileStl; a header edit
 * goes the other way, from the field into the model, followed by fileStlTitle. The exports share
 * writeReport, which passes the text in pieces to a sink: the clipboard copy gathers them in one
 * string, the file export writes them out as UTF-8. The slots ask loadedFileStl first and do
 * nothing while no model is loaded.
 */
#include "dialogs/QtDialogTable.h"

#include "dialogs/ErrorMessage.h"
#include "dialogs/FileNameDialog.h"
#include "dialogs/WaitCursor.h"
#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "model/SaveFile.h"
#include "view/QtWidgetGLStl.h"
#include "view/ScreenRoom.h"
#include "widgets/QtTableStl.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <new>

QtDialogTable::QtDialogTable(QtWidgetGLStl *view, QWidget *parent) : QtDialog(parent), view(view)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("File data"));

    auto *groupBoxGeometry = new QGroupBox(tr("Geometry"), groupBox);
    labelRange = new QLabel(groupBoxGeometry);
    labelMaximum = new QLabel(groupBoxGeometry);
    labelCenter = new QLabel(groupBoxGeometry);
    labelMinimum = new QLabel(groupBoxGeometry);
    labelUnit = new QLabel(groupBoxGeometry);
    auto *gridLayoutGeometry = new QGridLayout(groupBoxGeometry);
    gridLayoutGeometry->addWidget(labelRange, 0, 0);
    gridLayoutGeometry->addWidget(labelMaximum, 0, 1);
    gridLayoutGeometry->addWidget(labelCenter, 1, 0);
    gridLayoutGeometry->addWidget(labelMinimum, 1, 1);
    gridLayoutGeometry->addWidget(labelUnit, 2, 0);

    lineEditHeader = new QLineEdit(groupBox);
    lineEditHeader->setMaxLength(80);
    auto *labelHeader = new QLabel(tr("&Header:"), groupBox);
    labelHeader->setBuddy(lineEditHeader);
    auto *headerRow = new QHBoxLayout;
    headerRow->addWidget(labelHeader);
    headerRow->addWidget(lineEditHeader);
    // Return or leaving the field by Tab, click or shortcut applies an edit; Escape, closing
    // the dialog or switching windows leaves the header as it was.
    connect(lineEditHeader, &QLineEdit::returnPressed, this, &QtDialogTable::slotLineEditHeader);
    lineEditHeader->installEventFilter(this);

    tableStl = new QtTableStl(view, groupBox);

    auto *pushButtonCopy = new QPushButton(tr("Copy to clipboard"), groupBox);
    connect(pushButtonCopy, &QPushButton::clicked, this, &QtDialogTable::slotPushButtonCopy);
    dialogButtonBox->addButton(pushButtonCopy, QDialogButtonBox::ActionRole);
    auto *pushButtonSave = new QPushButton(tr("Save to text file..."), groupBox);
    connect(pushButtonSave, &QPushButton::clicked, this, &QtDialogTable::slotPushButtonSave);
    dialogButtonBox->addButton(pushButtonSave, QDialogButtonBox::ActionRole);

    labelVolume = new QLabel(groupBox);
    labelTriangles = new QLabel(groupBox);

    gridLayout->addWidget(groupBoxGeometry, 0, 0);
    gridLayout->addLayout(headerRow, 1, 0);
    gridLayout->addWidget(tableStl, 2, 0);
    gridLayout->addWidget(labelVolume, 3, 0, Qt::AlignLeft);
    gridLayout->addWidget(labelTriangles, 3, 0, Qt::AlignRight);

    // The fields are filled before the window is sized, because the size hint depends on what the
    // labels show.
    refresh();
    openWideEnough();
}

void QtDialogTable::openWideEnough()
{
    // The limit applies to width and height separately: a hint of 1500 x 700 with room for 1200 x
    // 900 gives 1200 x 700.
    resize(sizeHint().boundedTo(roomOnScreen(*this, size())));
}

QtDialogTable::~QtDialogTable()
{
    // Deleting hides the window, and the header field's focus loss must not reach a model
    // that may already be gone with the main window.
    lineEditHeader->removeEventFilter(this);
}

bool QtDialogTable::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEditHeader && event->type() == QEvent::FocusOut) {
        // The reason tells a move to another field from other focus losses. Switching windows, for
        // example, arrives as ActiveWindowFocusReason and falls to the default, which leaves the
        // model alone.
        switch (static_cast<QFocusEvent *>(event)->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::MouseFocusReason:
        case Qt::ShortcutFocusReason:
            slotLineEditHeader();
            break;
        default:
            break;
        }
    }
    // Applying the edit does not use up the event; the base class still decides whether the field
    // receives it.
    return QtDialog::eventFilter(watched, event);
}

QWidget *QtDialogTable::firstFocus() const
{
    return tableStl;
}

FileStl *QtDialogTable::loadedFileStl() const
{
    FileStl *fileStl = view->item()->fileStl();
    return fileStl->isLoaded() ? fileStl : nullptr;
}

void QtDialogTable::refresh()
{
    const FileStl *fileStl = loadedFileStl();
    if (!fileStl)
        return;
    labelRange->setText(vectorText(QStringLiteral("Range"), fileStl->range()));
    labelMaximum->setText(vectorText(QStringLiteral("Maximum"), fileStl->maximum()));
    labelCenter->setText(vectorText(QStringLiteral("Center"), fileStl->center()));
    labelMinimum->setText(vectorText(QStringLiteral("Minimum"), fileStl->minimum()));
    labelUnit->setText(QStringLiteral("Unit: %1").arg(fileStl->unit()));
    labelUnit->setVisible(!fileStl->unit().isEmpty());
    // Text typed but not yet applied is replaced here. setText does not emit returnPressed, so
    // filling the field does not count as an edit.
    lineEditHeader->setText(fileStl->header());
    tableStl->refresh();
    labelVolume->setText(QStringLiteral("Volume: %1").arg(double(fileStl->volume())));
    labelTriangles->setText(QStringLiteral("%1 triangles").arg(fileStl->triangleCount()));
}

QString QtDialogTable::vectorText(const QString &name, const QVector3D &vector)
{
    // Numbers get arg's default of six significant digits, so 1234.5678 reads 1234.57. The name is
    // put in first and so must not hold a marker such as %2, which the next arg would replace.
    return QStringLiteral("%1: %2 x %3 x %4")
        .arg(name)
        .arg(double(vector.x()))
        .arg(double(vector.y()))
        .arg(double(vector.z()));
}

QString QtDialogTable::reportText() const
{
    QString result;
    writeReport([&result](const QString &piece) {
        result += piece;
        return true;
    });
    return result;
}

// Does not check that a model is loaded; the two export slots do that before they call it.
bool QtDialogTable::writeReport(const std::function<bool(const QString &)> &sink) const
{
    const FileStl *fileStl = view->item()->fileStl();
    const QString head =
        vectorText(QStringLiteral("Range"), fileStl->range()) + QLatin1Char('\n') +
        vectorText(QStringLiteral("Center"), fileStl->center()) + QLatin1Char('\n') +
        vectorText(QStringLiteral("Maximum"), fileStl->maximum()) + QLatin1Char('\n') +
        vectorText(QStringLiteral("Minimum"), fileStl->minimum()) + QStringLiteral("\n\n") +
        fileStl->header() + QStringLiteral("\n\n");
    // If the sink refuses the head, the table is not started, and the caller gets false just as
    // when the table is cut short.
    return sink(head) && tableStl->writeText(sink);
}

// The sum is done in 64 bits: ten million lines already make 2,400,000,000 bytes, more than a
// 32-bit int can hold.
qint64 QtDialogTable::textBytes(qint64 lines)
{
    // A line holds four points of three numbers, about 120 characters of two bytes each.
    return lines * 240;
}

void QtDialogTable::slotLineEditHeader()
{
    FileStl *fileStl = loadedFileStl();
    // Passing through the field is no edit and must not mark the file modified.
    if (!fileStl || lineEditHeader->text() == fileStl->header())
        return;
    fileStl->setHeader(lineEditHeader->text());
    emit fileStlTitle();
}

void QtDialogTable::slotPushButtonCopy()
{
    if (!loadedFileStl())
        return;
    // A string cannot grow past about a billion characters, and a clipboard that large is of
    // no use; the text of a model of several million triangles goes to a file instead.
    const int maximumLength = 1 << 29;
    QString text;
    bool fits = false;
    bool enoughMemory = true;
    {
        // The block around this ends before a message is shown, so the usual cursor is back when
        // the user has to answer.
        const WaitCursor waitCursor;
        try {
            fits = writeReport([&text](const QString &piece) {
                // Subtracting keeps the test from overflowing. The limit is 536,870,912
                // characters, so with 500,000,000 gathered a piece longer than 36,870,912 is
                // refused before it is appended.
                if (piece.size() > maximumLength - text.size())
                    return false;
                text += piece;
                return true;
            });
            // A text that was cut short leaves the clipboard as it was.
            if (fits)
                QApplication::clipboard()->setText(text, QClipboard::Clipboard);
        } catch (const std::bad_alloc &) {
            enoughMemory = false;
        }
    }
    // Tested before fits, because an allocation that throws inside writeReport leaves fits false
    // too, and the user would then be told about the size limit instead.
    if (!enoughMemory) {
        // Gives back the part gathered so far before the message needs memory of its own.
        text = QString();
        showError(this, tr("Copy to clipboard"),
                  FileStl::notEnoughMemory(tr("copy the model data"),
                                           textBytes(view->item()->fileStl()->triangleCount())));
    } else if (!fits)
        showError(this, tr("Copy to clipboard"),
                  tr("The model data is too large for the clipboard. Save it to a "
                     "text file instead."));
}

void QtDialogTable::slotPushButtonSave()
{
    if (!loadedFileStl())
        return;
    const QString fileName =
        askFileName(
            this,
            {QFileDialog::AcceptSave, tr("Save text file"), {tr("Text file (*.txt)")}, {}, {}})
            .fileName;
    if (fileName.isEmpty())
        return;

    QString error;
    bool written = false;
    {
        const WaitCursor waitCursor;
        // A failed allocation unwinds past the save, whose temporary file then goes away.
        try {
            written = saveFile(
                fileName,
                [this](QIODevice &device, QString *) {
                    // Converting and writing piece by piece avoids holding the whole text in
                    // memory. A failed write returns false, which ends writeReport and, through
                    // it, the save.
                    return writeReport([&device](const QString &piece) {
                        const QByteArray bytes = piece.toUtf8();
                        return writeAll(device, bytes.constData(), bytes.size());
                    });
                },
                &error);
        } catch (const std::bad_alloc &) {
            // The amount named is that of one piece, whereas the clipboard copy, which gathers
            // everything, names that of all triangles. written is still false here, so the message
            // below is shown.
            error = FileStl::notEnoughMemory(tr("write the text"),
                                             textBytes(QtTableStl::linesPerPiece));
        }
    }
    if (!written)
        showFileError(this, tr("Save text file"), tr("Cannot save %1:\n%2"), fileName, error);
}
