// Loads the model named by its argument through the reader and, once the first of the
// reader's triangles are in, says "reading" and waits for good: a parent whose reader is still
// at work when a test ends it.
#include "model/FileStl.h"

#include <cstdio>
#include <unistd.h>

namespace {

class Stall : public Progress
{
public:
    void setRunning(bool) override {}
    void setText(const QString &) override {}
    void setValue(int) override
    {
        std::fputs("reading\n", stdout);
        std::fflush(stdout);
        for (;;)
            pause();
    }
    bool isStopped() const override { return false; }
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 2;
    FileStl model;
    Stall stall;
    return model.load(QString::fromLocal8Bit(argv[1]), nullptr, &stall) ? 0 : 1;
}
