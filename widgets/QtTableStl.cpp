#include "widgets/QtTableStl.h"

#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPainter>

#include <algorithm>

// Rows without cells: the table asks only for the counts and the header titles.
class TableModelStl : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRowCount(int count)
    {
        if (count > rows) {
            beginInsertRows(QModelIndex(), rows, count - 1);
            rows = count;
            endInsertRows();
        } else if (count < rows) {
            beginRemoveRows(QModelIndex(), count, rows - 1);
            rows = count;
            endRemoveRows();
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
        viewport()->update();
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
    const int linesPerPiece = 4096;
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
    return QSize(7 * logicalDpiX(), 3 * logicalDpiY());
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
    const int w = viewport()->width();
    const int n = itemModel->columnCount();
    if (n > 0) {
        // Integer shares that add up to exactly w.
        for (int c = 0; c < n; ++c)
            setColumnWidth(c, (c + 1) * w / n - c * w / n);
    }
}
