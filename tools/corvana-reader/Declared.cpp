/*
 * Splits a stream into lines, words and numbers, and supplies the saturating sums and the wording
 * that the PLY and OFF checks share. A check first takes the size with streamSize, which leaves
 * the stream at its start, and then pulls lines through a Lines object, whose pointers hold only
 * until its next call. declaredFaces picks the check for the format and hands its result through
 * unchanged.
 */
#include "Declared.h"
#include "MeshOutput.h"

#include <algorithm>
#include <cstring>

namespace Declared {

Lines::Lines(std::istream &in, size_t limit) : in(in), block(size_t(1) << 16), limit(limit) {}

bool Lines::next(const char *&begin, const char *&end)
{
    // The last line given lay in carried, so it can be cleared only now, when the caller asks for
    // another.
    if (carriedGiven) {
        carried.clear();
        carriedGiven = false;
    }
    for (;;) {
        const char *from = block.data() + at;
        const char *last = block.data() + filled;
        const void *newline = std::memchr(from, '\n', size_t(last - from));
        if (newline) {
            const char *lineEnd = static_cast<const char *>(newline);
            at = size_t(lineEnd + 1 - block.data());
            consumed += lineEnd + 1 - from;
            if (carried.empty()) {
                begin = from;
                end = lineEnd;
                return true;
            }
            carry(from, lineEnd);
            break;
        }
        carry(from, last);
        consumed += last - from;
        in.read(block.data(), std::streamsize(block.size()));
        at = 0;
        filled = size_t(in.gcount());
        // A last line without a newline is still given; the end is reported only when nothing was
        // carried.
        if (filled == 0) {
            if (carried.empty())
                return false;
            break;
        }
    }
    begin = carried.data();
    end = begin + carried.size();
    carriedGiven = true;
    return true;
}

void Lines::carry(const char *from, const char *to)
{
    // With limit 10 and 8 bytes carried, 5 more add only 2; the inner min keeps the subtraction
    // from wrapping below zero.
    carried.append(from, std::min(size_t(to - from), limit - std::min(limit, carried.size())));
}

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

void split(const char *p, const char *end, std::vector<std::string> &words, size_t limit)
{
    // The limit counts words already in the vector, so offFaces can gather its header over several
    // lines.
    while (words.size() < limit) {
        while (p < end && blank(*p))
            ++p;
        if (p == end)
            return;
        const char *first = p;
        while (p < end && !blank(*p))
            ++p;
        words.emplace_back(first, p);
    }
}

bool nextNumber(const char *&p, const char *end, int64_t &value)
{
    while (p < end && blank(*p))
        ++p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+'))
        ++p;
    if (p == end || *p < '0' || *p > '9')
        return false;
    value = 0;
    // Digits that might overflow are passed over without being added, so p still ends after the
    // whole number.
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        if (value < INT64_MAX / 10)
            value = value * 10 + (*p - '0');
    if (negative)
        value = -value;
    return true;
}

bool wholeNumber(const std::string &word, int64_t &value)
{
    const char *p = word.data();
    const char *end = p + word.size();
    return nextNumber(p, end, value) && p == end;
}

int64_t streamSize(std::istream &in)
{
    in.seekg(0, std::ios::end);
    const int64_t size = in.tellg();
    in.seekg(0);
    return size;
}

int64_t plus(int64_t total, int64_t count, int64_t bytes)
{
    // Dividing first avoids the overflow: total 0, count INT64_MAX and 2 bytes give INT64_MAX,
    // which still compares as too large.
    if (bytes > 0 && count > (INT64_MAX - total) / bytes)
        return INT64_MAX;
    return total + count * bytes;
}

std::string counted(int64_t count, const std::string &name)
{
    const std::string plural = name == "vertex" ? "vertices"
                               : name == "face" ? "faces"
                                                : name + " elements";
    return std::to_string(count) + ' ' + plural;
}

std::string tooMany(const std::string &declared, int64_t size)
{
    return "it declares " + declared + ", more than its " + std::to_string(size) +
           " bytes can hold";
}

} // namespace Declared

int64_t declaredFaces(std::istream &file, bool ply, std::string &error)
{
    return ply ? Declared::plyFaces(file, error) : Declared::offFaces(file, error);
}
