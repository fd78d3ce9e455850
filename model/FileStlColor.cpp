/*
 * Looks up color scales and records coloring choices; each accepted setting takes a new color
 * revision.
 */
#include "model/FileStl.h"

std::shared_ptr<ColorScale> FileStl::colorScale(int index) const
{
    // An index out of range falls back to scale 0 here, whereas setColorScale ignores it.
    if (index < 0 || index >= colorScaleCount())
        index = 0;
    return m_colorScales[size_t(index)];
}

void FileStl::setColorScale(int index)
{
    if (index < 0 || index >= colorScaleCount())
        return;
    m_colorScaleIndex = index;
    m_colorRevision = nextRevision();
}

void FileStl::setValueMode(int mode)
{
    m_valueMode = mode;
    m_colorRevision = nextRevision();
}
