#include "model/FileStl.h"
#include "model/LargePages.h"

#include <QDir>
#include <QtEndian>
#include <climits>
#include <cstring>

namespace {

const int headerBytes = 80;
const qint64 firstFacet = 84;
const qint64 facetBytes = 50;
// Facets are indexed by int; the largest file whose facets all fit, trailing bytes included.
const qint64 maxFileSize = firstFacet + facetBytes * INT_MAX + facetBytes - 1;

} // namespace

bool FileStl::load(const QString &fileName, QString *error)
{
    Image image;
    if (!read(fileName, maxFileSize, image, error))
        return false;
    return parse(image, fileName, error);
}

bool FileStl::loadImage(const unsigned char *bytes, qint64 size, const QString &fileName,
                        QString *error)
{
    Image image;
    image.bytes = allocate(size);
    if (!image.bytes) {
        if (error)
            *error = QStringLiteral("Not enough memory to load \"%1\".")
                         .arg(QDir::toNativeSeparators(fileName));
        return false;
    }
    if (size > 0)
        std::memcpy(image.bytes.get(), bytes, size_t(size));
    image.size = size;
    return parse(image, fileName, error);
}

bool FileStl::parse(Image &image, const QString &fileName, QString *error)
{
    const bool binary =
        image.size >= firstFacet &&
        firstFacet + facetBytes * qFromLittleEndian<quint32>(image.bytes.get() + headerBytes) ==
            image.size;
    if (!binary && isAscii(image)) {
        Image imported;
        if (!importAscii(image, imported, fileName, error))
            return false;
        image = std::move(imported);
    }

    const qint64 count = image.size < firstFacet ? 0 : (image.size - firstFacet) / facetBytes;
    if (count > INT_MAX) {
        if (error)
            *error = QStringLiteral("Cannot load \"%1\": it holds %2 facets, more than the %3 a "
                                    "model can hold.")
                         .arg(QDir::toNativeSeparators(fileName))
                         .arg(count)
                         .arg(INT_MAX);
        return false;
    }

    std::vector<TriangleStl> triangles;
    reserveLarge(triangles, size_t(count));
    triangles.resize(size_t(count));
    unsigned char *facet = image.bytes.get() + firstFacet;
    for (TriangleStl &t : triangles) {
        t.facet = facet;
        const QVector3D normal = readVector(facet);
        t.normals[0] = normal;
        t.normals[1] = normal;
        t.normals[2] = normal;
        t.centroid =
            (readVector(facet + 12) + readVector(facet + 24) + readVector(facet + 36)) / 3.0f;
        facet += facetBytes;
    }

    adopt(image, fileName);
    m_triangles.swap(triangles);
    recompute();
    return true;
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
