#pragma once

// Replaces realloc in the test program that includes this header (in one source file only) so
// that, while armed, every request of at least a given size fails the way it does when memory
// runs out. Qt's strings grow through realloc, so this reaches text that operator new never
// sees; malloc is left alone, as the window system's connection takes its large buffers from
// it and would drop the connection. AddressSanitizer brings its own allocator, which this must
// not bypass: there it is left out and isAvailable() says so.

#include <atomic>
#include <cstddef>

namespace failingRealloc {

inline std::atomic<std::size_t> &threshold()
{
    static std::atomic<std::size_t> bytes{0};
    return bytes;
}

// Fails every request of at least bytes from now on, until never().
inline void failFrom(std::size_t bytes)
{
    threshold() = bytes;
}

inline void never()
{
    threshold() = 0;
}

inline bool fails(std::size_t size)
{
    const std::size_t limit = threshold().load(std::memory_order_relaxed);
    return limit > 0 && size >= limit;
}

} // namespace failingRealloc

#if defined(__SANITIZE_ADDRESS__)

namespace failingRealloc {
inline bool isAvailable()
{
    return false;
}
} // namespace failingRealloc

#else

extern "C" {
void *__libc_realloc(void *p, std::size_t size) noexcept;

void *realloc(void *p, std::size_t size) noexcept
{
    return failingRealloc::fails(size) ? nullptr : __libc_realloc(p, size);
}
}

namespace failingRealloc {
inline bool isAvailable()
{
    return true;
}
} // namespace failingRealloc

#endif
