/*
 * Gives each corner of the model the sum of the shading normals of the facets that meet at its
 * position, so facets sharing a point share a normal there. smoothing() does the work without
 * changing the model and returns a result stamped with the geometry revision it read;
 * takeSmoothing() installs it only when it is complete and that revision still matches. smooth()
 * runs the two in turn and returns either the timing report or the error.
 */
#include "model/FileStl.h"
#include "model/LargePages.h"
#include "model/Parallel.h"
#include "model/PointHash.h"

#include <QElapsedTimer>
#include <new>

namespace {

QString changedWhileSmoothing()
{
    return QStringLiteral("Smoothing stopped: the model changed while it ran.");
}

} // namespace

QString FileStl::smooth(Progress *progress)
{
    return takeSmoothing(smoothing(progress));
}

QString FileStl::takeSmoothing(Smoothing &&result)
{
    m_smoothError.clear();
    // An earlier smoothing is switched off first, so a rejected result leaves the model unsmoothed
    // even though m_vertexNormals still holds the old values.
    m_smoothed = false;
    if (!result.complete) {
        m_smoothError = result.error;
        // Incomplete covers two cases: a failure carries an error, while a stop by the user has
        // only a report, which is returned with m_smoothError left empty.
        return result.error.isEmpty() ? result.report : result.error;
    }
    // Normals of the shape as it was must not be taken for the new one's.
    if (result.geometryRevision != m_geometryRevision) {
        m_smoothError = changedWhileSmoothing();
        return m_smoothError;
    }
    m_smoothPointCount = result.pointCount;
    m_vertexNormals.swap(result.normals);
    m_smoothed = true;
    m_normalRevision = nextRevision();
    return result.report;
}

FileStl::Smoothing FileStl::smoothing(Progress *progress) const
{
    Smoothing result;
    if (progress)
        progress->setRunning(true);
    result.geometryRevision = m_geometryRevision;
    QElapsedTimer total;
    QElapsedTimer interval;
    total.start();
    interval.start();
    const size_t n = m_triangles.size();
    // The first equal point found so far for each corner, through the hash rather than by
    // searching all points; the sums grow in triangle order, so they round the same way.
    // A closed mesh has about half as many points as facets.
    const size_t expected = n / 2 + 1;
    std::vector<QVector3D> points;
    std::vector<QVector3D> sums;
    std::vector<int> corner;
    std::vector<QVector3D> normals;
    try {
        // Reserved here so that the final resize of normals, which stands outside the try block,
        // has no need to allocate and cannot throw.
        reserveLarge(normals, 3 * n);
        reserveLarge(points, expected);
        reserveLarge(sums, expected);
        reserveLarge(corner, 3 * n);
        corner.resize(3 * n);
        PointHash hash(PointHash::cellSizeFor(m_triangles));
        hash.reserve(expected);
        RecentPoints recent;
        const size_t ahead = 8;
        for (size_t i = 0; i < n; ++i) {
            if (i + ahead < n) {
                const TriangleStl &later = m_triangles[i + ahead];
                for (int k = 1; k <= 3; ++k)
                    hash.prefetch(later.vertex(k));
            }
            const TriangleStl &t = m_triangles[i];
            const QVector3D normal = t.shadingNormal();
            for (int k = 0; k < 3; ++k) {
                const QVector3D p = t.vertex(k + 1);
                int j = recent.find(p);
                if (j < 0) {
                    j = hash.find(points, p);
                    // A new point is remembered under the index it is about to get, so this must
                    // run before push_back: with 7 points stored it is kept as 7 and then becomes
                    // points[7].
                    recent.keep(p, j >= 0 ? j : int(points.size()));
                }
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
                // Checked after the progress calls and before m_triangles is read again, since n
                // and the sums so far belong to the revision noted at the start.
                if (m_geometryRevision != result.geometryRevision) {
                    progress->setRunning(false);
                    result.error = changedWhileSmoothing();
                    return result;
                }
                if (progress->isStopped()) {
                    progress->setRunning(false);
                    result.report =
                        QStringLiteral("Smoothing... %1").arg(formatElapsed(total.elapsed()));
                    return result;
                }
            }
        }
    } catch (const std::bad_alloc &) {
        // The normals change only when taken, so they are as they were.
        if (progress)
            progress->setRunning(false);
        result.error =
            notEnoughMemory(QStringLiteral("smooth"),
                            qint64(3 * n) * qint64(sizeof(int) + sizeof(QVector3D)) +
                                qint64(expected) * qint64(2 * sizeof(QVector3D) + 3 * sizeof(int)));
        return result;
    }
    std::vector<QVector3D>().swap(points);
    normals.resize(3 * n);
    // The sums are not scaled to unit length: normals (1, 0, 0) and (0, 1, 0) meeting at a point
    // give (1, 1, 0). Each part writes only its own corners and merely reads sums, so the parts
    // need no lock.
    forEachPartNothrow(3 * n, partCount(3 * n), [&](int, size_t begin, size_t end) noexcept {
        for (size_t c = begin; c < end; ++c)
            normals[c] = sums[size_t(corner[c])];
    });
    if (progress) {
        progress->setValue(100);
        progress->setRunning(false);
    }
    // Counted from sums, which has one entry for each distinct point, because points has already
    // been emptied.
    result.pointCount = int(sums.size());
    result.normals.swap(normals);
    result.complete = true;
    result.report = QStringLiteral("Smoothing: %1").arg(formatElapsed(total.elapsed()));
    return result;
}
