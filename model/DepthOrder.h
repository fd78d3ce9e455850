#pragma once

#include <QtGlobal>
#include <vector>

// The positions 0..n-1 of distances, farthest first; distances that are not numbers go
// last, and equal distances keep their order. A parallel radix sort of the float bits, so
// millions of triangles sort in a few passes over memory.
void sortFarthestFirst(const std::vector<float> &distances, std::vector<quint32> &order);
