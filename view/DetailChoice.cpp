/*
 * Sizes a model's simplified copy from the time of one slow full frame.
 */
#include "view/DetailChoice.h"

#include <algorithm>
#include <cmath>

size_t DetailChoice::fullFrame(quint64 revision, size_t triangles, double milliseconds)
{
    // Negated so that a NaN time also returns 0.
    if (!wantsFrames(revision, triangles) || !(milliseconds >= slow))
        return 0;
    asked = revision;
    // The time a frame takes grows with the triangles drawn.
    const double fitting =
        milliseconds > 0.0 ? double(triangles) * budgetMilliseconds / milliseconds : triangles;
    const size_t most = std::max<size_t>(1, triangles / shareOfModel);
    // For 800000 triangles in 100 ms, 160000 would fit, but the cap gives 100000.
    return std::clamp<size_t>(size_t(std::floor(fitting)), 1, most);
}
