#pragma once

#include <QtGlobal>

// The layout of a binary STL file: an 80-byte header, a little-endian 32-bit facet count, then
// one 50-byte record per facet (normal, three vertices as three floats each, a 16-bit
// attribute).
namespace StlLayout {

constexpr int headerBytes = 80;
constexpr qint64 countOffset = headerBytes;
constexpr qint64 firstFacet = 84;
constexpr qint64 facetBytes = 50;
constexpr int vectorBytes = 12;
constexpr int attributeOffset = 48;

// The file size for `count` facets, without trailing bytes.
constexpr qint64 fileSize(qint64 count)
{
    return firstFacet + facetBytes * count;
}

} // namespace StlLayout
