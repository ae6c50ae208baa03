#pragma once

#include <QByteArray>
#include <QString>

#include <QtGlobal>

namespace sandcell {

// Files the runtime trusts for ever once they carry their name: their bytes and the rename reach
// the disk before anything relies on them. Throw std::system_error.
namespace DurableFile {

// An open file descriptor, closed on every way out; closing is never reported.
class Handle {
public:
    Handle(const QString& path, int flags);
    ~Handle();
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    void sync() const;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Writes every byte, going on after interruptions.
void writeAll(int fd, const char* bytes, qint64 count);
// Syncs the file, renames it onto `to` and syncs the folder.
void syncAndRename(const QString& from, const QString& to);
// Writes the bytes beside the path, then syncs and renames them onto it.
void write(const QString& path, const QByteArray& bytes);

} // namespace DurableFile

} // namespace sandcell
