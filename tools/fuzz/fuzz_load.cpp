// Feeds arbitrary bytes to the STL loader, as they are and as the body of an ASCII file.
#include "model/FileStl.h"
#include "model/StlLayout.h"

#include <cstdint>
#include <vector>

namespace {

void load(const unsigned char *data, size_t size)
{
    FileStl stl;
    if (!stl.loadImage(data, qint64(size), QStringLiteral("fuzz.stl")))
        return;
    const qint64 facets = stl.size() < StlLayout::firstFacet
                              ? 0
                              : (stl.size() - StlLayout::firstFacet) / StlLayout::facetBytes;
    if (stl.triangleCount() != facets)
        __builtin_trap();
    // Every record points at a whole facet inside the image.
    const unsigned char *first = stl.data() + StlLayout::firstFacet;
    const unsigned char *end = stl.data() + stl.size();
    for (const TriangleStl &t : stl.triangles()) {
        if (t.facet < first || t.facet + StlLayout::facetBytes > end ||
            (t.facet - first) % StlLayout::facetBytes != 0)
            __builtin_trap();
    }
    stl.setHeader(stl.header() + QString::fromUtf8("\xc3\xa9"));
    if (stl.header().toUtf8().size() > StlLayout::headerBytes)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    load(data, size);
    static const char head[] = "solid fuzz\nfacet ";
    std::vector<unsigned char> text(head, head + sizeof head - 1);
    text.insert(text.end(), data, data + size);
    load(text.data(), text.size());
    return 0;
}
