#include "model/FileStl.h"

void FileStl::recompute()
{
    m_smoothed = false;
}
