// Loaded before everything else (LD_PRELOAD), makes the creation of threads fail as a system
// without room for another thread does. CORVANA_FAIL_THREADS is "first" or "first:count":
// creations are counted from 1, and from the first-th on count of them (all when no count is
// given) fail with EAGAIN.

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <pthread.h>

extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attr, void *(*start)(void *),
                              void *argument)
{
    using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static const Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    static std::atomic<long> created{0};
    const long call = ++created;
    if (const char *rule = std::getenv("CORVANA_FAIL_THREADS")) {
        char *rest = nullptr;
        const long first = std::strtol(rule, &rest, 10);
        const long count = *rest == ':' ? std::strtol(rest + 1, nullptr, 10) : -1;
        if (call >= first && (count < 0 || call < first + count))
            return EAGAIN;
    }
    return real(thread, attr, start, argument);
}
