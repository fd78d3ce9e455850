/*
 * Renews the model's revisions, then times its statistics; revision numbers come from one counter
 * shared by all models.
 */
#include "model/FileStl.h"

#include <QElapsedTimer>

#include <atomic>

void FileStl::recompute(const PointExtent *extent)
{
    QElapsedTimer timer;
    timer.start();
    m_revision = nextRevision();
    m_smoothed = false;
    m_geometryRevision = nextRevision();
    m_normalRevision = nextRevision();
    m_colorRevision = nextRevision();
    computeStatistics(extent);
    m_recomputeMilliseconds = double(timer.nsecsElapsed()) / 1e6;
}

quint64 FileStl::nextRevision()
{
    static std::atomic<quint64> last{0};
    // The atomic increment gives concurrent callers distinct numbers, starting at 1.
    return ++last;
}
