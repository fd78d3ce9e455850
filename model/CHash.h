#pragma once

#include <QString>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>

// The complete byte image of one file, held in one contiguous buffer. The model edits the
// geometry in place inside it and Save writes it back byte for byte.
class CHash
{
public:
    // Told how much of how much work is done; returns false to stop the work.
    using Report = std::function<bool(qint64 done, qint64 total)>;

    // Looks at a file's bytes as read() brings them in, while they are still in the cache.
    class Watcher
    {
    public:
        virtual ~Watcher() = default;
        // Before the first byte: the file's size and how many parts it is read in. False when
        // there is no memory to watch; the read then goes on unwatched.
        virtual bool start(qint64 size, int parts) = 0;
        // The bytes [begin, end) of part `part` have arrived at image + begin. The parts are
        // contiguous and numbered in file order, each read in order on a thread of its own,
        // and the first bytes to arrive of each are where it begins.
        virtual void arrived(const unsigned char *image, int part, qint64 begin, qint64 end) = 0;
    };

    CHash() = default;
    virtual ~CHash() = default;
    CHash(const CHash &) = delete;
    CHash &operator=(const CHash &) = delete;

    bool isLoaded() const { return m_loaded; }
    QString fileName() const { return m_fileName; }
    qint64 size() const { return m_size; }
    const unsigned char *data() const { return m_image.get(); }

    // Replaces fileName through a temporary file, so a failed write never destroys it.
    [[nodiscard]] bool write(const QString &fileName, QString *error = nullptr) const;
    // The same for a name as the file system holds it, whose bytes need not be valid UTF-8.
    [[nodiscard]] bool writeLocal(const QByteArray &localName, QString *error = nullptr) const;

protected:
    // Builds the image a load of another kind parses.
    friend class MeshImport;

    // A load builds its model aside and moves it in only when nothing failed.
    CHash(CHash &&) = default;
    CHash &operator=(CHash &&) = default;

    struct FreeBytes
    {
        void operator()(unsigned char *p) const { std::free(p); }
    };
    using Bytes = std::unique_ptr<unsigned char, FreeBytes>;

    // An image not yet adopted; loads build one aside so a failure leaves the current one alone.
    struct Image
    {
        Bytes bytes;
        qint64 size = 0;
    };

    // nullptr when the memory is not there; never for size 0.
    static Bytes allocate(qint64 size);

    // Reads the whole file into a new image in parallel chunks; files over maxSize bytes fail
    // before any memory is taken. report, if given, hears from the read now and then and can
    // stop it, which fails the read. localName is the name as the file system holds it, bytes
    // that need not be valid UTF-8; messages call the file shownName. watcher, if given, sees
    // the bytes as they arrive.
    [[nodiscard]] static bool read(const QByteArray &localName, const QString &shownName,
                                   qint64 maxSize, Image &image, QString *error,
                                   const Report &report = nullptr, Watcher *watcher = nullptr);

    // Makes image the current one and releases the previous.
    void adopt(Image &image, const QString &fileName);

    unsigned char *mutableData() { return m_image.get(); }

private:
    QString m_fileName;
    qint64 m_size = 0;
    bool m_loaded = false;
    Bytes m_image;
};
