#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

class QFileSystemWatcher;

// Follows one file by its name and tells when another program has written a new version of
// it, however the writer went about it: in place, truncated and written again, written
// elsewhere and renamed over it, deleted and created again. It waits for the file to hold
// still first, so that a file written in pieces is announced once, whole. Nothing runs while
// the file does not change.
class FileFollower : public QObject
{
    Q_OBJECT

public:
    explicit FileFollower(QObject *parent = nullptr);

    // Follows fileName from now on; an empty name follows nothing. A new name takes the version
    // on disk now as the one shown. The name already followed keeps the version last
    // announced: one written again while that was being read is announced too.
    void follow(const QString &fileName);
    // The program has just written fileName itself: follows it, with that version as the one
    // shown.
    void written(const QString &fileName);
    QString fileName() const { return path; }

    // Switched off, nothing is watched; switched on again, a version written meanwhile is
    // announced.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled; }

    // Whether a change is waiting for the file to hold still.
    bool isSettling() const { return quiet.isActive(); }

    // For a change that could not be taken now: it is announced again after a quiet period.
    void retryLater();

    // How long the file's size and times must hold before a change counts.
    static constexpr int quietMilliseconds = 300;

signals:
    // The followed file has a new version, or has gone, and has held still since.
    void changed();

private:
    // What tells versions apart without reading them. The change time moves on a rename, so
    // a file renamed over the old one differs even with the same size and modification time.
    struct Stamp
    {
        bool known = false;
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        QDateTime metadataChanged;

        bool operator==(const Stamp &other) const;
        bool operator!=(const Stamp &other) const { return !(*this == other); }
    };

    Stamp stampNow() const;
    // Watches the name as it is now: a replaced file is a new file to the system.
    void watch(bool renewFileWatch);
    void unwatch();
    void noticed(bool renewFileWatch);
    void settle();

    QFileSystemWatcher *watcher;
    QTimer quiet;
    QString path;
    bool enabled = true;
    // The version last announced or followed from.
    Stamp seen;
    // The version the quiet period is waiting on.
    Stamp pending;
};
