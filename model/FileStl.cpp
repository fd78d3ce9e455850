#include "model/FileStl.h"
#include "model/LargePages.h"
#include "model/MeshImport.h"
#include "model/PointExtent.h"
#include "model/StlLayout.h"
#include "model/TextEscape.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QtEndian>
#include <climits>
#include <cstring>
#include <new>

namespace {

using StlLayout::facetBytes;
using StlLayout::fileSize;
using StlLayout::firstFacet;
using StlLayout::headerBytes;
// Memory a load takes per facet beyond the file image: its triangle and the slicing's indices.
const qint64 bytesPerFacet = qint64(sizeof(TriangleStl)) + 3 * qint64(sizeof(int));
// Facets are indexed by int; the largest file whose facets all fit, trailing bytes included.
const qint64 maxFileSize = firstFacet + facetBytes * INT_MAX + facetBytes - 1;

// One stage of a load as its share, from and to percent, of the whole.
CHash::Report stage(Progress *progress, int from, int to)
{
    if (!progress)
        return nullptr;
    return [progress, from, to](qint64 done, qint64 total) {
        progress->setValue(from + int((to - from) * done / qMax<qint64>(total, 1)));
        return !progress->isStopped();
    };
}

// The facet count the file's header claims; 0 for a file too short to hold one.
quint32 declaredCount(const unsigned char *bytes, qint64 size)
{
    return size < firstFacet ? 0 : qFromLittleEndian<quint32>(bytes + StlLayout::countOffset);
}

bool cancelled(const QString &fileName, QString *error)
{
    if (error)
        *error =
            QStringLiteral("Loading \"%1\" was cancelled.").arg(QDir::toNativeSeparators(fileName));
    return false;
}

// What a load that ran out of memory was doing, for notEnoughMemory.
QString loading(const QString &fileName)
{
    return QStringLiteral("load \"%1\"").arg(escapeText(QDir::toNativeSeparators(fileName)));
}

} // namespace

FileStl::FileStl()
{
    for (int i = 0; i < ColorScale::count; ++i)
        m_colorScales.push_back(std::make_shared<ColorScale>(i));
}

bool FileStl::load(const QString &fileName, QString *error, Progress *progress)
{
    return loadLocal(QFile::encodeName(fileName), error, progress);
}

bool FileStl::loadLocal(const QByteArray &localName, QString *error, Progress *progress)
{
    if (progress)
        progress->setRunning(true);
    Image image;
    const QString fileName = QFile::decodeName(localName);
    const FileKind kind = fileKindOf(fileName);
    if (kind != FileKind::Stl) {
        MeshImport import(localName, kind);
        if (import.read(image, error, progress) && parse(image, fileName, error, progress, true)) {
            m_kind = kind;
            m_unit = import.unit();
            return true;
        }
        if (progress)
            progress->setRunning(false);
        return false;
    }
    ReadExtent extent;
    if (read(localName, escapeText(localName), maxFileSize, image, error, stage(progress, 0, 50),
             &extent) &&
        parse(image, fileName, error, progress, false, &extent))
        return true;
    if (progress)
        progress->setRunning(false);
    return false;
}

bool FileStl::loadImage(const unsigned char *bytes, qint64 size, const QString &fileName,
                        QString *error)
{
    Image image;
    image.bytes = allocate(size);
    if (!image.bytes) {
        if (error)
            *error = notEnoughMemory(loading(fileName), size);
        return false;
    }
    if (size > 0)
        std::memcpy(image.bytes.get(), bytes, size_t(size));
    image.size = size;
    return parse(image, fileName, error);
}

bool FileStl::parse(Image &image, const QString &fileName, QString *error, Progress *progress,
                    bool imported, ReadExtent *readExtent)
{
    // Counted in facets of the binary layout, which text never has fewer bytes than.
    qint64 needed = image.size + image.size / facetBytes * bytesPerFacet;
    try {
        FileStl next;
        if (!parseInto(next, image, fileName, error, progress, needed, imported, readExtent))
            return false;
        *this = std::move(next);
        return true;
    } catch (const std::bad_alloc &) {
    }
    if (error)
        *error = notEnoughMemory(loading(fileName), needed);
    return false;
}

bool FileStl::parseInto(FileStl &next, Image &image, const QString &fileName, QString *error,
                        Progress *progress, qint64 &needed, bool imported,
                        ReadExtent *readExtent) const
{
    const bool text = !imported && isText(image);
    const bool binary = !text && image.size >= firstFacet &&
                        fileSize(declaredCount(image.bytes.get(), image.size)) == image.size;
    int built = 50;
    if (!binary) {
        const QString encoding = utf16Encoding(image);
        if (!encoding.isEmpty()) {
            if (error)
                *error = QStringLiteral("Cannot load \"%1\": it is %2 text; save it as ASCII "
                                        "or UTF-8 to open it.")
                             .arg(escapeText(QDir::toNativeSeparators(fileName)), encoding);
            return false;
        }
    }
    const bool ascii = !imported && (text || (!binary && isAscii(image)));
    if (ascii) {
        Image imported;
        if (!importAscii(image, imported, fileName, error, stage(progress, 50, 90)))
            return false;
        image = std::move(imported);
        built = 90;
    }
    const Report report = stage(progress, built, 100);

    const qint64 count = image.size < firstFacet ? 0 : (image.size - firstFacet) / facetBytes;
    needed = image.size + count * bytesPerFacet;
    if (count > INT_MAX) {
        if (error)
            *error = QStringLiteral("Cannot load \"%1\": it holds %2 facets, more than the %3 a "
                                    "model can hold.")
                         .arg(escapeText(QDir::toNativeSeparators(fileName)))
                         .arg(count)
                         .arg(INT_MAX);
        return false;
    }

    std::vector<TriangleStl> triangles;
    reserveLarge(triangles, size_t(count));
    triangles.resize(size_t(count));
    unsigned char *facet = image.bytes.get() + firstFacet;
    const qint64 reportEvery = 1 << 16;
    for (TriangleStl &t : triangles) {
        const qint64 index = &t - triangles.data();
        if (report && index % reportEvery == 0 && !report(index, count))
            return cancelled(fileName, error);
        t.facet = facet;
        facet += facetBytes;
    }

    // The last moment a stop keeps the model as it was.
    if (report && !report(count, count))
        return cancelled(fileName, error);
    if (progress)
        progress->setRunning(false);

    // Everything the load changes, sliced with the current model's settings, so that running
    // out of memory before the end leaves the current model as it was.
    next.keepColoringOf(*this);
    next.m_smoothPointCount = m_smoothPointCount;
    // The count field is not trusted, but where it promises more than the file holds, the file
    // was most likely cut short, and the user should know the model is not whole.
    const quint32 declared = declaredCount(image.bytes.get(), image.size);
    if (!ascii && count < declared) {
        QLocale grouped = QLocale::c();
        grouped.setNumberOptions(QLocale::DefaultNumberOptions);
        next.m_loadWarning = QStringLiteral("The file \"%1\" ends after %2 of %3 facets.")
                                 .arg(escapeText(QDir::toNativeSeparators(fileName)),
                                      grouped.toString(count), grouped.toString(qint64(declared)));
    }
    // Text became a new image; the extent taken while reading is that of binary facets.
    PointExtent extent;
    const bool known = !ascii && readExtent && readExtent->finish(image.bytes.get(), extent);
    next.adopt(image, fileName);
    next.m_triangles.swap(triangles);
    next.recompute(known ? &extent : nullptr);
    if (!next.m_sliceError.isEmpty()) {
        if (error)
            *error = notEnoughMemory(loading(fileName), needed);
        return false;
    }
    return true;
}

void FileStl::takeLoaded(FileStl &&loaded)
{
    loaded.keepColoringOf(*this);
    loaded.m_smoothPointCount = m_smoothPointCount;
    *this = std::move(loaded);
}

void FileStl::keepColoringOf(const FileStl &other)
{
    if (m_colorScales == other.m_colorScales && m_colorScaleIndex == other.m_colorScaleIndex &&
        m_valueMode == other.m_valueMode)
        return;
    m_colorScales = other.m_colorScales;
    m_colorScaleIndex = other.m_colorScaleIndex;
    m_valueMode = other.m_valueMode;
    m_colorRevision = nextRevision();
}

QString FileStl::notEnoughMemory(const QString &what, qint64 bytes)
{
    return QStringLiteral("Not enough memory to %1: it needs about %2 MB.")
        .arg(what)
        .arg(qMax<qint64>(1, (bytes + 999999) / 1000000));
}

QString FileStl::header() const
{
    return QString::fromUtf8(headerText()).left(headerBytes);
}

QByteArray FileStl::headerText() const
{
    if (!data())
        return QByteArray();
    const char *text = reinterpret_cast<const char *>(data());
    const int length = int(qMin<qint64>(headerBytes, size()));
    const void *zero = std::memchr(text, 0, size_t(length));
    return QByteArray(text, zero ? int(static_cast<const char *>(zero) - text) : length);
}

void FileStl::setHeader(const QString &text)
{
    if (!isLoaded())
        return;
    // A file shorter than a header gets no bytes beyond its own.
    const int length = int(qMin<qint64>(headerBytes, size()));
    const QByteArray utf8 = text.toUtf8();
    const int used = utf8Prefix(utf8, length);
    unsigned char *p = mutableData();
    std::memcpy(p, utf8.constData(), size_t(used));
    std::memset(p + used, 0, size_t(length - used));
}

int FileStl::utf8Prefix(const QByteArray &utf8, int limit)
{
    if (utf8.size() <= limit)
        return utf8.size();
    int cut = limit;
    while (cut > 0 && (uchar(utf8[cut]) & 0xc0) == 0x80)
        --cut;
    return cut;
}
