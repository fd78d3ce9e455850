#pragma once

// How corvana-reader hands a model to the program that runs it. Both sides include this, and
// the reader links no Qt, so it holds only the standard library.
//
// A model comes on standard output: the magic, the unit's length as a little-endian 32-bit
// number and its UTF-8 text, the triangle count as a little-endian 64-bit number, then nine
// little-endian 32-bit floats per triangle, the corners in order. The exit status says how the
// read ended; a failure says why in one line on standard error.

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace ReaderProtocol {

constexpr char magic[] = "CVRM";
constexpr int magicBytes = 4;
// No unit a file names comes near this; a longer one means the stream is not the reader's.
constexpr uint32_t maximumUnitBytes = 256;
constexpr int coordinatesPerTriangle = 9;
constexpr int64_t triangleBytes = coordinatesPerTriangle * 4;

// The bytes before the first triangle: magic, unit length, unit, count.
constexpr int64_t headBytes(uint32_t unitBytes)
{
    return magicBytes + 4 + int64_t(unitBytes) + 8;
}

// The exit statuses. Refused: the line on standard error is the reason, as it follows
// "Cannot load FILE: ". OutOfMemory: the line is the memory in bytes the reader had, which
// the file needed at least.
enum Exit : int
{
    exitRead = 0,
    exitRefused = 1,
    exitOutOfMemory = 2
};

inline std::string memoryLine(uint64_t bytes)
{
    return std::to_string(bytes);
}

// The bytes memoryLine wrote, or 0 when line is not such a figure.
inline int64_t memoryOf(const std::string &line)
{
    if (line.empty() || line.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    errno = 0;
    const long long bytes = std::strtoll(line.c_str(), nullptr, 10);
    return errno == 0 ? int64_t(bytes) : 0;
}

// The environment variable that names the process running the reader, which ends with it.
constexpr char parentVariable[] = "CORVANA_READER_PARENT";

} // namespace ReaderProtocol
