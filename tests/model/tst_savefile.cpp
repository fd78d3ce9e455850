/*
 * Exercises saveFile and saveImage on real files: failing writes, pipes, devices and folders as
 * targets, modes and owners, links, leftovers and full disks. Most tests put something at the
 * target, save over it, then check the result, the reason given, the contents and often the folder
 * listing, where a stray temporary file would show. The tests share one temporary folder and run
 * in the order they are declared, so a file left behind can upset a later listing. Some cases need
 * root and are skipped without it.
 */
#include "FifoProbe.h"
#include "FileSizeLimit.h"
#include "StlFixture.h"
#include "model/SaveFile.h"

#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using StlFixture::readFile;
using StlFixture::writeFile;

class TestSaveFile : public QObject
{
    Q_OBJECT

private:
    // The folder and all in it are deleted when the test object is destroyed.
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    static QImage picture()
    {
        QImage image(16, 8, QImage::Format_RGB32);
        image.fill(QColor(200, 40, 10));
        return image;
    }

    // Noise, whose PNG and JPEG are larger than any write buffer.
    static QImage noise()
    {
        QImage image(256, 256, QImage::Format_RGB32);
        // The fixed seed gives the same picture each time. Random pixels hardly compress: 256 x
        // 256 pixels of three bytes are about 196 KB, so a limit of 20000 bytes is hit while the
        // image is still being written.
        QRandomGenerator random(27);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, random.generate() | 0xff000000u);
        }
        return image;
    }

    // Saves text through saveFile with a writer that leaves its own reason unset, so any reason
    // the caller sees comes from saveFile.
    static bool saveText(const QString &fileName, const QByteArray &text, QString *reason)
    {
        return saveFile(
            fileName,
            [&](QIODevice &device, QString *) {
                return writeAll(device, text.constData(), text.size());
            },
            reason);
    }

    // The file type bits of what the name leads to, symbolic links followed, or 0 when stat fails,
    // which matches none of the types compared here.
    static mode_t fileType(const QString &fileName)
    {
        struct stat info;
        return ::stat(QFile::encodeName(fileName).constData(), &info) == 0 ? info.st_mode & S_IFMT
                                                                           : 0;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Images of a few hundred bytes stay in the write buffer until the end; a disk that
    // is full by then must not leave an emptied file behind.
    void failedImageKeepsOldFile_data()
    {
        QTest::addColumn<QString>("name");
        // The largest size in bytes that a file may reach during the save; with 0 not even the
        // first byte can be written.
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("large");
        QTest::newRow("PNG, nothing fits") << "view.png" << 0 << false;
        QTest::newRow("PNG, part fits") << "view.png" << 20 << false;
        QTest::newRow("JPEG") << "view.jpg" << 20 << false;
        QTest::newRow("BMP") << "view.bmp" << 20 << false;
        // The writer meets the failure itself and knows no reason; the device does.
        QTest::newRow("large PNG") << "view.png" << 20000 << true;
        QTest::newRow("large JPEG") << "view.jpg" << 20000 << true;
    }
    void failedImageKeepsOldFile()
    {
        QFETCH(QString, name);
        QFETCH(int, limit);
        QFETCH(bool, large);
        QVERIFY(writeFile(path(name), "the old file"));
        QString reason;
        // Declared outside the block because the checks run after the limit has ended.
        bool saved;
        {
            // The limit holds for the whole process, so the block ends it before the test reads
            // files and saves again.
            const FileSizeLimit full{rlim_t(limit)};
            QVERIFY(full.isActive());
            saved = saveImage(large ? noise() : picture(), path(name), &reason);
        }
        QVERIFY(!saved);
        QCOMPARE(reason, QString::fromLocal8Bit(std::strerror(EFBIG)));
        QCOMPARE(readFile(path(name)), QByteArray("the old file"));
        // Only the target may be listed: an unfinished new file would appear here as a second
        // name.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList(name));

        // With the limit gone the same save succeeds, so the failed one left nothing that stands
        // in its way.
        QVERIFY2(saveImage(picture(), path(name), &reason), qPrintable(reason));
        QCOMPARE(QImage(path(name)).size(), picture().size());
        // The next row and the next test expect to find the folder empty.
        QVERIFY(QFile::remove(path(name)));
    }

    void imageWithoutKnownFormatIsNotWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("model suffix") << "view.stl";
        QTest::newRow("no suffix") << "view";
    }
    void imageWithoutKnownFormatIsNotWritten()
    {
        QFETCH(QString, name);
        QString reason;
        QVERIFY(!saveImage(picture(), path(name), &reason));
        QVERIFY(!reason.isEmpty());
        // A listing of the whole folder: not even an empty file may have been made under the name.
        QVERIFY(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
    }

    // What the writer says about its own failure is the reason given.
    void writerReasonComesFirst()
    {
        QVERIFY(writeFile(path("kept.txt"), "kept"));
        QString reason;
        QVERIFY(!saveFile(
            path("kept.txt"),
            [](QIODevice &device, QString *why) {
                // Some data is written before the failure, so the test also shows that a partial
                // write does not reach the old file.
                device.write("partial");
                *why = QStringLiteral("the data ran out");
                return false;
            },
            &reason));
        QCOMPARE(reason, QStringLiteral("the data ran out"));
        QCOMPARE(readFile(path("kept.txt")), QByteArray("kept"));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList("kept.txt"));
    }

    // A target that is not a regular file is written through or refused, never replaced.
    void specialTargetStaysWhatItWas_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("reason");
        QTest::newRow("named pipe with a reader") << "pipe" << true << QString();
        QTest::newRow("named pipe that nobody reads")
            << "unread pipe" << false << "it is a named pipe that no program reads";
        QTest::newRow("character device") << "device" << true << QString();
        QTest::newRow("folder") << "folder" << false << "it is a folder";
    }
    void specialTargetStaysWhatItWas()
    {
        QFETCH(QString, kind);
        QFETCH(bool, saved);
        QFETCH(QString, reason);
        const QString target = path("special");
        const QByteArray local = QFile::encodeName(target);
        // Set up before the target exists, so that it also runs when a check or a skip returns
        // early. The target may be a file or a folder; the call that does not fit just fails.
        const auto remove = qScopeGuard([&] {
            QFile::remove(target);
            QDir().rmdir(target);
        });
        // The type the target is made with and must still have after the save; both pipe rows keep
        // this default.
        mode_t type = S_IFIFO;
        if (kind == "folder") {
            type = S_IFDIR;
            QVERIFY(QDir().mkdir(target));
        } else if (kind == "device") {
            // The numbers of /dev/null, so what is written goes nowhere.
            type = S_IFCHR;
            if (::mknod(local.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                QSKIP("this process may not make a device node");
            // Making the node can succeed where opening it fails, as on a file system mounted with
            // nodev, so it is tried once before the save is judged.
            const int probe = ::open(local.constData(), O_WRONLY);
            if (probe < 0)
                QSKIP("device nodes do not work on this file system");
            ::close(probe);
        } else {
            QCOMPARE(::mkfifo(local.constData(), 0666), 0);
        }

        // The reader has to be open before the save, since a pipe counts as unread without one.
        // The other rows pass an empty name, so the unread pipe stays without a reader.
        FifoReader reader(kind == "pipe" ? local : QByteArray());
        QString why;
        QCOMPARE(saveText(target, "new contents", &why), saved);
        if (saved)
            QVERIFY2(why.isEmpty(), qPrintable(why));
        else
            QCOMPARE(why, reason);
        if (kind == "pipe") {
            QVERIFY(reader.isOpen());
            // Reading after the save works in a single thread because these 12 bytes fit in the
            // buffer of the pipe.
            QCOMPARE(reader.readAvailable(), QByteArray("new contents"));
        }
        // Had the save renamed a new file over the target, the type would now be that of a regular
        // file.
        QCOMPARE(fileType(target), type);
        // QDir lists pipes and devices only with the System filter. The pattern also catches a
        // temporary file whose name begins with that of the target.
        QCOMPARE(QDir(m_dir.path()).entryList({"special*"}, QDir::AllEntries | QDir::System),
                 QStringList("special"));
    }

    // The image writer goes through the same save: a pipe gets the picture.
    void imageGoesThroughPipe()
    {
        const QString target = path("view.png");
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0666), 0);
        const auto remove = qScopeGuard([&] { QFile::remove(target); });
        // The small picture is used because the whole PNG must fit in the pipe before anyone reads
        // it; the noise image could fill the pipe and block the save.
        FifoReader reader(QFile::encodeName(target));
        QString reason;
        QVERIFY2(saveImage(picture(), target, &reason), qPrintable(reason));
        QImage read;
        QVERIFY(read.loadFromData(reader.readAvailable(), "PNG"));
        QCOMPARE(read.size(), picture().size());
        QCOMPARE(fileType(target), mode_t(S_IFIFO));
    }

    // The new file takes the old one's mode, and its owner where the process may.
    void modeAndOwnerAreKept_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("otherOwner");
        QTest::newRow("rw-r--r--") << 0644 << false;
        QTest::newRow("rw-------") << 0600 << false;
        // Includes the set-group-ID bit, which a save that copied only the nine permission bits
        // would lose.
        QTest::newRow("rwxr-s---") << 02750 << false;
        QTest::newRow("read-only, saved by root") << 0444 << false;
        QTest::newRow("another user's, saved by root") << 0640 << true;
    }
    void modeAndOwnerAreKept()
    {
        QFETCH(int, mode);
        QFETCH(bool, otherOwner);
        // 0200 is the owner's write bit: 0444 lacks it and needs root, while 0640 has it and is
        // held back only by its other owner.
        if (((mode & 0200) == 0 || otherOwner) && geteuid() != 0)
            QSKIP("only root may write a read-only file or give a file away");
        const QString target = path("kept-mode.stl");
        const QByteArray local = QFile::encodeName(target);
        QVERIFY(writeFile(target, "old"));
        const auto remove = qScopeGuard([&] { QFile::remove(target); });
        // The ids are plain numbers and need no account behind them. They differ from each other
        // so that an owner and group set the wrong way round would show.
        const uid_t owner = otherOwner ? 4321 : geteuid();
        const gid_t group = otherOwner ? 4322 : getegid();
        // The owner is set before the mode because chown may clear the set-ID bits, which would
        // turn 02750 into 0750.
        QCOMPARE(::chown(local.constData(), owner, group), 0);
        QCOMPARE(::chmod(local.constData(), mode_t(mode)), 0);

        QString reason;
        QVERIFY2(saveText(target, "new", &reason), qPrintable(reason));
        QCOMPARE(readFile(target), QByteArray("new"));
        struct stat info;
        QCOMPARE(::stat(local.constData(), &info), 0);
        // The mask keeps the permissions with the set-ID and sticky bits and drops the file type.
        QCOMPARE(int(info.st_mode & 07777), mode);
        QCOMPARE(info.st_uid, owner);
        QCOMPARE(info.st_gid, group);
    }

    // A save makes a new file: the target's name gets the new contents, another hard link to
    // the old file keeps the old ones, as the README says.
    void hardLinkKeepsOldContents()
    {
        const QString target = path("linked.stl");
        const QString other = path("other-name.stl");
        QVERIFY(writeFile(target, "old"));
        // Both names now stand for one file, so a save that wrote into it in place would change
        // what the other name shows.
        QCOMPARE(
            ::link(QFile::encodeName(target).constData(), QFile::encodeName(other).constData()), 0);
        QString reason;
        QVERIFY2(saveText(target, "new", &reason), qPrintable(reason));
        QCOMPARE(readFile(target), QByteArray("new"));
        QCOMPARE(readFile(other), QByteArray("old"));
        QVERIFY(QFile::remove(target) && QFile::remove(other));
    }

    // A symbolic link is followed, through every link of a chain: the file it leads to gets
    // the new contents, and the links stay. Links that lead round in a circle name no file and
    // are refused, each link left as it was.
    void symbolicLinks_data()
    {
        // Pairs of a link and what it points to: link.stl, middle.stl, middle.stl, real.stl means
        // that link.stl leads to middle.stl and that one to real.stl. An empty file column marks a
        // row where the save must be refused.
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QString>("file");
        QTest::newRow("link to a file") << QStringList{"link.stl", "real.stl"} << "real.stl";
        QTest::newRow("chain of links")
            << QStringList{"link.stl", "middle.stl", "middle.stl", "real.stl"} << "real.stl";
        QTest::newRow("link to a new name") << QStringList{"link.stl", "new.stl"} << "new.stl";
        QTest::newRow("loop of two")
            << QStringList{"link.stl", "loop.stl", "loop.stl", "link.stl"} << QString();
        QTest::newRow("link to itself") << QStringList{"link.stl", "link.stl"} << QString();
    }
    void symbolicLinks()
    {
        QFETCH(QStringList, links);
        QFETCH(QString, file);
        // Each row gets its own folder, so the listing at the end can be compared whole.
        QTemporaryDir folder(path("links-XXXXXX"));
        QVERIFY(folder.isValid());
        const auto at = [&](const QString &name) { return folder.filePath(name); };
        // Only real.stl exists beforehand; new.stl is left out so that its link leads to a name
        // the save must create.
        if (file == "real.stl")
            QVERIFY(writeFile(at(file), "old"));
        // The link targets are bare names, which the system resolves from the folder that holds
        // the link, not from the current one.
        for (int i = 0; i < links.size(); i += 2)
            QVERIFY(QFile::link(links[i + 1], at(links[i])));

        QString reason;
        const bool saved = saveText(at("link.stl"), "new", &reason);
        if (file.isEmpty()) {
            QVERIFY(!saved);
            QCOMPARE(reason, QString::fromLocal8Bit(std::strerror(ELOOP)));
        } else {
            QVERIFY2(saved, qPrintable(reason));
            QCOMPARE(readFile(at(file)), QByteArray("new"));
        }
        QStringList names = file.isEmpty() ? QStringList() : QStringList(file);
        for (int i = 0; i < links.size(); i += 2) {
            // Each link must still point one step on, as it was made. A link replaced by a regular
            // file would have no target.
            QCOMPARE(QFileInfo(at(links[i])).symLinkTarget(), at(links[i + 1]));
            names << links[i];
        }
        // Sorted to match the listing by name: the chain row expects link.stl, middle.stl and
        // real.stl.
        names.removeDuplicates();
        names.sort();
        // The System filter is needed for the loops, whose links lead to no file and would
        // otherwise not be listed.
        QCOMPARE(QDir(folder.path())
                     .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
                 names);
    }

    // What a save killed before its rename left is removed by the next save of that name;
    // the new file of a save still running (which holds it locked) and other names stay.
    void leftoversOfDeadSavesAreRemoved()
    {
        const QDir dir(m_dir.path());
        QVERIFY(writeFile(path("target.stl"), "old"));
        // Each name must survive for its own reason: it belongs to another target, its ending has
        // seven characters where the others have six, or its file is locked. Dead01 has none of
        // these and must go.
        const QStringList kept = {"other.stl.saving-Ab12Cd", "target.stl.saving-toolong",
                                  "target.stl.saving-Live01"};
        for (const QString &name : kept + QStringList{"target.stl.saving-Dead01"})
            QVERIFY(writeFile(path(name), "a copy"));
        QFile live(path("target.stl.saving-Live01"));
        QVERIFY(live.open(QIODevice::ReadOnly));
        // The lock belongs to this opening of the file, so it conflicts with a lock tried through
        // another opening even in the same process. LOCK_NB makes the test fail and not hang if
        // the lock is taken.
        QCOMPARE(::flock(live.handle(), LOCK_EX | LOCK_NB), 0);

        QString reason;
        QVERIFY2(saveText(path("target.stl"), "new", &reason), qPrintable(reason));
        QCOMPARE(readFile(path("target.stl")), QByteArray("new"));
        QStringList expected = kept + QStringList{"target.stl"};
        expected.sort();
        // The pattern matches the target and all the copies, so Dead01 would show up here if it
        // were still there.
        QCOMPARE(dir.entryList({"*.stl*"}, QDir::Files, QDir::Name), expected);
        live.close();
        for (const QString &name : expected)
            QVERIFY(QFile::remove(path(name)));
    }

    // A file that may be written in a folder that may not: the reason names the folder.
    void readOnlyFolderIsNamed()
    {
        const QString folder = path("locked");
        QVERIFY(QDir().mkdir(folder));
        const QString target = folder + "/model.stl";
        QVERIFY(writeFile(target, "old"));
        // The order matters: the folder must be writable before the file in it can be removed, and
        // empty before rmdir works.
        const auto unlock = qScopeGuard([&] {
            QFile(folder).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QFile::remove(target);
            QDir().rmdir(folder);
        });
        // Root writes anywhere; an ordinary user's rights are borrowed for the save.
        const uid_t nobody = 65534;
        const bool asRoot = geteuid() == 0;
        if (asRoot) {
            // A QTemporaryDir is open to its owner alone, so the borrowed user could not even
            // reach the folder inside it.
            QCOMPARE(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
            QCOMPARE(::chown(QFile::encodeName(target).constData(), nobody, nobody), 0);
        }
        // The file may be written by anyone, but the folder takes no new names, so a refusal can
        // only come from the folder.
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0666), 0);
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        QString reason;
        bool saved;
        {
            // Only the effective user changes; the real one stays root, which is what allows the
            // way back.
            if (asRoot)
                QCOMPARE(::seteuid(nobody), 0);
            // Root must be back before the checks and the cleanup. If that fails the program
            // stops, since the remaining tests would run with the wrong rights.
            const auto back = qScopeGuard([&] {
                if (asRoot && ::seteuid(0) != 0)
                    qFatal("cannot become root again");
            });
            saved = saveText(target, "new", &reason);
        }
        QVERIFY(!saved);
        QVERIFY2(reason.contains(QStringLiteral("the folder \"%1\"").arg(folder)),
                 qPrintable(reason));
        QVERIFY2(reason.contains(QString::fromLocal8Bit(std::strerror(EACCES))),
                 qPrintable(reason));
        QCOMPARE(readFile(target), QByteArray("old"));
    }

    // On a file system that is really full: a picture says why, and a save in place says that
    // it needs room for a second copy. Mounting a small tmpfs needs root.
    void fullFileSystem()
    {
        if (geteuid() != 0)
            QSKIP("mounting a small tmpfs needs root; the file size limit covers the rest");
        QTemporaryDir mountPoint;
        QVERIFY(mountPoint.isValid());
        const QByteArray local = QFile::encodeName(mountPoint.path());
        if (mount("tmpfs", local.constData(), "tmpfs", 0, "size=128k") != 0)
            QSKIP("this machine lets no tmpfs be mounted here");
        // Declared after mountPoint, so it runs first and the folder is unmounted before it is
        // deleted. MNT_DETACH lets the unmount succeed even while a file there is still open.
        const auto unmount = qScopeGuard([&] { umount2(local.constData(), MNT_DETACH); });

        const QString model = mountPoint.filePath("model.stl");
        // The old file takes 80 of the 128 KiB. It fits once, but a second copy of 80 KiB finds at
        // most 48 KiB free.
        const QByteArray old(80 * 1024, 'o');
        QVERIFY(writeFile(model, old));
        QString reason;
        QVERIFY(!saveText(model, QByteArray(old.size(), 'n'), &reason));
        const QString full = QString::fromLocal8Bit(std::strerror(ENOSPC));
        // The system's own text comes first, then the advice about the room.
        QVERIFY2(reason.startsWith(full) && reason.contains("room for a second copy"),
                 qPrintable(reason));
        QCOMPARE(readFile(model), old);

        // The noise needs far more than the 48 KiB left. There is no old file of this name, so the
        // reason is the system's text alone, without the advice about a second copy.
        QVERIFY(!saveImage(noise(), mountPoint.filePath("view.png"), &reason));
        QCOMPARE(reason, full);
        QCOMPARE(QDir(mountPoint.path()).entryList(QDir::Files), QStringList("model.stl"));
    }
};

// Runs with a QCoreApplication and without a display, which is enough for QImage and its format
// plugins.
QTEST_GUILESS_MAIN(TestSaveFile)
#include "tst_savefile.moc"
