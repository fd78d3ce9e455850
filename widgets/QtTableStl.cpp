#include "widgets/QtTableStl.h"

#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

// Rows without cells: the table asks only for the counts and the header titles.
class TableModelStl : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Every row may hold new values, so all of them are announced as changed; that is one
    // repaint of the visible rows, however many rows there are.
    void setRowCount(int count)
    {
        if (count != rows) {
            beginResetModel();
            rows = count;
            endResetModel();
        } else if (rows > 0) {
            emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
        }
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : rows;
    }

    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : 4;
    }

    QVariant data(const QModelIndex &, int) const override { return QVariant(); }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            static const char *const titles[4] = {"Normal", "Vertex 1", "Vertex 2", "Vertex 3"};
            if (section >= 0 && section < 4)
                return QString::fromLatin1(titles[section]);
        }
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    int rows = 0;
};

namespace {

// Rows measured for the column widths; spread evenly over a larger model, they stand for the
// rest, whose numbers have the same few forms.
const int sampleRows = 2000;

QVector3D tablePoint(const TriangleStl &triangle, int column)
{
    return column == 0 ? triangle.normal() : triangle.vertex(column);
}

// "(x, y, z)" appended in place: the export formats millions of points, and building each
// through placeholder substitution costs several temporary strings per number.
void appendPoint(QString &text, const QVector3D &point)
{
    text += QLatin1Char('(');
    text += QString::number(double(point.x()), 'g', 6);
    text += QLatin1String(", ");
    text += QString::number(double(point.y()), 'g', 6);
    text += QLatin1String(", ");
    text += QString::number(double(point.z()), 'g', 6);
    text += QLatin1Char(')');
}

} // namespace

QtTableStl::QtTableStl(QtWidgetGLStl *view, QWidget *parent) : QTableView(parent), view(view)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    horizontalHeader()->setSectionsClickable(false);
    verticalHeader()->setSectionsClickable(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    itemModel = new TableModelStl(this);
    setModel(itemModel);
    measureContent();
}

const FileStl *QtTableStl::loadedFileStl() const
{
    const FileStl *fileStl = view->item()->fileStl();
    return fileStl->isLoaded() ? fileStl : nullptr;
}

void QtTableStl::refresh()
{
    if (const FileStl *fileStl = loadedFileStl()) {
        itemModel->setRowCount(fileStl->triangleCount());
        measureContent();
        updateGeometry();
        fitColumns();
    }
}

void QtTableStl::measureContent()
{
    for (int c = 0; c < int(contentWidths.size()); ++c)
        contentWidths[size_t(c)] = horizontalHeader()->sectionSizeHint(c);
    const FileStl *fileStl = loadedFileStl();
    if (!fileStl)
        return;
    const QFontMetrics metrics(viewport()->font());
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    const int rows = std::min(itemModel->rowCount(), fileStl->triangleCount());
    const int samples = std::min(rows, sampleRows);
    for (int k = 0; k < samples; ++k) {
        const TriangleStl &triangle = fileStl->triangles()[size_t(qint64(k) * rows / samples)];
        for (int c = 0; c < int(contentWidths.size()); ++c) {
            const int width =
                metrics.horizontalAdvance(pointText(tablePoint(triangle, c))) + margin;
            contentWidths[size_t(c)] = std::max(contentWidths[size_t(c)], width);
        }
    }
}

void QtTableStl::fitColumns()
{
    const int w = viewport()->width();
    const int n = itemModel->columnCount();
    if (n <= 0)
        return;
    // Integer shares that add up to exactly total.
    const auto share = [n](int total, int c) { return (c + 1) * total / n - c * total / n; };
    int needed = 0;
    bool evenFits = true;
    for (int c = 0; c < n; ++c) {
        needed += contentWidths[size_t(c)];
        evenFits = evenFits && share(w, c) >= contentWidths[size_t(c)];
    }
    // Even shares of the viewport while every text fits in its share; otherwise each column
    // gets its text's width and the room left over is shared, or the table scrolls sideways.
    for (int c = 0; c < n; ++c) {
        const int content = contentWidths[size_t(c)];
        if (evenFits)
            setColumnWidth(c, share(w, c));
        else
            setColumnWidth(c, content + (needed < w ? share(w - needed, c) : 0));
    }
}

QString QtTableStl::pointText(const QVector3D &point)
{
    QString text;
    appendPoint(text, point);
    return text;
}

QString QtTableStl::text() const
{
    QString result;
    writeText([&result](const QString &piece) {
        result += piece;
        return true;
    });
    return result;
}

bool QtTableStl::writeText(const std::function<bool(const QString &)> &sink) const
{
    const FileStl *fileStl = loadedFileStl();
    if (!fileStl)
        return true;
    if (!sink(QStringLiteral("Normal\tVertex 1\tVertex 2\tVertex 3\n")))
        return false;
    const std::vector<TriangleStl> &triangles = fileStl->triangles();
    QString piece;
    for (size_t first = 0; first < triangles.size(); first += linesPerPiece) {
        const size_t last = std::min(triangles.size(), first + linesPerPiece);
        piece.clear();
        for (size_t r = first; r < last; ++r) {
            appendPoint(piece, triangles[r].normal());
            for (int k = 1; k <= 3; ++k) {
                piece += QLatin1Char('\t');
                appendPoint(piece, triangles[r].vertex(k));
            }
            piece += QLatin1Char('\n');
        }
        if (!sink(piece))
            return false;
    }
    return true;
}

QSize QtTableStl::sizeHint() const
{
    int width = 2 * frameWidth() + verticalHeader()->sizeHint().width() +
                verticalScrollBar()->sizeHint().width();
    for (int content : contentWidths)
        width += content;
    return QSize(std::max(7 * logicalDpiX(), width), 3 * logicalDpiY());
}

QSize QtTableStl::minimumSizeHint() const
{
    return QSize(3 * logicalDpiX(), logicalDpiY());
}

void QtTableStl::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    const FileStl *fileStl = loadedFileStl();
    if (!fileStl)
        return;

    // Only the rows on screen are visited; of those, a cell is drawn when its centre is
    // visible. Rows the model no longer has (before the next refresh) stay blank.
    const QRect visible = viewport()->rect();
    const int rows = std::min(itemModel->rowCount(), fileStl->triangleCount());
    const int columns = itemModel->columnCount();
    if (rows == 0)
        return;
    int first = rowAt(visible.top());
    int last = rowAt(visible.bottom());
    if (first < 0)
        return;
    if (last < 0 || last >= rows)
        last = rows - 1;

    QPainter painter(viewport());
    const QPen textPen = painter.pen();
    const QColor selectedText = palette().color(QPalette::HighlightedText);
    for (int r = first; r <= last; ++r) {
        const TriangleStl &triangle = fileStl->triangles()[size_t(r)];
        const bool selected = selectionModel()->isRowSelected(r, QModelIndex());
        painter.setPen(selected ? QPen(selectedText) : textPen);
        for (int c = 0; c < columns; ++c) {
            const QRect cell(columnViewportPosition(c), rowViewportPosition(r), columnWidth(c),
                             rowHeight(r));
            if (!visible.contains(cell.center()))
                continue;
            const QString text = painter.fontMetrics().elidedText(
                pointText(tablePoint(triangle, c)), Qt::ElideRight, cell.width());
            painter.drawText(cell, Qt::AlignCenter, text);
        }
    }
}

void QtTableStl::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitColumns();
}
