/*
 * Takes one voice recording at a time from microphone to transcript. Starting asks for access,
 * installs a tap and runs the engine; the tap converts each buffer and appends it to a locked
 * store. Stopping tears the audio down, takes the stored bytes and sends them as a single WAV
 * chunk, while cancelling discards them. The capture thread touches only the store and its
 * converter; levels are queued to the main thread, where the rest of the state is changed.
 */
#include "speech/ChatVoiceInputViewModel.h"

#include "api/APIClient.h"
#include "audio/AudioChunkProcessor.h"
#include "audio/AudioHardware.h"
#include "audio/AudioRecorder.h"
#include "audio/LazyConverter.h"
#include "core/Detached.h"
#include "core/Error.h"
#include "platform/SoundSettings.h"
#include "speech/CloudTranscriptionEngine.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUuid>

#include <cmath>

namespace keldra {

// The sound server is reached only once recording starts.
ChatVoiceInputViewModel::ChatVoiceInputViewModel(QObject* parent) : QObject(parent), clock_(Clock::system())
{
    setUpTimer();
}

ChatVoiceInputViewModel::ChatVoiceInputViewModel(AudioHardware& hardware, const Clock& clock, QObject* parent)
    : QObject(parent), hardware_(&hardware), clock_(clock)
{
    setUpTimer();
}

void ChatVoiceInputViewModel::setUpTimer()
{
    durationTimer_.setInterval(std::chrono::milliseconds(100));
    connect(&durationTimer_, &QTimer::timeout, this, &ChatVoiceInputViewModel::tickDuration);
}

ChatVoiceInputViewModel::~ChatVoiceInputViewModel()
{
    tearDownAudio();
}

AudioHardware& ChatVoiceInputViewModel::hardware()
{
    if (!hardware_)
        hardware_ = &AudioHardware::system();
    return *hardware_;
}

void ChatVoiceInputViewModel::setState(State state)
{
    // State compares kind and message, so a second error with a different text still emits the
    // signal.
    if (state == state_)
        return;
    state_ = std::move(state);
    emit stateChanged();
}

void ChatVoiceInputViewModel::setAudioLevel(float level)
{
    if (level == audioLevel_)
        return;
    audioLevel_ = level;
    emit audioLevelChanged();
}

void ChatVoiceInputViewModel::setDuration(double seconds)
{
    if (seconds == duration_)
        return;
    duration_ = seconds;
    emit durationChanged();
}

void ChatVoiceInputViewModel::fail(const QString& message)
{
    setState(State::error(message));
}

float ChatVoiceInputViewModel::level(const float* samples, std::int64_t frames, std::uint32_t channelCount)
{
    if (!samples || frames <= 0 || channelCount == 0)
        return 0;
    // Spreads the samples over the whole buffer: 4096 frames give a step of 64 and so 64 samples,
    // while 100 frames are all read.
    const std::int64_t step = frames >= 64 ? frames / 64 : 1;
    double sum = 0;
    std::int64_t count = 0;
    for (std::int64_t frame = 0; frame < frames; frame += step) {
        // The frames are interleaved, so stepping by the channel count stays on channel 0.
        const double sample = samples[frame * channelCount];
        sum += sample * sample;
        ++count;
    }
    const double rms = std::sqrt(sum / double(count));
    // Tripled so that quiet speech shows: an RMS of 0.1 gives 0.3, and anything from about 0.34 up
    // gives 1.
    return float(std::min(rms * 3, 1.0));
}

QByteArray ChatVoiceInputViewModel::wavData(const QByteArray& pcm)
{
    QByteArray wav = AudioChunkProcessor::wavHeader(1, 16000, static_cast<std::uint64_t>(pcm.size()));
    wav.append(pcm);
    return wav;
}

QCoro::Task<void> ChatVoiceInputViewModel::startRecording()
{
    // An error state does not block a new attempt.
    if (state_.kind == State::Kind::recording || state_.kind == State::Kind::transcribing)
        co_return;
    const Bound bound(this);
    const bool allowed = co_await bound(AudioRecorder::requestMicrophoneAccess(hardware()));
    if (!allowed) {
        fail(accessDeniedMessage);
        // Where the microphone can be let in, as the message says.
        SoundSettings::open();
        co_return;
    }
    {
        // Samples left over from an earlier recording must not lead the new one.
        const std::lock_guard guard(pcmStore_->lock);
        pcmStore_->data.clear();
    }
    setAudioLevel(0);
    setDuration(0);

    std::unique_ptr<MicEngine> engine = hardware().makeMicEngine();
    std::optional<InputFormat> format = engine->inputFormat();
    // Written as a negated comparison so that a NaN rate is rejected too. An unusable input format
    // falls back to the output format, which then has to pass the same test.
    if (!format || !(format->sampleRate > 0) || format->channelCount == 0)
        format = engine->outputFormat();
    if (!format || !(format->sampleRate > 0) || format->channelCount == 0) {
        fail(QStringLiteral("Microphone unavailable"));
        co_return;
    }
    // Installed before the start, so that capture begins with the first buffers.
    installTap(*engine, *format);
    try {
        engine->start();
    } catch (...) {
        // The engine is still a local here and tearDownAudio cannot reach it, so the tap is
        // removed by hand.
        engine->removeTap();
        fail(QStringLiteral("Could not start recording: ") + describe(std::current_exception()));
        co_return;
    }
    audioEngine_ = std::move(engine);
    recordingStart_ = clock_.monotonicNow();
    setState(State::recording());
    durationTimer_.start();
}

// The tap runs on the audio thread: the level hops to the main thread, the samples go to the store.
void ChatVoiceInputViewModel::installTap(MicEngine& engine, const InputFormat& format)
{
    // The tap captures no bare this: it holds a guarded pointer and shares ownership of the
    // converter and store, so a late buffer still has a live store to write to after the model is
    // gone.
    const QPointer<ChatVoiceInputViewModel> self(this);
    auto converter = std::make_shared<LazyConverter>();
    std::shared_ptr<LockedPCMBuffer> store = pcmStore_;
    engine.installTap(tapBufferFrames, format, [self, converter, store](const MicTapBuffer& buffer) {
        const float level = ChatVoiceInputViewModel::level(buffer.samples, buffer.frameLength, buffer.channelCount);
        // Posted to the application object because the model may be destroyed first; the guarded
        // pointer is tested once the call runs. The mix smooths the meter: from 0, two buffers at
        // level 1 show 0.7 and then 0.91.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, level] {
            if (self)
                self->setAudioLevel(0.7f * level + 0.3f * self->audioLevel());
        }, Qt::QueuedConnection);
        // Conversion happens outside the lock, which is held just for the append.
        QByteArray converted;
        if (!converter->convert(buffer, LazyConverter::outputCapacity(buffer), converted) || converted.isEmpty())
            return;
        const std::lock_guard guard(store->lock);
        store->data.append(converted);
    });
}

void ChatVoiceInputViewModel::tickDuration()
{
    // Measured from the start time instead of counting ticks, so late timer events add no drift.
    setDuration(std::chrono::duration<double>(clock_.monotonicNow() - recordingStart_).count());
}

void ChatVoiceInputViewModel::tearDownAudio()
{
    // The pointer is reset at the end, so repeated calls, such as the destructor's after a stop,
    // skip this block.
    if (audioEngine_) {
        audioEngine_->removeTap();
        audioEngine_->stop();
        audioEngine_.reset();
    }
    durationTimer_.stop();
}

QCoro::Task<std::optional<QString>> ChatVoiceInputViewModel::stopAndTranscribe(std::shared_ptr<APIClient> client)
{
    if (state_.kind != State::Kind::recording)
        co_return std::nullopt;
    // Capture ends before the bytes are taken. The swap then empties the store without copying
    // under the lock.
    tearDownAudio();
    QByteArray pcm;
    {
        const std::lock_guard guard(pcmStore_->lock);
        pcm.swap(pcmStore_->data);
    }
    // A recording without samples is no error: the model goes back to idle and sends nothing.
    if (pcm.isEmpty()) {
        setState(State::idle());
        co_return std::nullopt;
    }
    setState(State::transcribing());
    // Sent as the only chunk of a recording of its own, named after its session.
    const QString session = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    CloudTranscriptionEngine engine(*client, QStringLiteral("chat-voice-") + session, session,
                                    CloudTranscriptionModel::whisperTurbo);
    const Bound bound(this);
    std::optional<QString> transcript;
    std::exception_ptr failure;
    // The chunk runs from 0 to the duration last set by the timer, which can trail the true length
    // slightly.
    auto sending = engine.transcribe(wavData(pcm), 0, 0.0, duration_);
    co_await bound(keepingFailure(std::move(sending), transcript, failure));
    // Whatever the cause, the user sees this one message.
    if (!transcript) {
        fail(QStringLiteral("Transcription failed"));
        co_return std::nullopt;
    }
    setState(State::idle());
    const QString text = transcript->trimmed();
    // A transcript of nothing but whitespace gives no text, though the state is idle and not
    // error.
    co_return text.isEmpty() ? std::nullopt : std::optional(text);
}

void ChatVoiceInputViewModel::cancel()
{
    tearDownAudio();
    {
        const std::lock_guard guard(pcmStore_->lock);
        pcmStore_->data.clear();
    }
    // Also clears an error left by an earlier attempt.
    setState(State::idle());
}

} // namespace keldra
