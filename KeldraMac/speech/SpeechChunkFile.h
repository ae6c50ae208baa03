#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace keldra {

// One chunk's WAV bytes in a file of its own for the recognizer to read, removed when this goes.
// A chunk holds what was said: the file is 0600 in "keldra-speech" under the user's runtime
// folder, which is 0700 and must be the user's own (a link or someone else's folder is refused).
class SpeechChunkFile {
public:
    // "speech-chunk-<index>-<UUID>.wav". Throws TranscriptionError when it cannot be written.
    SpeechChunkFile(const QByteArray& wavData, std::int64_t chunkIndex);
    ~SpeechChunkFile();
    SpeechChunkFile(const SpeechChunkFile&) = delete;
    SpeechChunkFile& operator=(const SpeechChunkFile&) = delete;

    const QString& path() const { return path_; }

    static QString folder();

private:
    QString path_;
};

} // namespace keldra
