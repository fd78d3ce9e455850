#pragma once

// Replaces the global operator new of the program that includes this header (in one source
// file only): after a chosen number of large allocations every further large one throws
// std::bad_alloc, as when memory runs out part way through some work; or every one from a
// chosen size on does. Small allocations always
// succeed, so that Qt and the test itself go on working. Counting every large allocation,
// whichever thread makes it, lets a test fail each one in turn.

#include <atomic>
#include <cstdlib>
#include <new>

namespace failingNew {

// Allocations of at least this many bytes are large.
constexpr std::size_t largeBytes = 4096;

// Large allocations left before the rest fail; negative while none is to fail.
inline std::atomic<long> &left()
{
    static std::atomic<long> count{-1};
    return count;
}

inline std::atomic<long> &failures()
{
    static std::atomic<long> count{0};
    return count;
}

// Allocations of at least this many bytes fail; 0 while none is to fail by its size.
inline std::atomic<std::size_t> &failingBytes()
{
    static std::atomic<std::size_t> bytes{0};
    return bytes;
}

// Lets count more large allocations succeed and fails the rest, until never().
inline void failAfter(long count)
{
    failures() = 0;
    left() = count;
}

// Fails every allocation of at least bytes, until never(): a block that size is the work's
// own where the toolkit never asks for one.
inline void failFrom(std::size_t bytes)
{
    failures() = 0;
    failingBytes() = bytes;
}

inline void never()
{
    left() = -1;
    failingBytes() = 0;
}

inline bool mayAllocate(std::size_t size)
{
    const std::size_t limit = failingBytes().load(std::memory_order_relaxed);
    if (limit > 0 && size >= limit) {
        ++failures();
        return false;
    }
    if (size < largeBytes)
        return true;
    long n = left().load();
    while (n > 0) {
        if (left().compare_exchange_weak(n, n - 1))
            return true;
    }
    if (n < 0)
        return true;
    ++failures();
    return false;
}

} // namespace failingNew

void *operator new(std::size_t size)
{
    if (failingNew::mayAllocate(size)) {
        if (void *p = std::malloc(size > 0 ? size : 1))
            return p;
    }
    throw std::bad_alloc();
}

void *operator new[](std::size_t size)
{
    return ::operator new(size);
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return failingNew::mayAllocate(size) ? std::malloc(size > 0 ? size : 1) : nullptr;
}

void *operator new[](std::size_t size, const std::nothrow_t &tag) noexcept
{
    return ::operator new(size, tag);
}

void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete[](void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete(void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}

void operator delete[](void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}
