#pragma once

#include "Descriptor.h"

#include <QByteArray>

#include <QtGlobal>
#include <mutex>

namespace sandcell {

// Receives a sandbox's standard output and error into its "bridge.log", one chunk at a time
// under a lock, so the two streams interleave by chunk, never inside one. The guest decides what
// it prints, so the file stops growing at a cap: what comes after is dropped, once noted.
class FileLogWriter {
public:
    static constexpr qint64 defaultCapBytes = qint64{16} << 20;

    explicit FileLogWriter(Descriptor handle, qint64 capBytes = defaultCapBytes);
    FileLogWriter(const FileLogWriter&) = delete;
    FileLogWriter& operator=(const FileLogWriter&) = delete;

    // Throws std::system_error when the file cannot take the bytes.
    void write(const QByteArray& bytes);
    // Throws std::system_error when the close fails.
    void close();

    static inline const QByteArray cutNote = QByteArrayLiteral("\n[bridge.log is full; later output was dropped]\n");

private:
    void writeAll(const char* data, qint64 size);

    std::mutex lock_;
    Descriptor handle_;
    qint64 capBytes_;
    qint64 written_ = 0;
    bool cut_ = false;
};

} // namespace sandcell
