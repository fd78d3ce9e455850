#include "MeshOutput.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Headers are short; comments may make them longer, never this long.
const std::streamsize headerLimit = 1 << 20;

std::string head(const char *fileName)
{
    std::ifstream file(fileName, std::ios::binary);
    std::string text(size_t(headerLimit), '\0');
    file.read(&text[0], headerLimit);
    text.resize(size_t(file.gcount()));
    return text;
}

// An ASCII PLY file holds one line per element, and the library fills what a file cut short
// leaves out with empty faces; one with fewer lines than its header announces is refused.
bool asciiPlyComplete(const char *fileName, int64_t elements)
{
    std::ifstream file(fileName, std::ios::binary);
    std::string line;
    while (std::getline(file, line) && line.rfind("end_header", 0) != 0) {
    }
    int64_t lines = 0;
    while (lines < elements && std::getline(file, line))
        if (line.find_first_not_of(" \t\r") != std::string::npos)
            ++lines;
    return lines >= elements;
}

int64_t plyFaces(const char *fileName, const std::string &text, std::string &error)
{
    // The library loops for ever on a header without its end.
    if (text.find("end_header") == std::string::npos) {
        error = "its header has no end_header line";
        return -2;
    }
    std::string line;
    bool ascii = false;
    int64_t elements = 0;
    int64_t faces = -1;
    size_t from = 0;
    while (from < text.size()) {
        const size_t end = text.find_first_of("\r\n", from);
        line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        from = end == std::string::npos ? text.size() : end + 1;
        std::istringstream words(line);
        std::string keyword, element;
        int64_t count = -1;
        words >> keyword;
        if (keyword == "end_header")
            break;
        if (keyword == "format" && words >> element)
            ascii = element == "ascii";
        if (keyword == "element" && words >> element >> count && count > 0) {
            elements += count;
            if (element == "face")
                faces = count;
        }
    }
    if (ascii && !asciiPlyComplete(fileName, elements)) {
        error = "it ends before the " + std::to_string(elements) + " elements its header announces";
        return -2;
    }
    return faces;
}

// A whole number at p, skipping blanks, as an input stream reads one; false where none starts.
bool nextNumber(const char *&p, const char *end, int64_t &value)
{
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\v' || *p == '\f'))
        ++p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+'))
        ++p;
    if (p == end || *p < '0' || *p > '9')
        return false;
    value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        if (value < INT64_MAX / 10)
            value = value * 10 + (*p - '0');
    if (negative)
        value = -value;
    return true;
}

// The library takes any index a face names, one beyond the vertices too; the faces' lines
// are checked against the count of vertices the header gives. Files of millions of faces are
// read in large blocks and split by hand: a string stream a line took longer than the library.
bool offIndicesValid(std::istream &lines, int64_t vertices, int64_t faces, std::string &error)
{
    std::vector<char> block(size_t(1) << 20);
    std::string carried;
    int64_t skipped = 0;
    int64_t checked = 0;
    auto checkLine = [&](const char *p, const char *end) {
        if (const void *hash = std::memchr(p, '#', size_t(end - p)))
            end = static_cast<const char *>(hash);
        int64_t corners = 0;
        if (!nextNumber(p, end, corners))
            return true;
        if (skipped < vertices) {
            ++skipped;
            return true;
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
        return true;
    };
    while (checked < faces && lines) {
        lines.read(block.data(), std::streamsize(block.size()));
        const char *p = block.data();
        const char *end = p + lines.gcount();
        if (lines.gcount() == 0)
            break;
        while (checked < faces) {
            const char *newline = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
            if (!newline) {
                carried.append(p, end);
                break;
            }
            bool valid;
            if (carried.empty()) {
                valid = checkLine(p, newline);
            } else {
                carried.append(p, newline);
                valid = checkLine(carried.data(), carried.data() + carried.size());
                carried.clear();
            }
            if (!valid)
                return false;
            p = newline + 1;
        }
    }
    return checked >= faces || carried.empty() ||
           checkLine(carried.data(), carried.data() + carried.size());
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

int64_t offFaces(const char *fileName, std::string &error)
{
    std::ifstream lines(fileName, std::ios::binary);
    std::string line;
    std::string words;
    while (std::getline(lines, line)) {
        line = line.substr(0, line.find('#'));
        words += line + ' ';
        std::istringstream split(words);
        std::string keyword;
        int64_t vertices = -1, faces = -1;
        if (!(split >> keyword))
            continue;
        if (!isOffKeyword(keyword)) {
            error = "it does not begin with OFF";
            return -2;
        }
        if (keyword.find('n') != std::string::npos) {
            int dimension = 0;
            if (!(split >> dimension))
                continue;
        }
        if (!(split >> vertices >> faces))
            continue;
        // The binary layout is refused by the library.
        std::string binary;
        if (split >> binary && binary == "BINARY")
            return faces;
        return offIndicesValid(lines, vertices, faces, error) ? faces : -2;
    }
    return -1;
}

} // namespace

int64_t declaredFaces(const char *fileName, bool ply, std::string &error)
{
    return ply ? plyFaces(fileName, head(fileName), error) : offFaces(fileName, error);
}
