#pragma once

// The 1.1 M-triangle model the benchmarks of whole files share: a wavy height field of
// 1000 x 550 quads, as a scanned or tessellated part has small facets.

#include "tests/MeshFormatFixture.h"
#include "tests/StlFixture.h"

#include <cmath>

namespace HeightField {

const int columns = 1000;
const int rows = 550;

inline MeshFormatFixture::Mesh mesh()
{
    MeshFormatFixture::Mesh m;
    m.vertices.reserve((columns + 1) * (rows + 1));
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x)
            m.vertices << QVector3D(float(x), float(y),
                                    10.0f * std::sin(float(x) * 0.01f) *
                                        std::cos(float(y) * 0.013f));
    m.faces.reserve(2 * columns * rows);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            const int a = y * (columns + 1) + x, b = a + 1, c = a + columns + 2,
                      d = a + columns + 1;
            m.faces << QVector<int>{a, b, c} << QVector<int>{a, c, d};
        }
    return m;
}

// The mesh as binary STL.
inline QByteArray stl(const MeshFormatFixture::Mesh &m)
{
    StlFixture::Binary file;
    file.facets.reserve(m.faces.size());
    for (const QVector<int> &f : m.faces)
        file.facets << StlFixture::Facet{
            m.vertices[f[0]], m.vertices[f[1]], m.vertices[f[2]], {}, 0};
    return file.bytes();
}

} // namespace HeightField
