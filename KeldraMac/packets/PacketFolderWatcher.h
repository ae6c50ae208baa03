#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QFileSystemWatcher;

namespace keldra {

// Watches a packet folder and its watched files. Every event arms the watch afresh before telling
// the owner, so a file replaced by a rename, or created after the start, is watched from then on.
// Main thread only.
class PacketFolderWatcher : public QObject {
    Q_OBJECT

public:
    PacketFolderWatcher(QString folder, std::function<void()> onChange, QObject* parent = nullptr);

    const QString& folder() const { return folder_; }
    // Starts over when called again; a path that does not exist is not watched.
    void arm();
    void cancel();
    QStringList watchedPaths() const;
    // What every event runs: the watch armed afresh, then the owner told.
    void changed();

private:
    QString folder_;
    std::function<void()> onChange_;
    QFileSystemWatcher* sources_ = nullptr;
};

} // namespace keldra
