#pragma once

#include "model/StlLayout.h"

#include <QFile>
#include <QString>
#include <QVector3D>
#include <QtEndian>

#include <vector>

// A binary STL file of a known number of facets, built in memory facet by facet and then
// written whole; what the generated benchmark models are written through.
class StlImage
{
public:
    explicit StlImage(int count) : bytes(size_t(StlLayout::fileSize(count)), 0)
    {
        qToLittleEndian<quint32>(quint32(count), bytes.data() + StlLayout::countOffset);
    }

    // The next facet, with its normal from the order of its corners.
    void add(const QVector3D &a, const QVector3D &b, const QVector3D &c)
    {
        for (const QVector3D &v : {QVector3D::normal(a, b, c), a, b, c}) {
            for (int k = 0; k < 3; ++k) {
                qToLittleEndian<float>(v[k], bytes.data() + at);
                at += 4;
            }
        }
        at += 2;
    }

    // path, or empty when it could not be written whole.
    QString write(const QString &path) const
    {
        QFile file(path);
        const qint64 size = qint64(bytes.size());
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(reinterpret_cast<const char *>(bytes.data()), size) != size)
            return QString();
        return path;
    }

private:
    std::vector<unsigned char> bytes;
    size_t at = StlLayout::firstFacet;
};
