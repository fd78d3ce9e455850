#include "model/FileStl.h"

void FileStl::recompute()
{
    m_smoothed = false;
    computeBounds();
    computeColors();
    slice(50);
    computeTexCoords();
    computeVolume();
}
