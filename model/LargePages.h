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

// Lets the C library keep freed memory for the next allocation rather than hand it back at
// once: a software renderer frees and takes again its working memory for every draw, and
// fresh pages must each be faulted in, which on this kind of machine made a large model's first
// draw three times as slow. Blocks of 4 MB and more still go back to the system when freed.
void keepFreedMemory();
