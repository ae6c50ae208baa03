#pragma once

#include <QUrl>

#include <QCoroTask>

#include <cstdint>

namespace keldra {

// Turns a finished WAV recording into AAC in an .m4a file beside it and deletes the WAV once that
// succeeded. Stateless: calls on different files may run at once.
class AudioEncoder {
public:
    // Encodes on a worker thread; the result is the .m4a's URL (the source's, extension "m4a").
    // Throws AudioEncoderError or the file layer's AudioFileError; on failure the WAV is kept and
    // no .m4a is left behind.
    static QCoro::Task<QUrl> encodeM4A(QUrl source);
    // The same, on the calling thread.
    static QUrl encodeM4ABlocking(const QUrl& source);

    // The encoder's highest offered rate up to 48,000 bits per second per channel, else its lowest;
    // 48,000 when it offers none.
    static std::int64_t aacBitRate(std::uint32_t channels, double sampleRate);
};

} // namespace keldra
