#include "app/FileFollower.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

FileFollower::FileFollower(QObject *parent) : QObject(parent), watcher(new QFileSystemWatcher(this))
{
    // Writers pause between the blocks they flush, some for tens of milliseconds, and a
    // script may write line by line; 300 ms outlasts those pauses and still shows a new
    // version about as soon as the user looks back at the window.
    quiet.setSingleShot(true);
    quiet.setInterval(quietMilliseconds);
    connect(&quiet, &QTimer::timeout, this, &FileFollower::settle);
    connect(watcher, &QFileSystemWatcher::fileChanged, this, [this] { noticed(false); });
    // A rename or a new file under the name shows only in its folder.
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, [this] { noticed(true); });
}

bool FileFollower::Stamp::operator==(const Stamp &other) const
{
    return known == other.known && exists == other.exists && size == other.size &&
           modified == other.modified && metadataChanged == other.metadataChanged;
}

void FileFollower::follow(const QString &fileName)
{
    const QString absolute =
        fileName.isEmpty() ? QString() : QFileInfo(fileName).absoluteFilePath();
    // Switched off, no announcement is under way that a reload could have overtaken.
    if (absolute == path && enabled)
        return;
    if (absolute != path) {
        unwatch();
        path = absolute;
    }
    quiet.stop();
    seen = stampNow();
    watch(true);
}

void FileFollower::written(const QString &fileName)
{
    follow(fileName);
    quiet.stop();
    seen = stampNow();
}

void FileFollower::unwatch()
{
    if (!watcher->files().isEmpty())
        watcher->removePaths(watcher->files());
    if (!watcher->directories().isEmpty())
        watcher->removePaths(watcher->directories());
}

void FileFollower::setEnabled(bool on)
{
    if (on == enabled)
        return;
    enabled = on;
    if (enabled) {
        noticed(true);
        return;
    }
    quiet.stop();
    unwatch();
}

void FileFollower::retryLater()
{
    seen = Stamp();
    if (enabled && !path.isEmpty())
        quiet.start();
}

FileFollower::Stamp FileFollower::stampNow() const
{
    Stamp stamp;
    stamp.known = true;
    if (path.isEmpty())
        return stamp;
    const QFileInfo info(path);
    stamp.exists = info.exists();
    if (stamp.exists) {
        stamp.size = info.size();
        stamp.modified = info.lastModified();
        stamp.metadataChanged = info.metadataChangeTime();
    }
    return stamp;
}

void FileFollower::watch(bool renewFileWatch)
{
    if (!enabled || path.isEmpty())
        return;
    const QString folder = QFileInfo(path).absolutePath();
    if (!watcher->directories().contains(folder))
        watcher->addPath(folder);
    const bool watched = watcher->files().contains(path);
    if (watched && renewFileWatch)
        watcher->removePath(path);
    if ((!watched || renewFileWatch) && QFileInfo::exists(path))
        watcher->addPath(path);
}

void FileFollower::noticed(bool renewFileWatch)
{
    if (!enabled || path.isEmpty())
        return;
    watch(renewFileWatch);
    const Stamp now = stampNow();
    // Other files of the folder change too; they matter only while a change is settling.
    if (!quiet.isActive() && now == seen)
        return;
    pending = now;
    quiet.start();
}

void FileFollower::settle()
{
    watch(false);
    const Stamp now = stampNow();
    if (now != pending) {
        pending = now;
        quiet.start();
        return;
    }
    if (now == seen)
        return;
    seen = now;
    emit changed();
}
