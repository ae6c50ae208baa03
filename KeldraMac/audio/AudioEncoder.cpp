#include "audio/AudioEncoder.h"

#include "audio/AudioEncoderError.h"
#include "audio/RecordingFile.h"
#include "core/Console.h"
#include "platform/AudioFileReader.h"
#include "platform/AudioFileWriter.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <new>
#include <optional>
#include <utility>

namespace keldra {

namespace {

constexpr int transferFrames = 16384;

QUrl m4aBeside(const QUrl& source)
{
    const QFileInfo info(source.toLocalFile());
    return QUrl::fromLocalFile(info.dir().filePath(info.completeBaseName() + QStringLiteral(".m4a")));
}

// Copies every frame of the reader into the writer; the total copied.
std::int64_t transfer(AudioFileReader& reader, AudioFileWriter& writer)
{
    std::optional<AudioPCMBuffer> buffer;
    try {
        buffer.emplace(reader.channelCount(), transferFrames);
    } catch (const std::bad_alloc&) {
        throw AudioEncoderError(AudioEncoderError::Case::bufferCreationFailed);
    }
    std::int64_t total = 0;
    // Read to the end of the data, not to the header's length: a header whose size field
    // saturated at 32 bits tells less than the file holds.
    for (;;) {
        reader.read(*buffer);
        if (buffer->frameLength == 0)
            break;
        writer.write(*buffer);
        total += buffer->frameLength;
    }
    writer.finish();
    return total;
}

} // namespace

QCoro::Task<QUrl> AudioEncoder::encodeM4A(QUrl source)
{
    // QtConcurrent carries only QException types across threads and turns every other error into
    // a message-less one: hand the encoder's own error over as it was thrown.
    using Outcome = std::pair<QUrl, std::exception_ptr>;
    QFuture<Outcome> encoding = QtConcurrent::run(QThreadPool::globalInstance(), [source]() -> Outcome {
        try {
            return {encodeM4ABlocking(source), nullptr};
        } catch (...) {
            return {QUrl(), std::current_exception()};
        }
    });
    const Outcome outcome = co_await encoding;
    if (outcome.second)
        std::rethrow_exception(outcome.second);
    co_return outcome.first;
}

QUrl AudioEncoder::encodeM4ABlocking(const QUrl& source)
{
    const QUrl output = m4aBeside(source);
    const QString outputPath = output.toLocalFile();
    AudioFileReader reader(source.toLocalFile());
    if (reader.length() < 1)
        throw AudioEncoderError(AudioEncoderError::Case::emptySource);
    if (!AudioFileWriter::canEncode(reader.channelCount(), reader.sampleRate()))
        throw AudioEncoderError(AudioEncoderError::Case::invalidOutputFormat);
    const AudioFileWriter::Settings settings{
        reader.sampleRate(), reader.channelCount(),
        aacBitRate(reader.channelCount(), reader.sampleRate())};
    std::int64_t total = 0;
    try {
        AudioFileWriter writer(outputPath, settings);
        total = transfer(reader, writer);
    } catch (...) {
        QFile::remove(outputPath);
        throw;
    }
    if (total < 1) {
        QFile::remove(outputPath);
        throw AudioEncoderError(AudioEncoderError::Case::noFramesWritten);
    }
    printLine(lcAudio, QtInfoMsg,
              QStringLiteral("[AudioEncoder] Encoded %1 frames to M4A (%2)")
                  .arg(total)
                  .arg(QFileInfo(outputPath).fileName()));
    // The copy reaches the disk before the WAV goes: a power cut keeps one of them.
    if (!RecordingFile::syncFinished(outputPath))
        printLine(lcAudio, QtWarningMsg,
                  QStringLiteral("[AudioEncoder] Could not flush %1 to disk; keeping the WAV").arg(QFileInfo(outputPath).fileName()));
    else
        QFile::remove(source.toLocalFile());
    return output;
}

std::int64_t AudioEncoder::aacBitRate(std::uint32_t channels, double sampleRate)
{
    const std::vector<std::int64_t> rates =
        AudioFileWriter::applicableEncodeBitRates(channels, sampleRate);
    if (rates.empty())
        return 48000;
    const std::int64_t target = std::int64_t{channels} * 48000;
    for (auto rate = rates.rbegin(); rate != rates.rend(); ++rate) {
        if (*rate <= target)
            return *rate;
    }
    return rates.front();
}

} // namespace keldra
