// Loaded before everything else (LD_PRELOAD), makes allocations fail as on a machine whose
// memory ran out: malloc, calloc, realloc, reallocarray and the aligned allocations return null
// with ENOMEM, and with them operator new, which takes its memory from malloc and aligned_alloc.
//
// CORVANA_FAIL_ALLOC is "first" or "first:count": allocations are counted from 1 while the
// program's QCoreApplication exists, on every thread, and from the first-th on count of them
// (all when no count is given) fail; "0" fails none and writes on standard error, at exit, how
// many were made. The rule is the started program's own: it is taken out of the environment
// that programs it starts inherit. What comes before and after always succeeds: the C
// library's, the C++ library's and Qt's own start-up, which may abort on a failed allocation
// (Qt's thread data and GLib's main context, which the application object makes, do), and
// Qt's teardown once the program is done.
//
// A test that runs with this module loaded calls failAllocations(first, count) on itself
// instead: counting starts again from that call, on the threads started after it and the
// threads those start, so that the window goes on serving events while a load on a thread
// fails; a first of 0 counts and fails none. allocationsCounted() says how many were counted.

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void __libc_free(void *block);
}

namespace {

// Allocations are counted while armed.
std::atomic<bool> armed{false};
std::atomic<long> made{0};
std::atomic<long> failFirst{0};
std::atomic<long> failCount{-1};
// Set by failAllocations: only marked threads count.
std::atomic<bool> markedOnly{false};
thread_local bool marked = false;
bool reportAtExit = false;

bool fails()
{
    if (!armed.load(std::memory_order_relaxed) || (markedOnly && !marked))
        return false;
    const long call = ++made;
    const long first = failFirst;
    const long count = failCount;
    return first > 0 && call >= first && (count < 0 || call < first + count);
}

void *failed()
{
    errno = ENOMEM;
    return nullptr;
}

void takeRule()
{
    if (const char *rule = std::getenv("CORVANA_FAIL_ALLOC")) {
        char *rest = nullptr;
        failFirst = std::strtol(rule, &rest, 10);
        failCount = *rest == ':' ? std::strtol(rest + 1, nullptr, 10) : -1;
        reportAtExit = failFirst == 0;
        armed = true;
        ::unsetenv("CORVANA_FAIL_ALLOC");
    }
}

__attribute__((destructor)) void report()
{
    if (!reportAtExit)
        return;
    char text[64];
    const int length = std::snprintf(text, sizeof text, "allocations: %ld\n", made.load());
    if (length > 0 && ::write(STDERR_FILENO, text, size_t(length)) < 0)
        return;
}

struct Start
{
    void *(*routine)(void *);
    void *argument;
    bool marked;
};

void *startMarked(void *start)
{
    const Start s = *static_cast<Start *>(start);
    __libc_free(start);
    marked = s.marked;
    return s.routine(s.argument);
}

} // namespace

extern "C" {

void failAllocations(long first, long count)
{
    armed = false;
    made = 0;
    failFirst = first;
    failCount = count;
    markedOnly = true;
    armed = true;
}

long allocationsCounted()
{
    return made;
}

// QCoreApplication::QCoreApplication(int &, char **, int)
void _ZN16QCoreApplicationC1ERiPPci(void *application, int &argc, char **argv, int flags)
{
    using Make = void (*)(void *, int &, char **, int);
    const Make real = reinterpret_cast<Make>(dlsym(RTLD_NEXT, "_ZN16QCoreApplicationC1ERiPPci"));
    real(application, argc, argv, flags);
    takeRule();
}

// QCoreApplication::~QCoreApplication()
void _ZN16QCoreApplicationD1Ev(void *application)
{
    using End = void (*)(void *);
    static const End real = reinterpret_cast<End>(dlsym(RTLD_NEXT, "_ZN16QCoreApplicationD1Ev"));
    if (!markedOnly)
        armed = false;
    real(application);
}

int pthread_create(pthread_t *thread, const pthread_attr_t *attr, void *(*routine)(void *),
                   void *argument)
{
    using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static const Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    auto *start = static_cast<Start *>(__libc_malloc(sizeof(Start)));
    if (!start)
        return EAGAIN;
    *start = {routine, argument, marked || (markedOnly && armed)};
    const int result = real(thread, attr, startMarked, start);
    if (result != 0)
        __libc_free(start);
    return result;
}

void *malloc(size_t size)
{
    return fails() ? failed() : __libc_malloc(size);
}

void *calloc(size_t count, size_t size)
{
    return fails() ? failed() : __libc_calloc(count, size);
}

void *realloc(void *block, size_t size)
{
    // A realloc to 0 frees, which cannot fail.
    if (block && size == 0)
        return __libc_realloc(block, size);
    return fails() ? failed() : __libc_realloc(block, size);
}

void *reallocarray(void *block, size_t count, size_t size)
{
    size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes))
        return failed();
    return realloc(block, bytes);
}

void *aligned_alloc(size_t alignment, size_t size)
{
    return fails() ? failed() : __libc_memalign(alignment, size);
}

void *memalign(size_t alignment, size_t size)
{
    return fails() ? failed() : __libc_memalign(alignment, size);
}

int posix_memalign(void **block, size_t alignment, size_t size)
{
    if (alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    if (fails())
        return ENOMEM;
    void *p = __libc_memalign(alignment, size);
    if (!p)
        return ENOMEM;
    *block = p;
    return 0;
}

void *valloc(size_t size)
{
    return fails() ? failed() : __libc_memalign(size_t(::sysconf(_SC_PAGESIZE)), size);
}

void *pvalloc(size_t size)
{
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    return fails() ? failed() : __libc_memalign(page, (size + page - 1) / page * page);
}

} // extern "C"
