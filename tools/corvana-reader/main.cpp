// Reads one 3MF, OBJ, PLY or OFF file with a library and writes its triangles to standard
// output. Corvana and corvana-info run it as a separate process, so that a library that
// crashes, hangs or runs out of memory on a hostile file takes down only this process.
//
// Usage: corvana-reader KIND FILE, KIND one of 3mf, obj, ply, off. What it writes and how it
// ends are model/ReaderProtocol.h's. The process named in the environment by
// ReaderProtocol::parentVariable runs it; the reader ends when that process does.

#include "MeshOutput.h"
#include "model/ReaderProtocol.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef CORVANA_ADDRESS_SANITIZER
// What the libraries keep until exit is theirs; a leak report would fail every load.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}
#endif

namespace {

using ReaderProtocol::exitOutOfMemory;
using ReaderProtocol::exitRefused;

// A zip or entity bomb, or a file that asks for more than the machine has, must fail here
// rather than push the machine into swap; a loop without end must end.
void limitResources(const char *fileName)
{
    const rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    struct stat info;
    const double megabytes = stat(fileName, &info) == 0 ? double(info.st_size) / 1e6 : 0.0;
    const rlim_t seconds = rlim_t(10.0 + megabytes);
    const rlimit cpu = {seconds, seconds + 5};
    setrlimit(RLIMIT_CPU, &cpu);
#ifndef CORVANA_ADDRESS_SANITIZER
    // The sanitizer reserves terabytes of address space for its shadow.
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) {
        const rlim_t bytes = rlim_t(pages) / 4 * 3 * rlim_t(pageSize);
        const rlimit memory = {bytes, bytes};
        setrlimit(RLIMIT_AS, &memory);
    }
#endif
}

// No one reads what a reader whose parent has gone writes. The parent names itself, so that
// one gone before the signal was asked for is seen too.
bool parentAlive()
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const char *parent = std::getenv(ReaderProtocol::parentVariable);
    return !parent || std::atoll(parent) == getppid();
}

bool put(const void *bytes, size_t size)
{
    return std::fwrite(bytes, 1, size, stdout) == size;
}

template <typename T> bool putLittleEndian(T value)
{
    unsigned char bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    return put(bytes, sizeof(T));
}

int refuse(const std::string &message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    return exitRefused;
}

// The memory this process may take, which a file it ran out on needed at least: the least of
// the limits on its address space and its data (a thumbnailer sets that) and the machine's.
uint64_t memoryLimit()
{
    uint64_t bytes = uint64_t(sysconf(_SC_PHYS_PAGES)) * uint64_t(sysconf(_SC_PAGESIZE));
    for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit limit;
        if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            bytes = std::min<uint64_t>(bytes, limit.rlim_cur);
    }
    return bytes;
}

int outOfMemory()
{
    std::fprintf(stderr, "%s\n", ReaderProtocol::memoryLine(memoryLimit()).c_str());
    return exitOutOfMemory;
}

int run(const char *kind, const char *fileName)
{
    MeshOutput out;
    std::string error;
    const bool ply = std::strcmp(kind, "ply") == 0;
    const bool off = std::strcmp(kind, "off") == 0;
    int64_t faces = -1;
    bool read = false;
    if (std::strcmp(kind, "3mf") == 0)
        read = read3mf(fileName, out, error);
    else if (ply || off) {
        std::ifstream file(fileName, std::ios::binary);
        read = (faces = declaredFaces(file, ply, error)) >= -1 && readAssimp(fileName, out, error);
    } else if (std::strcmp(kind, "obj") == 0)
        read = readAssimp(fileName, out, error);
    else
        return refuse(std::string("unknown kind ") + kind);
    // Libraries that catch every exception report the one of memory as its name.
    if (error.find("bad_alloc") != std::string::npos)
        return outOfMemory();
    if (!read)
        return refuse(error);
    const uint64_t count = out.coordinates.size() / ReaderProtocol::coordinatesPerTriangle;
    if (count == 0)
        return refuse("it holds no triangles");
    if (faces >= 0 && count < uint64_t(faces))
        return refuse("it ends before the " + std::to_string(faces) +
                      " faces its header announces");
    for (float c : out.coordinates)
        if (!std::isfinite(c))
            return refuse("it holds a vertex whose coordinates are not finite numbers");
    if (!put(ReaderProtocol::magic, ReaderProtocol::magicBytes) ||
        !putLittleEndian(uint32_t(out.unit.size())) || !put(out.unit.data(), out.unit.size()) ||
        !putLittleEndian(count))
        return exitRefused;
    static_assert(sizeof(float) == 4, "floats are written as 32 bits");
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Millions of triangles: one write, not one a number.
    if (!put(out.coordinates.data(), out.coordinates.size() * sizeof(float)))
        return exitRefused;
#else
    for (float c : out.coordinates) {
        uint32_t bits;
        std::memcpy(&bits, &c, sizeof bits);
        if (!putLittleEndian(bits))
            return exitRefused;
    }
#endif
    return std::fflush(stdout) == 0 ? 0 : exitRefused;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: corvana-reader 3mf|obj|ply|off FILE\n");
        return exitRefused;
    }
    if (!parentAlive())
        return exitRefused;
    limitResources(argv[2]);
    try {
        return run(argv[1], argv[2]);
    } catch (const std::bad_alloc &) {
        return outOfMemory();
    } catch (const std::exception &e) {
        return refuse(e.what());
    }
}
