/*
 * Runs the microphone as one record stream that passes its blocks to a single tap. The device and
 * the tap are chosen first and read when start() builds a stream. Pausing corks that stream so
 * that the next start() can resume it, while stopping discards it. Blocks reach the tap under the
 * tap lock, and news of a changed configuration is queued to the main thread.
 */
#include "audio/PulseMicEngine.h"

#include "audio/AudioRecorderError.h"
#include "platform/PulseConnection.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <stdexcept>

namespace keldra {

namespace {

const QString defaultSourceName = QStringLiteral("@DEFAULT_SOURCE@");

std::optional<InputFormat> micInputFormat(const std::optional<PulseRecordStream::Source>& source)
{
    if (!source || source->format.sampleRate <= 0 || source->format.channelCount == 0)
        return std::nullopt;
    return InputFormat{source->format.sampleRate, source->format.channelCount};
}

} // namespace

PulseMicEngine::PulseMicEngine(SourceNames sourceNames) : sourceNames_(std::move(sourceNames)) {}

PulseMicEngine::~PulseMicEngine()
{
    stop();
}

PulseConnection& PulseMicEngine::connection()
{
    // Connected on first use; after a failure the pointer is still null, so the next call tries
    // again.
    if (!connection_)
        connection_ = PulseConnection::connect(QStringLiteral("Keldra microphone"));
    if (!connection_)
        throw std::runtime_error("The sound server does not answer");
    return *connection_;
}

QString PulseMicEngine::sourceName() const
{
    return boundSource_.value_or(defaultSourceName);
}

void PulseMicEngine::setInputDevice(AudioDeviceID device)
{
    const std::optional<QString> name = sourceNames_ ? sourceNames_(device) : std::nullopt;
    // Checked before boundSource_ is set, so a refused device leaves the earlier binding in place.
    if (!name || !PulseRecordStream::source(connection(), *name))
        throw AudioRecorderError(4, QStringLiteral("That microphone is not available"));
    // A running stream stays on its source until the next start after stop().
    boundSource_ = name;
}

std::optional<InputFormat> PulseMicEngine::inputFormat()
{
    try {
        return micInputFormat(PulseRecordStream::source(connection(), sourceName()));
    } catch (const std::runtime_error&) {
        // A sound server that does not answer reads as no format instead of an error.
        return std::nullopt;
    }
}

std::optional<InputFormat> PulseMicEngine::outputFormat()
{
    // The engine hands the input on as it is.
    return tapFormat_ ? tapFormat_ : inputFormat();
}

void PulseMicEngine::installTap(std::int64_t bufferFrames, InputFormat format, TapBlock block)
{
    std::lock_guard lock(tapLock_);
    tapFrames_ = bufferFrames;
    tapFormat_ = format;
    tap_ = std::move(block);
}

void PulseMicEngine::removeTap()
{
    std::lock_guard lock(tapLock_);
    tap_ = nullptr;
}

void PulseMicEngine::start()
{
    // A paused stream resumes here, with its source and format as they were.
    if (stream_ && stream_->setCorked(false))
        return;
    // A stream the server ended cannot resume: a new one replaces it.
    stop();
    // The format given with the tap comes first; the source is asked only when no tap has set one.
    std::optional<InputFormat> format = tapFormat_;
    if (!format)
        format = inputFormat();
    if (!format)
        throw AudioRecorderError(3, QStringLiteral("Audio input unavailable – no valid format from input node"));

    PulseRecordStream::Options options;
    options.sourceName = sourceName();
    options.format = {format->sampleRate, format->channelCount};
    options.dontMove = true;
    options.blockFrames = tapFrames_;
    auto stream = std::make_unique<PulseRecordStream>(
        connection(), options, counters_, [this](const PulseRecordStream::Buffer& buffer) { deliver(buffer); },
        [this](PulseRecordStream::Event) { configurationChanged(); });
    QString error;
    if (!stream->start(&error))
        throw std::runtime_error(("The microphone could not start: " + error).toStdString());
    // Kept only once it has started: a failure above leaves no stream, and isRunning() stays
    // false.
    stream_ = std::move(stream);
}

void PulseMicEngine::pause()
{
    if (stream_)
        stream_->setCorked(true);
}

void PulseMicEngine::stop()
{
    // Detached under the loop's lock and the tap worker drained: no block reaches the tap after
    // this, so a stopped recording sees none.
    if (stream_)
        stream_->stop();
    stream_.reset();
}

bool PulseMicEngine::isRunning() const
{
    return stream_ && stream_->isRecording();
}

void PulseMicEngine::setOnConfigurationChange(std::function<void()> onChange)
{
    onConfigurationChange_ = std::move(onChange);
}

void PulseMicEngine::deliver(const PulseRecordStream::Buffer& buffer)
{
    // The lock is held for the whole tap call and is not recursive, so a tap must not call
    // installTap() or removeTap() itself.
    std::lock_guard lock(tapLock_);
    if (tap_)
        tap_(MicTapBuffer{buffer.samples, buffer.frames, buffer.format.channelCount, buffer.format.sampleRate,
                          buffer.hostTime});
}

void PulseMicEngine::configurationChanged()
{
    // On the loop thread: the owner hears of it on the main thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, alive = std::weak_ptr<bool>(alive_)] {
            // The weak pointer expires with the engine. The engine is used on the main thread,
            // where this call also runs, so it cannot vanish between the test and the call.
            if (alive.lock() && onConfigurationChange_)
                onConfigurationChange_();
        },
        Qt::QueuedConnection);
}

} // namespace keldra
