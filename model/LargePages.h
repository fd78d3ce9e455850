#pragma once

#include <cstddef>
#include <vector>

// Asks for large pages for a large block not touched yet: on this kind of machine, faulting
// in hundreds of megabytes page by page costs more than reading the file.
void adviseLargePages(void *block, size_t bytes);

// Makes the process start again with every large block the C library hands out on large
// pages, unless it already does; returns only when it could not. The OpenGL driver zeroes each
// buffer it allocates, and faulting a model's buffers in page by page took longer than the
// rest of its first frame. The C library reads this setting only when a program starts.
void restartWithLargePages(char **argv);

// Makes room for count items in an empty vector, on large pages where it is large.
template <typename T> void reserveLarge(std::vector<T> &items, size_t count)
{
    items.reserve(count);
    adviseLargePages(items.data(), count * sizeof(T));
}
