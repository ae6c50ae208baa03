#pragma once

#include "audio/RecordingFile.h"

#include <QByteArrayView>
#include <QString>
#include <QThreadPool>

#include <cstdint>
#include <memory>
#include <optional>

class QFile;

namespace keldra {

// Writes a recording's two sources side by side (left the microphone, right the system's audio)
// into a 16 kHz 16-bit stereo WAV file beside the recording, on its own serial queue. The file is
// flushed to disk after every second of audio, as the recording's own file is.
class SourceAudioWriter {
public:
    // Creates the file; none when it cannot be created.
    static std::unique_ptr<SourceAudioWriter> create(const QString& path);
    ~SourceAudioWriter();
    SourceAudioWriter(const SourceAudioWriter&) = delete;
    SourceAudioWriter& operator=(const SourceAudioWriter&) = delete;

    // Queued; returns at once.
    void append(QByteArrayView stereoPCM);
    // Waits for the queue. The file's path when audio was written; otherwise deletes the file.
    std::optional<QString> close();

private:
    SourceAudioWriter(QString path, std::unique_ptr<QFile> file);

    QString path_;
    std::unique_ptr<QFile> file_;
    std::uint64_t dataBytes_ = 0;
    // The audio written when the file was last flushed to disk.
    std::uint64_t flushedBytes_ = 0;
    bool writeFailed_ = false;
    RecordingFileSync fileSync_;
    QThreadPool queue_;
};

} // namespace keldra
