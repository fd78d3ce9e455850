#pragma once

#include <cstdint>

// Lattice noise that repeats after a whole number of cells in each direction, so a texture
// built from it wraps without a seam. Everything derives from integer hashes of the cell and
// a seed: the same seed gives the same image on every platform and compiler.
class Noise
{
public:
    explicit Noise(std::uint32_t seed) : m_seed(seed) {}

    // Smooth value noise in [-1, 1]; periodX/periodY cells before it repeats.
    double value(double x, double y, int periodX, int periodY, std::uint32_t salt = 0) const;
    // Sum of octaves of value noise, each twice the frequency and `gain` times the amplitude
    // of the one before; normalised to [-1, 1].
    double fbm(double x, double y, int periodX, int periodY, int octaves, double gain = 0.5,
               std::uint32_t salt = 0) const;
    // As fbm but of |noise|: creased, in [0, 1].
    double turbulence(double x, double y, int periodX, int periodY, int octaves, double gain = 0.5,
                      std::uint32_t salt = 0) const;

    // Cellular noise with one feature point per cell: distances to the nearest and the second
    // nearest point, and a hash identifying the nearest one's cell.
    struct Cell
    {
        double f1 = 0.0;
        double f2 = 0.0;
        std::uint32_t id = 0;
    };
    Cell cellular(double x, double y, int periodX, int periodY, std::uint32_t salt = 0) const;

    std::uint32_t hash(int x, int y, std::uint32_t salt) const;
    // A hash mapped to [0, 1).
    double unit(int x, int y, std::uint32_t salt) const;

private:
    std::uint32_t m_seed;
};

// A small deterministic generator for scattering features (splitmix64).
class Random
{
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next();
    // Uniform in [0, 1).
    double uniform();
    double uniform(double low, double high) { return low + (high - low) * uniform(); }

private:
    std::uint64_t m_state;
};
