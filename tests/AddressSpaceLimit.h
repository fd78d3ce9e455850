#pragma once

// Lets this process map only a little more memory than it has mapped now, until lift() or
// the object goes away: every larger request fails as when memory runs out, in the program's
// own code and in libraries alike (software OpenGL keeps its buffers in the process too).
// AddressSanitizer reserves far more address space than any such limit could leave, so
// there isAvailable() says no and nothing is limited.

#include <QFile>
#include <sys/resource.h>
#include <unistd.h>

class AddressSpaceLimit
{
public:
    static bool isAvailable()
    {
#if defined(__SANITIZE_ADDRESS__)
        return false;
#else
        return true;
#endif
    }

    explicit AddressSpaceLimit(rlim_t headroom)
    {
        if (!isAvailable() || getrlimit(RLIMIT_AS, &m_old) != 0)
            return;
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return;
        const rlim_t mapped = rlim_t(statm.readAll().split(' ').value(0).toULongLong()) *
                              rlim_t(sysconf(_SC_PAGESIZE));
        rlimit tight = m_old;
        tight.rlim_cur = mapped + headroom;
        m_active = setrlimit(RLIMIT_AS, &tight) == 0;
    }
    ~AddressSpaceLimit()
    {
        lift();
    }
    AddressSpaceLimit(const AddressSpaceLimit &) = delete;
    AddressSpaceLimit &operator=(const AddressSpaceLimit &) = delete;

    bool isActive() const
    {
        return m_active;
    }
    void lift()
    {
        if (m_active)
            setrlimit(RLIMIT_AS, &m_old);
        m_active = false;
    }

private:
    rlimit m_old{};
    bool m_active = false;
};
