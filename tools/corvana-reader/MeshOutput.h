#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

// What a reader hands back: every triangle of the model as nine coordinates, with the
// transforms of the file applied, and the file's unit where the format names one.
struct MeshOutput
{
    std::vector<float> coordinates;
    std::string unit;
};

// Each returns false with a message in error (naming the line or element where the library
// says it) when the file is refused. Running out of memory throws std::bad_alloc.
bool read3mf(const char *fileName, MeshOutput &out, std::string &error);
bool readAssimp(const char *fileName, MeshOutput &out, std::string &error);

// The faces a PLY or OFF file's header announces, or -1 when it announces none. The library
// makes what it can of a file cut short; a model with fewer triangles than that was cut.
// -2 with error for a file the library would take although it is not whole, or loop on, or
// run out of memory on: a PLY file without the end of its header, one cut short or with a face
// that holds other than the corners it declares, an OFF file whose first word is no OFF
// keyword, a count that is negative or more than the file can hold.
int64_t declaredFaces(std::istream &file, bool ply, std::string &error);
