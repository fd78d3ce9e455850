// Feeds arbitrary bytes to the reader's check of what a PLY file declares (fuzz_ply) or an OFF
// file does (fuzz_off). The check runs on every such file before the library does: it must
// end, in a time that grows with the file, and say why whenever it refuses one.
#include "MeshOutput.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::istringstream file(std::string(reinterpret_cast<const char *>(data), size));
    std::string error;
    const int64_t faces = declaredFaces(file, FUZZ_PLY, error);
    if (faces < -2 || (faces == -2) == error.empty())
        __builtin_trap();
    return 0;
}
