#include "model/LargePages.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

void adviseLargePages(void *block, size_t bytes)
{
#ifdef __linux__
    const uintptr_t page = uintptr_t(1) << 21;
    if (bytes < 2 * page)
        return;
    const uintptr_t begin = (uintptr_t(block) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(block) + bytes) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

void restartWithLargePages(char **argv)
{
#ifdef __linux__
    const char *name = "GLIBC_TUNABLES";
    const QByteArray tunable("glibc.malloc.hugetlb=1");
    const QByteArray tunables = qgetenv(name);
    if (tunables.contains("glibc.malloc.hugetlb"))
        return;
    if (setenv(name, (tunables.isEmpty() ? tunable : tunables + ':' + tunable).constData(), 1))
        return;
    execv("/proc/self/exe", argv);
    // Carry on as started, without passing the setting to programs started from here.
    if (tunables.isEmpty())
        unsetenv(name);
    else
        setenv(name, tunables.constData(), 1);
#else
    (void)argv;
#endif
}
