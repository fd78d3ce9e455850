#include "model/FileStl.h"

#include <QElapsedTimer>

void FileStl::recompute()
{
    QElapsedTimer timer;
    timer.start();
    ++m_revision;
    m_smoothed = false;
    ++m_geometryRevision;
    ++m_normalRevision;
    ++m_colorRevision;
    computeBounds();
    slice(defaultSliceCount);
    computeVolume();
    m_recomputeMilliseconds = double(timer.nsecsElapsed()) / 1e6;
}
