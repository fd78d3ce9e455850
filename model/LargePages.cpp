/*
 * Tunes how the system backs and recycles big memory blocks; on other platforms the functions do
 * nothing.
 */
#include "model/LargePages.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

void adviseLargePages(void *block, size_t bytes)
{
#ifdef __linux__
    const uintptr_t page = uintptr_t(1) << 21;
    if (bytes < 2 * page)
        return;
    // Rounds inwards to whole 2 MiB pages, so neighbouring memory is not advised: 3 MiB to 9 MiB
    // becomes 4 to 8.
    const uintptr_t begin = (uintptr_t(block) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(block) + bytes) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

void keepFreedMemory()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}
