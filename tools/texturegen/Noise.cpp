/*
 * Turns a seed, an integer cell and a salt into reproducible pseudo-random numbers, and builds
 * smooth, fractal and cellular patterns on top of them. Each pattern wraps its cell indices into
 * the period before hashing, so opposite edges read the same lattice values. The fractal sums
 * stack the smooth noise in octaves. The noise methods change no state and can be called in any
 * order, whereas the sequential generator advances its state on each draw, so its results depend
 * on the order of calls.
 */
#include "Noise.h"

#include <algorithm>
#include <cmath>

namespace {

// The remainder takes the sign of i, so a negative index is shifted up: wrap(-1, 4) gives 3. The
// period must be positive.
int wrap(int i, int period)
{
    const int r = i % period;
    return r < 0 ? r + period : r;
}

// This quintic has zero first and second derivatives at 0 and 1, so neighbouring cells join
// without a visible crease.
double fade(double t)
{
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

std::uint32_t mix32(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

} // namespace

std::uint32_t Noise::hash(int x, int y, std::uint32_t salt) const
{
    std::uint32_t h = mix32(m_seed ^ 0x9e3779b9U);
    h = mix32(h ^ static_cast<std::uint32_t>(x));
    h = mix32(h ^ (static_cast<std::uint32_t>(y) * 0x85ebca6bU));
    return mix32(h ^ (salt * 0xc2b2ae35U));
}

double Noise::unit(int x, int y, std::uint32_t salt) const
{
    // The top 24 bits divided by 2^24 stay below 1, as the largest result is 16777215/16777216.
    return (hash(x, y, salt) >> 8) * (1.0 / 16777216.0);
}

double Noise::value(double x, double y, int periodX, int periodY, std::uint32_t salt) const
{
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const double sx = fade(x - fx);
    const double sy = fade(y - fy);
    // Each corner is wrapped on its own: with a period of 4, cell 3 blends column 3 with column 0.
    auto at = [&](int i, int j) {
        return 2.0 * unit(wrap(i, periodX), wrap(j, periodY), salt) - 1.0;
    };
    const double top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * sx;
    const double bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * sx;
    return top + (bottom - top) * sy;
}

double Noise::fbm(double x, double y, int periodX, int periodY, int octaves, double gain,
                  std::uint32_t salt) const
{
    double sum = 0.0;
    double norm = 0.0;
    double amplitude = 1.0;
    for (int o = 0; o < octaves; ++o) {
        // The salt step gives each octave its own lattice values, and the periods double along
        // with the coordinates so that the sum still repeats. At least one octave is needed, or
        // norm stays zero.
        sum += amplitude * value(x, y, periodX, periodY, salt + 977U * o);
        norm += amplitude;
        amplitude *= gain;
        x *= 2.0;
        y *= 2.0;
        periodX *= 2;
        periodY *= 2;
    }
    return sum / norm;
}

double Noise::turbulence(double x, double y, int periodX, int periodY, int octaves, double gain,
                         std::uint32_t salt) const
{
    double sum = 0.0;
    double norm = 0.0;
    double amplitude = 1.0;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * std::abs(value(x, y, periodX, periodY, salt + 977U * o));
        norm += amplitude;
        amplitude *= gain;
        x *= 2.0;
        y *= 2.0;
        periodX *= 2;
        periodY *= 2;
    }
    return sum / norm;
}

Noise::Cell Noise::cellular(double x, double y, int periodX, int periodY, std::uint32_t salt) const
{
    const int ix = static_cast<int>(std::floor(x));
    const int iy = static_cast<int>(std::floor(y));
    Cell cell;
    cell.f1 = 1e9;
    cell.f2 = 1e9;
    for (int j = iy - 1; j <= iy + 1; ++j) {
        for (int i = ix - 1; i <= ix + 1; ++i) {
            // The hash takes the wrapped cell, but the distance takes the unwrapped one, so a
            // point across the border is measured at its near copy.
            const int wi = wrap(i, periodX);
            const int wj = wrap(j, periodY);
            const double px = i + unit(wi, wj, salt);
            const double py = j + unit(wi, wj, salt + 1U);
            const double d = std::hypot(px - x, py - y);
            if (d < cell.f1) {
                cell.f2 = cell.f1;
                cell.f1 = d;
                cell.id = hash(wi, wj, salt + 2U);
            } else if (d < cell.f2) {
                cell.f2 = d;
            }
        }
    }
    return cell;
}

std::uint64_t Random::next()
{
    std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

double Random::uniform()
{
    // Keeps 53 bits, which a double holds exactly.
    return (next() >> 11) * (1.0 / 9007199254740992.0);
}
