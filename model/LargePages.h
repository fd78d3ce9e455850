#pragma once

#include <cstddef>
#include <vector>

// Asks for large pages for a large block not touched yet: on this kind of machine, faulting
// in hundreds of megabytes page by page costs more than reading the file.
void adviseLargePages(void *block, size_t bytes);

// Makes room for count items in an empty vector, on large pages where it is large.
template <typename T> void reserveLarge(std::vector<T> &items, size_t count)
{
    items.reserve(count);
    adviseLargePages(items.data(), count * sizeof(T));
}
