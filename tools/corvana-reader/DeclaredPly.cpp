/*
 * Decides whether a PLY file is whole before its face count is believed. plyFaces reads the header
 * into a list of elements with their properties, compares the least space these can take with the
 * bytes after the header, and then walks the data itself, by byte counts for the binary formats
 * and by lines for ASCII. The order matters: the walks rely on counts and sizes the header reader
 * has accepted, and the size comparison turns away absurd counts before a walk starts. Each
 * refusal leaves its reason in error and ends as -2.
 */
#include "Declared.h"

#include <algorithm>
#include <cstring>

namespace Declared {

namespace {

// Headers are short; comments may make them longer, never this long.
const int64_t headerLimit = 1 << 20;

struct Property
{
    // The bytes of a list's count, 0 for a single value.
    int countBytes = 0;
    bool signedCount = false;
    // The bytes of the value, or of each of the list's.
    int bytes = 0;
};

struct Element
{
    std::string name;
    int64_t count = 0;
    std::vector<Property> properties;
};

// Elements and properties stay in the header's order, which is also the order of the data, so both
// walks can follow them straight through.
struct PlyHeader
{
    std::string format;
    std::vector<Element> elements;
    // Every property has a type the reader knows the size of.
    bool sized = true;
    // The offset of the first data byte from the start of the stream; -1 until end_header is
    // found.
    int64_t dataStart = -1;
};

// Gives 0 for a type not in the table and then leaves isSigned alone; the header reader turns that
// 0 into sized = false.
int typeBytes(const std::string &type, bool *isSigned = nullptr)
{
    static const struct
    {
        const char *name;
        int bytes;
        bool isSigned;
    } types[] = {
        {"char", 1, true},  {"int8", 1, true},    {"uchar", 1, false},  {"uint8", 1, false},
        {"short", 2, true}, {"int16", 2, true},   {"ushort", 2, false}, {"uint16", 2, false},
        {"int", 4, true},   {"int32", 4, true},   {"uint", 4, false},   {"uint32", 4, false},
        {"float", 4, true}, {"float32", 4, true}, {"double", 8, true},  {"float64", 8, true}};
    for (const auto &t : types)
        if (type == t.name) {
            if (isSigned)
                *isSigned = t.isSigned;
            return t.bytes;
        }
    return 0;
}

bool readPlyHeader(std::istream &in, PlyHeader &header, std::string &error)
{
    Lines lines(in, size_t(headerLimit));
    const char *begin = nullptr;
    const char *end = nullptr;
    std::vector<std::string> words;
    int64_t lineStart = 0;
    // No line that starts past the limit is looked at, and Lines keeps at most that many bytes of
    // a line carried across blocks, so a missing end_header cannot fill the memory.
    while (lineStart < headerLimit && lines.next(begin, end)) {
        // A line may end in a carriage return alone.
        for (const char *part = begin; part <= end;) {
            // In a line ended by \r\n the part after the \r is empty and yields no words. With
            // bare \r the whole header can be one line of many parts.
            const char *partEnd =
                static_cast<const char *>(std::memchr(part, '\r', size_t(end - part)));
            if (!partEnd)
                partEnd = end;
            words.clear();
            split(part, partEnd, words, 5);
            if (!words.empty() && words[0] == "end_header") {
                // The data begins after the line's end, whichever it is.
                const char *data = partEnd;
                if (data < end && *data == '\r')
                    ++data;
                // After \n or \r\n the data starts where the next line would. After a bare \r it
                // starts inside this line: a header of 200 bytes with lineStart 0 gives 200.
                header.dataStart = data == end ? lines.offset() : lineStart + (data - begin);
                return true;
            }
            int64_t count = 0;
            if (words.size() >= 2 && words[0] == "format") {
                header.format = words[1];
            } else if (words.size() >= 3 && words[0] == "element" && wholeNumber(words[2], count)) {
                if (count < 0) {
                    error = "its header declares " + counted(count, words[1]) +
                            ", and a count cannot be negative";
                    return false;
                }
                header.elements.push_back({words[1], count, {}});
            } else if (words.size() >= 3 && words[0] == "property" && !header.elements.empty()) {
                Property property;
                // A list line with fewer than five words falls to the other branch, where list is
                // no known type, so sized becomes false and the data is not walked.
                if (words[1] == "list" && words.size() >= 5) {
                    property.countBytes = typeBytes(words[2], &property.signedCount);
                    property.bytes = typeBytes(words[3]);
                    header.sized = header.sized && property.countBytes > 0;
                } else {
                    property.bytes = typeBytes(words[1]);
                }
                header.sized = header.sized && property.bytes > 0;
                header.elements.back().properties.push_back(property);
            }
            part = partEnd + 1;
        }
        lineStart = lines.offset();
    }
    // The library loops for ever on a header without its end.
    error = "its header has no end_header line";
    return false;
}

// The fewest bytes the elements take: in binary, their values and their lists' counts; in
// ASCII, a digit and a blank a value.
int64_t leastBytes(const PlyHeader &header, bool ascii)
{
    // Three vertices of three floats take 3 * 12 = 36 bytes in binary and at least 3 * 3 * 2 = 18
    // in ASCII. A list counts as empty, as its length is known only from the data.
    int64_t total = 0;
    for (const Element &element : header.elements) {
        int64_t bytes = 0;
        for (const Property &property : element.properties)
            bytes += ascii ? 2 : property.countBytes > 0 ? property.countBytes : property.bytes;
        total = plus(total, element.count, bytes);
    }
    return total;
}

// Bytes from a stream in large blocks.
class Bytes
{
public:
    explicit Bytes(std::istream &in) : in(in), block(size_t(1) << 16) {}
    // Moves on by n bytes, fewer where the stream ends first; gives how many.
    int64_t skip(int64_t n)
    {
        int64_t skipped = 0;
        // With a full block of 65536 bytes unread and n = 100000, the first round uses up the
        // block and the remaining 34464 come from the next.
        while (n - skipped > int64_t(filled - at)) {
            skipped += int64_t(filled - at);
            if (!refill())
                return skipped;
        }
        at += size_t(n - skipped);
        return n;
    }
    bool read(unsigned char *to, int n)
    {
        for (int i = 0; i < n; ++i) {
            if (at == filled && !refill())
                return false;
            to[i] = static_cast<unsigned char>(block[at++]);
        }
        return true;
    }

private:
    bool refill()
    {
        in.read(block.data(), std::streamsize(block.size()));
        at = 0;
        filled = size_t(in.gcount());
        return filled > 0;
    }
    std::istream &in;
    std::vector<char> block;
    size_t at = 0;
    size_t filled = 0;
};

int64_t listCount(const unsigned char *bytes, const Property &property, bool bigEndian)
{
    uint64_t value = 0;
    // Byte i of the result weighs 8 * i bits, so big-endian bytes are taken from the back: 00 03
    // gives 3.
    for (int i = 0; i < property.countBytes; ++i)
        value |= uint64_t(bytes[bigEndian ? property.countBytes - 1 - i : i]) << (8 * i);
    const int bits = 8 * property.countBytes;
    // A signed count with its top bit set is negative: the single byte FF is 255, and less 256
    // that gives -1.
    if (property.signedCount && bits < 64 && (value >> (bits - 1)) != 0)
        return int64_t(value) - (int64_t(1) << bits);
    return int64_t(value);
}

std::string cutIn(const Element &element, int64_t index)
{
    return "it is cut short, in " + element.name + ' ' + std::to_string(index + 1) + " of " +
           std::to_string(element.count);
}

std::string itemsOf(const Element &element)
{
    return element.name == "face" ? " corners" : " items";
}

// Walks the binary elements as the library reads them: the library takes a file cut short
// for a whole one, with what it could not read made up.
bool binaryPlyWhole(std::istream &in, const PlyHeader &header, std::string &error)
{
    const bool bigEndian = header.format == "binary_big_endian";
    Bytes bytes(in);
    for (const Element &element : header.elements) {
        int64_t fixed = 0;
        bool lists = false;
        for (const Property &property : element.properties) {
            fixed += property.bytes;
            lists = lists || property.countBytes > 0;
        }
        // Without lists each element has the same size, so the whole run is skipped at once.
        if (!lists) {
            const int64_t need = plus(0, element.count, fixed);
            const int64_t got = bytes.skip(need);
            if (got < need) {
                // The quotient is the index of the element that was cut: 30 bytes of 12-byte
                // vertices end in index 2, named vertex 3. fixed is not zero here, since need
                // would then be 0 and got could not fall short.
                error = cutIn(element, got / fixed);
                return false;
            }
            continue;
        }
        // A list's count decides how many bytes follow it, so these elements have to be read one
        // by one.
        for (int64_t i = 0; i < element.count; ++i)
            for (const Property &property : element.properties) {
                unsigned char count[8];
                if (property.countBytes == 0) {
                    if (bytes.skip(property.bytes) < property.bytes) {
                        error = cutIn(element, i);
                        return false;
                    }
                    continue;
                }
                if (!bytes.read(count, property.countBytes)) {
                    error = cutIn(element, i);
                    return false;
                }
                const int64_t items = listCount(count, property, bigEndian);
                if (items < 0) {
                    error = element.name + ' ' + std::to_string(i + 1) + " declares " +
                            std::to_string(items) + itemsOf(element);
                    return false;
                }
                const int64_t need = plus(0, items, property.bytes);
                if (bytes.skip(need) < need) {
                    error = cutIn(element, i);
                    return false;
                }
            }
    }
    return true;
}

// An ASCII PLY file holds one line per element; the library fills what a file cut short
// leaves out with empty faces, and takes the corners a face lacks from the lines after it.
bool asciiPlyWhole(std::istream &in, const PlyHeader &header, std::string &error)
{
    Lines lines(in);
    const char *begin = nullptr;
    const char *end = nullptr;
    int64_t total = 0;
    for (const Element &element : header.elements)
        total = plus(total, element.count, 1);
    std::vector<const char *> words;
    for (const Element &element : header.elements)
        for (int64_t i = 0; i < element.count; ++i) {
            words.clear();
            while (words.empty()) {
                if (!lines.next(begin, end)) {
                    error = "it ends before the " + std::to_string(total) +
                            " elements its header announces";
                    return false;
                }
                for (const char *p = begin; p < end;) {
                    while (p < end && blank(*p))
                        ++p;
                    if (p < end)
                        words.push_back(p);
                    while (p < end && !blank(*p))
                        ++p;
                }
            }
            size_t taken = 0;
            int64_t declared = -1;
            int lists = 0;
            for (const Property &property : element.properties) {
                // Once the words run out, each remaining property still adds one, so taken ends
                // above words.size() and the line is refused.
                if (property.countBytes == 0 || taken >= words.size()) {
                    ++taken;
                    continue;
                }
                const char *p = words[taken++];
                if (!nextNumber(p, end, declared) || declared < 0) {
                    error = element.name + ' ' + std::to_string(i + 1) +
                            " does not begin its list with a count of" + itemsOf(element);
                    return false;
                }
                ++lists;
                // The cap keeps a huge count from overflowing taken, yet a count beyond the line
                // still overshoots it, since the count's own word is already included.
                taken += size_t(std::min<int64_t>(declared, int64_t(words.size())));
            }
            if (taken == words.size())
                continue;
            const std::string which = element.name + ' ' + std::to_string(i + 1);
            if (lists == 1) {
                const int64_t held = int64_t(words.size()) - int64_t(element.properties.size());
                error = which + " declares " + std::to_string(declared) + itemsOf(element) +
                        " but holds " + std::to_string(std::max<int64_t>(held, 0));
            } else {
                error = which + " holds " + std::to_string(words.size()) +
                        " values where its properties take " + std::to_string(taken);
            }
            return false;
        }
    return true;
}

} // namespace

int64_t plyFaces(std::istream &in, std::string &error)
{
    const int64_t size = streamSize(in);
    PlyHeader header;
    if (!readPlyHeader(in, header, error))
        return -2;
    const bool ascii = header.format == "ascii";
    const bool binary =
        header.format == "binary_little_endian" || header.format == "binary_big_endian";
    // The last ASCII value needs no blank after it, hence the 1 taken off. A header with an
    // unknown type or format skips this comparison and the walks, and only its face count is used.
    if (header.sized && (ascii || binary) &&
        leastBytes(header, ascii) - (ascii ? 1 : 0) > size - header.dataStart) {
        std::string declared;
        for (size_t i = 0; i < header.elements.size(); ++i)
            declared += (i == 0                            ? ""
                         : i + 1 == header.elements.size() ? " and "
                                                           : ", ") +
                        counted(header.elements[i].count, header.elements[i].name);
        error = tooMany(declared, size);
        return -2;
    }
    // The header reader fetches whole blocks and may have run into the end of the stream; that
    // failure state has to be cleared before the seek back to the data can work.
    in.clear();
    in.seekg(header.dataStart);
    if (header.sized && ((ascii && !asciiPlyWhole(in, header, error)) ||
                         (binary && !binaryPlyWhole(in, header, error))))
        return -2;
    for (const Element &element : header.elements)
        if (element.name == "face")
            return element.count;
    return -1;
}

} // namespace Declared
