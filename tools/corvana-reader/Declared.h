#pragma once

// What the checks of PLY and OFF files share: a stream's lines and the numbers and words in
// them, read faster than a string stream reads them.

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace Declared {

// The lines of a stream, read in large blocks and split by hand: a string stream a line took
// longer than the library. A line split between two blocks is carried into the next, its
// first limit bytes only.
class Lines
{
public:
    explicit Lines(std::istream &in, size_t limit = SIZE_MAX);
    // The next line without its end; false at the end of the stream.
    bool next(const char *&begin, const char *&end);
    // The bytes up to the end of the last line given.
    int64_t offset() const { return consumed; }

private:
    void carry(const char *from, const char *to);
    std::istream &in;
    std::vector<char> block;
    size_t limit;
    size_t at = 0;
    size_t filled = 0;
    std::string carried;
    bool carriedGiven = false;
    int64_t consumed = 0;
};

bool blank(char c);
// The words between blanks, appended to words until it holds limit.
void split(const char *p, const char *end, std::vector<std::string> &words, size_t limit);
// A whole number at p, skipping blanks, as an input stream reads one; false where none starts.
bool nextNumber(const char *&p, const char *end, int64_t &value);
// The word is a whole number and nothing else.
bool wholeNumber(const std::string &word, int64_t &value);
int64_t streamSize(std::istream &in);
// count elements of bytes each, added to total without overflow.
int64_t plus(int64_t total, int64_t count, int64_t bytes);
// "12 faces", "8 vertices", "3 edge elements".
std::string counted(int64_t count, const std::string &name);
std::string tooMany(const std::string &declared, int64_t size);

int64_t plyFaces(std::istream &in, std::string &error);
int64_t offFaces(std::istream &in, std::string &error);

} // namespace Declared
