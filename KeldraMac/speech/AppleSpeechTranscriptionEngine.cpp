/*
 * Turns a WAV chunk into text by running the blocking recognizer on a thread-pool thread while the
 * caller's coroutine waits. The job checks the locale, writes the chunk to a file, reads that file
 * back as float samples and hands them to the shared decoder pool. A failure on the worker is
 * carried back as an exception pointer and rethrown in the coroutine.
 */
#include "speech/AppleSpeechTranscriptionEngine.h"

#include "platform/AudioFileError.h"
#include "platform/AudioFileReader.h"
#include "speech/SpeechChunkFile.h"
#include "speech/SphinxDecoderPool.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <vector>

namespace keldra {

namespace {

TranscriptionError recognitionFailure(const char* message)
{
    return TranscriptionError::engineFailure(QString::fromLatin1(message));
}

// The file's samples as the recognizer takes them: 16 kHz, one channel.
std::vector<float> readSamples(const QString& path)
{
    AudioFileReader reader(path);
    // Nothing here resamples or mixes down, so any other format is refused.
    if (reader.sampleRate() != 16000 || reader.channelCount() != 1)
        throw recognitionFailure("The audio chunk is not 16 kHz mono.");
    std::vector<float> samples;
    // The clamp keeps a negative length from turning into a huge unsigned size.
    samples.reserve(static_cast<std::size_t>(std::max<std::int64_t>(reader.length(), 0)));
    AudioPCMBuffer buffer(1, 16000);
    // A read that yields no frames ends the loop. The buffer is reused, so only its first
    // frameLength samples belong to the current read.
    for (reader.read(buffer); buffer.frameLength > 0; reader.read(buffer)) {
        const auto& plane = buffer.channels[0];
        samples.insert(samples.end(), plane.begin(), plane.begin() + buffer.frameLength);
    }
    return samples;
}

// What the recognizer reports (a file it cannot read, a decoder that fails) is an engine failure.
QString recognise(const QString& path)
{
    try {
        const std::vector<float> samples = readSamples(path);
        return QString::fromStdString(SphinxDecoderPool::shared().decode(samples));
    } catch (const AudioFileError& error) {
        // This error brings its own message for the user, so it is used instead of what().
        // Exceptions of types not caught here pass through unchanged.
        throw TranscriptionError::engineFailure(error.userMessage());
    } catch (const std::runtime_error& error) {
        throw TranscriptionError::engineFailure(QString::fromUtf8(error.what()));
    }
}

} // namespace

AppleSpeechTranscriptionEngine::AppleSpeechTranscriptionEngine(QLocale locale) : locale_(std::move(locale)) {}

QCoro::Task<bool> AppleSpeechTranscriptionEngine::requestAuthorization()
{
    co_return true;
}

QCoro::Task<QString> AppleSpeechTranscriptionEngine::transcribe(QByteArray wavData, std::int64_t chunkIndex,
                                                                double /*chunkStart*/, double /*chunkEnd*/)
{
    // QtConcurrent carries only QException types across threads: the error travels beside the text.
    using Outcome = std::pair<QString, std::exception_ptr>;
    // The job captures the locale, bytes and index by value and not this, so it does not depend on
    // the engine staying alive. Copying the QByteArray shares its data.
    QFuture<Outcome> recognising =
        QtConcurrent::run(QThreadPool::globalInstance(), [locale = locale_, wavData, chunkIndex]() -> Outcome {
            try {
                return {transcribeBlocking(locale, wavData, chunkIndex), nullptr};
            } catch (...) {
                return {QString(), std::current_exception()};
            }
        });
    const Outcome outcome = co_await recognising;
    if (outcome.second)
        std::rethrow_exception(outcome.second);
    co_return outcome.first;
}

QCoro::Task<QString> AppleSpeechTranscriptionEngine::transcribe(QByteArray wavData, std::int64_t chunkIndex,
                                                                double chunkStart, double chunkEnd,
                                                                ChunkSourceContext /*context*/)
{
    // The context is dropped: this recognizer works from the audio alone.
    return transcribe(std::move(wavData), chunkIndex, chunkStart, chunkEnd);
}

QString AppleSpeechTranscriptionEngine::transcribeBlocking(const QLocale& locale, const QByteArray& wavData,
                                                           std::int64_t chunkIndex)
{
    // Checked before the file is made, so an unsupported locale writes nothing to disk.
    if (!SphinxDecoderPool::recognizes(locale))
        throw TranscriptionError(TranscriptionError::Case::recognizerUnavailable);
    // Must stay in scope until recognise returns, since the file lasts only as long as this
    // object.
    const SpeechChunkFile file(wavData, chunkIndex);
    return recognise(file.path());
}

} // namespace keldra
