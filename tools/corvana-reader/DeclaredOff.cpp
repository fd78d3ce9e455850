#include "Declared.h"

#include <cstring>

namespace Declared {

namespace {

// The library takes any index a face names, one beyond the vertices too; the faces' lines
// are checked against the count of vertices the header gives.
bool offIndicesValid(Lines &lines, int64_t vertices, int64_t faces, std::string &error)
{
    int64_t skipped = 0;
    int64_t checked = 0;
    const char *p = nullptr;
    const char *end = nullptr;
    while (checked < faces && lines.next(p, end)) {
        if (const void *hash = std::memchr(p, '#', size_t(end - p)))
            end = static_cast<const char *>(hash);
        int64_t corners = 0;
        if (!nextNumber(p, end, corners))
            continue;
        if (skipped < vertices) {
            ++skipped;
            continue;
        }
        ++checked;
        for (int64_t k = 0; k < corners; ++k) {
            int64_t index = -1;
            if (!nextNumber(p, end, index) || index < 0 || index >= vertices) {
                error = "face " + std::to_string(checked) + " names a vertex the " +
                        std::to_string(vertices) + " vertices do not hold";
                return false;
            }
        }
    }
    return true;
}

// OFF with its optional prefixes, each at most once and in this order: ST, C, N, 4, n.
bool isOffKeyword(const std::string &word)
{
    size_t at = 0;
    for (const char *prefix : {"ST", "C", "N", "4", "n"})
        if (word.compare(at, std::strlen(prefix), prefix) == 0)
            at += std::strlen(prefix);
    return word.compare(at, std::string::npos, "OFF") == 0;
}

} // namespace

int64_t offFaces(std::istream &in, std::string &error)
{
    const int64_t size = streamSize(in);
    Lines lines(in);
    const char *begin = nullptr;
    const char *end = nullptr;
    // The keyword, the dimension where the keyword asks for one, the counts and a word after.
    std::vector<std::string> words;
    while (lines.next(begin, end)) {
        if (const void *hash = std::memchr(begin, '#', size_t(end - begin)))
            end = static_cast<const char *>(hash);
        split(begin, end, words, 5);
        if (words.empty())
            continue;
        if (!isOffKeyword(words[0])) {
            error = "it does not begin with OFF";
            return -2;
        }
        const size_t first = words[0].find('n') == std::string::npos ? 1 : 2;
        if (words.size() < first + 2)
            continue;
        int64_t vertices = -1;
        int64_t faces = -1;
        if (!wholeNumber(words[first], vertices) || !wholeNumber(words[first + 1], faces))
            return -1;
        const std::string declared = counted(vertices, "vertex") + " and " + counted(faces, "face");
        if (vertices < 0 || faces < 0) {
            error = "it declares " + declared + ", and a count cannot be negative";
            return -2;
        }
        // The binary layout is refused by the library.
        if (words.size() > first + 2 && words[first + 2] == "BINARY")
            return faces;
        // A value and a blank at least for each vertex and face.
        if (plus(plus(0, vertices, 2), faces, 2) - 1 > size) {
            error = tooMany(declared, size);
            return -2;
        }
        return offIndicesValid(lines, vertices, faces, error) ? faces : -2;
    }
    return -1;
}

} // namespace Declared
