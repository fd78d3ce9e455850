#include "model/FileStl.h"
#include "model/Parallel.h"

std::shared_ptr<ColorScale> FileStl::colorScale(int index) const
{
    if (index < 0 || index >= colorScaleCount())
        index = 0;
    return m_colorScales[size_t(index)];
}

void FileStl::setColorScale(int index)
{
    if (index < 0 || index >= colorScaleCount())
        return;
    m_colorScaleIndex = index;
    computeColors();
}

void FileStl::setValueMode(int mode)
{
    m_valueMode = mode;
    computeColors();
}

void FileStl::computeColors()
{
    ++m_colorRevision;
    const ColorScale &scale = *colorScale();
    const int mode = m_valueMode;
    // Each vertex's colour depends on nothing but the vertex, so the parts are independent.
    forEachPart(m_triangles.size(), partCount(m_triangles.size()),
                [&](int, size_t begin, size_t end) {
                    for (size_t i = begin; i < end; ++i) {
                        TriangleStl &t = m_triangles[i];
                        for (int k = 0; k < 3; ++k) {
                            const QVector3D p = t.vertex(k + 1);
                            float value;
                            switch (mode) {
                            case ValueRadius:
                                value = (m_center.distanceToPoint(p) - m_radiusMin) / m_radiusRange;
                                break;
                            case ValueRangeX:
                                value = (p.x() - m_minimum.x()) / m_range.x();
                                break;
                            case ValueRangeY:
                                value = (p.y() - m_minimum.y()) / m_range.y();
                                break;
                            default:
                                value = (p.z() - m_minimum.z()) / m_range.z();
                                break;
                            }
                            t.colors[k] = VertexColor::fromRgba(scale.rgbAt(value));
                        }
                    }
                });
}
