#include "tools/common/OutOfMemory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <unistd.h>

namespace {

const char *name = "";
std::terminate_handler next = nullptr;

// Neither allocates nor takes a lock: the memory is gone, and other threads may hold the
// allocator's or stdio's locks.
void writeError(const char *text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, text, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        left -= size_t(written);
    }
}

[[noreturn]] void terminate()
{
    if (std::current_exception()) {
        try {
            throw;
        } catch (const std::bad_alloc &) {
            writeError(name);
            writeError(": Not enough memory to go on.\n");
            ::_exit(1);
        } catch (...) {
        }
    }
    next();
    std::abort();
}

} // namespace

void exitOnOutOfMemory(const char *program)
{
    name = program;
    next = std::set_terminate(terminate);
}
