#include "model/FileStl.h"
#include "model/StlLayout.h"
#include "model/TextEscape.h"

#include <QDir>
#include <QtEndian>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using StlLayout::facetBytes;
using StlLayout::firstFacet;
using StlLayout::headerBytes;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Keywords are matched without regard to letter case; keyword is lower case.
bool equalsKeyword(const char *begin, const char *end, const char *keyword)
{
    for (; begin < end; ++begin, ++keyword) {
        const char c = *begin >= 'A' && *begin <= 'Z' ? char(*begin - 'A' + 'a') : *begin;
        if (*keyword == 0 || c != *keyword)
            return false;
    }
    return *keyword == 0;
}

bool startsWithSolid(const char *begin, const char *end)
{
    return end - begin >= 5 && equalsKeyword(begin, begin + 5, "solid");
}

const char *skipBlanks(const char *p, const char *end)
{
    while (p < end && isBlank(*p))
        ++p;
    return p;
}

const char *skipToken(const char *p, const char *end)
{
    while (p < end && !isBlank(*p))
        ++p;
    return p;
}

// A line ends at LF, at CR LF, and at a CR alone.
bool endsLine(const char *p, const char *end)
{
    return *p == '\n' || (*p == '\r' && (p + 1 == end || p[1] != '\n'));
}

const char *lineEnd(const char *p, const char *end)
{
    while (p < end && *p != '\n' && *p != '\r')
        ++p;
    return p;
}

// The words of ASCII STL, "solid" only as a word of its own.
bool isStlWord(const char *begin, const char *end)
{
    static const char *const keywords[] = {"solid",  "facet",   "normal",   "outer",   "loop",
                                           "vertex", "endloop", "endfacet", "endsolid"};
    for (const char *keyword : keywords) {
        if (equalsKeyword(begin, end, keyword))
            return true;
    }
    return false;
}

bool startsPart(const char *begin, const char *end, bool solid)
{
    return equalsKeyword(begin, end, "facet") || equalsKeyword(begin, end, "endsolid") ||
           (solid && startsWithSolid(begin, end));
}

// Where the name after "solid" or "endsolid", beginning at from, ends. Normally at the end of
// its line; but where the text after that line does not go on with a facet, an end or (after
// an end, beforeSolid) another solid, the lines were not broken where the words are, and the
// name ends before the first such word on its own line.
const char *nameEnd(const char *from, const char *end, bool beforeSolid)
{
    const char *eol = lineEnd(from, end);
    const char *next = skipBlanks(eol, end);
    if (eol < end && (next == end || startsPart(next, skipToken(next, end), beforeSolid)))
        return eol;
    for (const char *p = skipBlanks(from, eol); p < eol; p = skipBlanks(p, eol)) {
        const char *stop = skipToken(p, eol);
        if (startsPart(p, stop, beforeSolid))
            return p;
        p = stop;
    }
    return eol;
}

// Text that begins with UTF-8 byte-order marks (some tools add one to a file that has one) is
// read after them.
const char *skipByteOrderMark(const char *begin, const char *end)
{
    while (end - begin >= 3 && std::memcmp(begin, "\xef\xbb\xbf", 3) == 0)
        begin += 3;
    return begin;
}

// Whether a number too large or too small for a double is too large: the power of ten of its
// first significant digit is positive. Such a number is far from 1 either way.
bool isHuge(const char *p, const char *end)
{
    if (p < end && (*p == '-' || *p == '+'))
        ++p;
    qint64 power = 0;
    bool significant = false;
    bool point = false;
    for (; p < end && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            point = true;
        } else if (!significant && *p == '0') {
            if (point)
                --power;
        } else if (!point) {
            significant = true;
            ++power;
        } else if (!significant) {
            significant = true;
        }
    }
    qint64 exponent = 0;
    bool negative = false;
    if (p < end)
        ++p;
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    for (; p < end && exponent < 1000000000; ++p)
        exponent = exponent * 10 + (*p - '0');
    return power + (negative ? -exponent : exponent) > 0;
}

// Locale-independent. A number beyond float's range becomes infinite, however far beyond;
// one too small for it becomes the nearest subnormal or zero, however small. Binary files
// hold both.
bool parseFloat(const char *begin, const char *end, float &value)
{
    if (begin < end && *begin == '+' && end - begin > 1 && begin[1] != '-')
        ++begin;
    const std::from_chars_result r = std::from_chars(begin, end, value);
    if (r.ptr != end)
        return false;
    if (r.ec == std::errc())
        return true;
    if (r.ec != std::errc::result_out_of_range)
        return false;
    const bool negative = *begin == '-';
    const float infinity = std::numeric_limits<float>::infinity();
    double wide = 0.0;
    const std::from_chars_result w = std::from_chars(begin, end, wide);
    if (w.ptr != end)
        return false;
    if (w.ec == std::errc::result_out_of_range)
        value = isHuge(begin, end) ? (negative ? -infinity : infinity) : (negative ? -0.0f : 0.0f);
    else if (w.ec != std::errc())
        return false;
    else if (std::fabs(wide) > double(std::numeric_limits<float>::max()))
        value = negative ? -infinity : infinity;
    else
        value = float(wide);
    return true;
}

// Blank-separated tokens with the line each begins on.
class Lexer
{
public:
    Lexer(const char *begin, const char *end) : m_p(begin), m_end(end) {}

    // False at the end of the text.
    bool next()
    {
        while (m_p < m_end && isBlank(*m_p)) {
            if (endsLine(m_p, m_end))
                ++m_line;
            ++m_p;
        }
        m_begin = m_p;
        m_p = skipToken(m_p, m_end);
        if (m_begin == m_p)
            return false;
        m_tokenLine = m_line;
        return true;
    }

    bool is(const char *keyword) const { return equalsKeyword(m_begin, m_p, keyword); }
    bool isKeyword() const { return isStlWord(m_begin, m_p) || startsWithSolid(m_begin, m_p); }
    // Goes past the rest of the line of the last token, a line of other words such as the
    // comments some writers add, unless a word of STL is in it: then the line may hold part
    // of a facet, and nothing is skipped.
    bool skipLine()
    {
        const char *eol = lineEnd(m_p, m_end);
        for (const char *p = skipBlanks(m_p, eol); p < eol; p = skipBlanks(p, eol)) {
            const char *stop = skipToken(p, eol);
            if (isStlWord(p, stop))
                return false;
            p = stop;
        }
        m_p = eol;
        return true;
    }
    const char *begin() const { return m_begin; }
    const char *end() const { return m_p; }
    // The line of the last token found.
    qint64 line() const { return m_tokenLine; }

    // Continues after the name that begins at from (see nameEnd) and returns it without
    // surrounding blanks.
    QByteArray name(const char *from, bool beforeSolid)
    {
        const char *stop = nameEnd(from, m_end, beforeSolid);
        m_p = stop;
        const char *b = skipBlanks(from, stop);
        while (stop > b && isBlank(stop[-1]))
            --stop;
        return QByteArray(b, int(stop - b));
    }

    QString quoted() const
    {
        const int shownBytes = 32;
        const QByteArray token(m_begin, int(qMin<qint64>(m_p - m_begin, shownBytes)));
        return QLatin1Char('"') + escapeText(token) +
               (m_p - m_begin > shownBytes ? QStringLiteral("...\"") : QStringLiteral("\""));
    }

private:
    const char *m_p;
    const char *m_end;
    const char *m_begin = nullptr;
    qint64 m_line = 1;
    qint64 m_tokenLine = 1;
};

class Importer
{
public:
    Importer(const char *begin, const char *end, unsigned char *out, const CHash::Report &report)
        : m_lexer(begin, end), m_out(out), m_text(begin), m_size(end - begin), m_report(report)
    {}

    bool run()
    {
        // Text that is not known to begin so (see FileStl::isText) may begin otherwise.
        if (!m_lexer.next())
            return fail(QStringLiteral("the file holds nothing but blanks"));
        if (!startsWithSolid(m_lexer.begin(), m_lexer.end()))
            return fail(QStringLiteral("expected \"solid\", found %1").arg(m_lexer.quoted()));
        m_name = m_lexer.name(m_lexer.begin() + 5, false);

        unsigned char *facet = m_out + firstFacet;
        bool ended = false;
        for (;;) {
            // A missing end is accepted, and so is anything after it but another solid.
            if (!m_lexer.next())
                break;
            if (m_lexer.is("endsolid")) {
                ended = true;
                m_lexer.name(m_lexer.end(), true);
                if (!m_lexer.next() || !startsWithSolid(m_lexer.begin(), m_lexer.end()))
                    break;
                m_lexer.name(m_lexer.begin() + 5, false);
                continue;
            }
            // Some writers repeat the first line.
            if (startsWithSolid(m_lexer.begin(), m_lexer.end())) {
                m_lexer.name(m_lexer.begin() + 5, false);
                continue;
            }
            if (!m_lexer.is("facet")) {
                if (!m_lexer.isKeyword() && m_lexer.skipLine())
                    continue;
                return fail(QStringLiteral("expected \"facet\" or \"endsolid\", found %1")
                                .arg(m_lexer.quoted()));
            }
            if (!readFacet(facet))
                return false;
            facet += facetBytes;
            ++m_count;
            if (m_report && m_count % 4096 == 0 && !m_report(m_lexer.begin() - m_text, m_size)) {
                m_cancelled = true;
                return false;
            }
        }
        // Text that names a solid and goes on with neither is not taken for an empty model.
        if (m_count == 0 && !ended)
            return fail(QStringLiteral("the file ends before any \"facet\" or \"endsolid\""));
        qToLittleEndian<quint32>(quint32(m_count), m_out + StlLayout::countOffset);
        return true;
    }

    bool cancelled() const { return m_cancelled; }
    // The name of the (first) solid.
    const QByteArray &name() const { return m_name; }
    qint64 count() const { return m_count; }
    // Where the import failed.
    qint64 line() const { return m_line; }
    const QString &reason() const { return m_reason; }

private:
    bool fail(const QString &reason)
    {
        m_line = m_lexer.line();
        m_reason = reason;
        return false;
    }

    bool truncated()
    {
        return fail(
            QStringLiteral("the file ends inside the facet begun on line %1").arg(m_facetLine));
    }

    // The next token, which must be there.
    bool expectToken() { return m_lexer.next() || truncated(); }

    bool readVector3(unsigned char *p, bool lenient)
    {
        float v[3];
        for (float &c : v) {
            if (!expectToken())
                return false;
            if (m_lexer.isKeyword())
                return fail(QStringLiteral("a number is missing before %1").arg(m_lexer.quoted()));
            if (!parseFloat(m_lexer.begin(), m_lexer.end(), c)) {
                if (!lenient)
                    return fail(QStringLiteral("%1 is not a valid number").arg(m_lexer.quoted()));
                // Writers spell a normal that is not a number in many ways; it is only shading.
                c = std::numeric_limits<float>::quiet_NaN();
            }
        }
        writeVector(p, QVector3D(v[0], v[1], v[2]));
        return true;
    }

    bool readFacet(unsigned char *facet)
    {
        m_facetLine = m_lexer.line();
        if (!expectToken())
            return false;
        if (m_lexer.is("normal")) {
            if (!readVector3(facet, true) || !expectToken())
                return false;
        } else {
            writeVector(facet, QVector3D());
        }
        if (m_lexer.is("outer")) {
            if (!expectToken())
                return false;
            if (!m_lexer.is("loop"))
                return fail(QStringLiteral("expected \"loop\" after \"outer\", found %1")
                                .arg(m_lexer.quoted()));
            if (!expectToken())
                return false;
        }
        int vertices = 0;
        while (m_lexer.is("vertex")) {
            if (vertices == 3)
                return fail(
                    QStringLiteral("the facet begun on line %1 has more than three vertices")
                        .arg(m_facetLine));
            ++vertices;
            if (!readVector3(facet + StlLayout::vectorBytes * vertices, false) || !expectToken())
                return false;
        }
        if (vertices < 3)
            return fail(
                QStringLiteral("the facet begun on line %1 has %2 instead of three vertices")
                    .arg(m_facetLine)
                    .arg(vertices));
        if (m_lexer.is("endloop") && !expectToken())
            return false;
        if (!m_lexer.is("endfacet"))
            return fail(QStringLiteral("expected \"endfacet\", found %1").arg(m_lexer.quoted()));
        facet[StlLayout::attributeOffset] = 0;
        facet[StlLayout::attributeOffset + 1] = 0;
        return true;
    }

    Lexer m_lexer;
    unsigned char *m_out;
    const char *m_text;
    qint64 m_size;
    const CHash::Report &m_report;
    bool m_cancelled = false;
    qint64 m_count = 0;
    qint64 m_facetLine = 0;
    qint64 m_line = 0;
    QString m_reason;
    QByteArray m_name;
};

} // namespace

bool FileStl::isText(const Image &image)
{
    static const auto textBytes = [] {
        std::array<bool, 256> table{};
        for (int c = 0; c < 256; ++c)
            table[size_t(c)] = (c >= 0x20 && c != 0x7f) || isBlank(char(c));
        return table;
    }();
    const unsigned char *bytes = image.bytes.get();
    for (qint64 i = 0; i < image.size; ++i) {
        if (!textBytes[bytes[i]])
            return false;
    }
    return image.size > 0;
}

bool FileStl::isAscii(const Image &image)
{
    const char *begin = reinterpret_cast<const char *>(image.bytes.get());
    const char *end = begin + image.size;
    // Text holds no zero byte; a binary header that reads like text is followed by some.
    if (const void *zero = std::memchr(begin, 0, size_t(end - begin)))
        end = static_cast<const char *>(zero);
    const char *p = skipBlanks(skipByteOrderMark(begin, end), end);
    if (!startsWithSolid(p, end))
        return false;
    const char *q = skipBlanks(nameEnd(p + 5, end, false), end);
    const char *stop = skipToken(q, end);
    return equalsKeyword(q, stop, "facet") || equalsKeyword(q, stop, "endsolid");
}

QString FileStl::utf16Encoding(const Image &image)
{
    const unsigned char *bytes = image.bytes.get();
    // Each byte order, from the byte-order mark when there is one.
    for (const bool little : {true, false}) {
        qint64 i = 0;
        if (image.size >= 2 && bytes[0] == (little ? 0xff : 0xfe) &&
            bytes[1] == (little ? 0xfe : 0xff))
            i = 2;
        const auto unit = [&](qint64 at) {
            return little ? bytes[at] | bytes[at + 1] << 8 : bytes[at] << 8 | bytes[at + 1];
        };
        while (i + 1 < image.size && unit(i) < 0x80 && isBlank(char(unit(i))))
            i += 2;
        char word[5];
        int n = 0;
        for (; n < 5 && i + 1 < image.size && unit(i) < 0x80; ++n, i += 2)
            word[n] = char(unit(i));
        if (n == 5 && equalsKeyword(word, word + 5, "solid"))
            return little ? QStringLiteral("UTF-16 (little-endian)")
                          : QStringLiteral("UTF-16 (big-endian)");
    }
    return QString();
}

bool FileStl::importAscii(const Image &text, Image &binary, const QString &fileName, QString *error,
                          const Report &report)
{
    // Every facet takes more than 50 bytes of text, so the binary image is never larger
    // than the header plus the text.
    Bytes out = allocate(firstFacet + text.size);
    if (!out) {
        if (error)
            *error = notEnoughMemory(
                QStringLiteral("load \"%1\"").arg(escapeText(QDir::toNativeSeparators(fileName))),
                firstFacet + text.size);
        return false;
    }
    const char *begin = reinterpret_cast<const char *>(text.bytes.get());
    const char *end = begin + text.size;
    Importer importer(skipByteOrderMark(begin, end), end, out.get(), report);
    if (!importer.run()) {
        if (error && importer.cancelled())
            *error = QStringLiteral("Loading \"%1\" was cancelled.")
                         .arg(escapeText(QDir::toNativeSeparators(fileName)));
        else if (error)
            *error = QStringLiteral("Cannot load \"%1\": line %2: %3.")
                         .arg(escapeText(QDir::toNativeSeparators(fileName)))
                         .arg(importer.line())
                         .arg(importer.reason());
        return false;
    }
    unsigned char *header = out.get();
    const int used = utf8Prefix(importer.name(), headerBytes);
    std::memcpy(header, importer.name().constData(), size_t(used));
    std::memset(header + used, 0, size_t(headerBytes - used));
    binary.size = firstFacet + facetBytes * importer.count();
    // Shrinking in place; the larger block stays valid if that is refused.
    if (void *shrunk = std::realloc(out.get(), size_t(binary.size))) {
        out.release();
        out.reset(static_cast<unsigned char *>(shrunk));
    }
    binary.bytes = std::move(out);
    return true;
}
