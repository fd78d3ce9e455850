#include "model/FileStl.h"
#include "model/Parallel.h"
#include "model/PointHash.h"

#include <QElapsedTimer>

QString FileStl::smooth(Progress *progress)
{
    if (progress)
        progress->setRunning(true);
    QElapsedTimer total;
    QElapsedTimer interval;
    total.start();
    interval.start();
    const size_t n = m_triangles.size();
    // The first equal point found so far for each corner, through the hash rather than by
    // searching all points; the sums grow in triangle order, so they round the same way.
    std::vector<QVector3D> points;
    std::vector<QVector3D> sums;
    std::vector<int> corner(3 * n);
    PointHash hash(PointHash::cellSizeFor(m_triangles));
    for (size_t i = 0; i < n; ++i) {
        const TriangleStl &t = m_triangles[i];
        const QVector3D normal = t.normal();
        for (int k = 0; k < 3; ++k) {
            const QVector3D p = t.vertex(k + 1);
            int j = hash.find(points, p);
            if (j >= 0) {
                sums[size_t(j)] += normal;
            } else {
                j = int(points.size());
                points.push_back(p);
                sums.push_back(normal);
                hash.insertNext(points);
            }
            corner[3 * i + size_t(k)] = j;
        }
        if (progress) {
            if (interval.elapsed() > 1000) {
                progress->setText(
                    QStringLiteral("Smoothing... %1").arg(formatElapsed(total.elapsed())));
                progress->setValue(int(qint64(i) * 100 / qint64(n)));
                interval.restart();
            }
            if (progress->isStopped()) {
                m_smoothed = false;
                progress->setRunning(false);
                return QStringLiteral("Smoothing... %1").arg(formatElapsed(total.elapsed()));
            }
        }
    }
    m_smoothPointCount = int(points.size());
    hash.release();
    std::vector<QVector3D>().swap(points);
    forEachPart(n, partCount(n), [&](int, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            for (int k = 0; k < 3; ++k)
                m_triangles[i].normals[k] = sums[size_t(corner[3 * i + size_t(k)])];
        }
    });
    if (progress) {
        progress->setValue(100);
        progress->setRunning(false);
    }
    m_smoothed = true;
    return QStringLiteral("Smoothing: %1").arg(formatElapsed(total.elapsed()));
}
