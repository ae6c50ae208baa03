#include "packets/PacketFolderWatcher.h"

#include "packets/PacketFileFingerprint.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>

namespace keldra {

PacketFolderWatcher::PacketFolderWatcher(QString folder, std::function<void()> onChange, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), onChange_(std::move(onChange))
{
}

void PacketFolderWatcher::arm()
{
    if (!sources_) {
        sources_ = new QFileSystemWatcher(this);
        connect(sources_, &QFileSystemWatcher::directoryChanged, this, &PacketFolderWatcher::changed);
        connect(sources_, &QFileSystemWatcher::fileChanged, this, &PacketFolderWatcher::changed);
    }
    // A watch follows the file it was made on: a file replaced by a rename needs a fresh one. The
    // folder's own watch lasts until the folder goes, when the watcher drops it by itself.
    if (!sources_->files().isEmpty())
        sources_->removePaths(sources_->files());
    QStringList paths;
    if (sources_->directories().isEmpty())
        paths << folder_;
    const QDir dir(folder_);
    for (const char* name : PacketFileFingerprint::watchedFiles) {
        const QString path = dir.filePath(QLatin1String(name));
        if (QFileInfo::exists(path))
            paths << path;
    }
    if (!paths.isEmpty())
        sources_->addPaths(paths);
}

void PacketFolderWatcher::cancel()
{
    if (sources_ && !watchedPaths().isEmpty())
        sources_->removePaths(watchedPaths());
}

QStringList PacketFolderWatcher::watchedPaths() const
{
    return sources_ ? sources_->directories() + sources_->files() : QStringList{};
}

void PacketFolderWatcher::changed()
{
    arm();
    if (onChange_)
        onChange_();
}

} // namespace keldra
