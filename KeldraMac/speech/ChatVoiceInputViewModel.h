#pragma once

#include "core/Clock.h"
#include "core/PlatformWords.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

namespace keldra {

class APIClient;
class AudioHardware;
class MicEngine;
struct InputFormat;

// Voice input of a chat compose bar: records the microphone as 16 kHz mono 16-bit samples in
// memory, shows the level and the time, and on stop has the backend transcribe the recording as one
// WAV chunk; the host adds the text to the draft. Main thread only.
class ChatVoiceInputViewModel : public QObject {
    Q_OBJECT

public:
    struct State {
        enum class Kind { idle, recording, transcribing, error };
        Kind kind = Kind::idle;
        // The failure's message, for the error state.
        QString message;

        static State idle() { return {}; }
        static State recording() { return {Kind::recording, {}}; }
        static State transcribing() { return {Kind::transcribing, {}}; }
        static State error(QString message) { return {Kind::error, std::move(message)}; }

        bool operator==(const State&) const = default;
    };

    // The recorded samples, shared with the capture thread.
    struct LockedPCMBuffer {
        std::mutex lock;
        QByteArray data;
    };

    static constexpr std::uint32_t channels = 1;
    static constexpr std::int64_t tapBufferFrames = 4096;
    static inline const QString accessDeniedMessage =
        PlatformWords::local(QStringLiteral("Microphone access denied — open System Settings → Privacy & Security → Microphone"));

    // Records from the session's sound server.
    explicit ChatVoiceInputViewModel(QObject* parent = nullptr);
    ChatVoiceInputViewModel(AudioHardware& hardware, const Clock& clock, QObject* parent = nullptr);
    ~ChatVoiceInputViewModel() override;

    const State& state() const { return state_; }
    void setState(State state);
    float audioLevel() const { return audioLevel_; }
    void setAudioLevel(float level);
    double duration() const { return duration_; }
    void setDuration(double seconds);

    // Starts capturing; ignored while recording or transcribing.
    QCoro::Task<void> startRecording();
    // The trimmed transcript; none when nothing was recorded, the model was not recording, the
    // request failed or the text is empty.
    QCoro::Task<std::optional<QString>> stopAndTranscribe(std::shared_ptr<APIClient> client);
    void tearDownAudio();
    // Drops what was recorded; back to idle. A request in flight still sets the state when it ends.
    void cancel();

    // Level from 0 to 1 of channel 0 of interleaved float frames, from at most about 64 samples.
    static float level(const float* samples, std::int64_t frames, std::uint32_t channelCount);
    // The 44-byte header of 16 kHz mono 16-bit PCM followed by the samples.
    static QByteArray wavData(const QByteArray& pcm);

signals:
    void stateChanged();
    void audioLevelChanged();
    void durationChanged();

private:
    void setUpTimer();
    AudioHardware& hardware();
    void fail(const QString& message);
    void tickDuration();
    void installTap(MicEngine& engine, const InputFormat& format);

    AudioHardware* hardware_ = nullptr;
    const Clock& clock_;
    State state_;
    float audioLevel_ = 0;
    double duration_ = 0;
    std::unique_ptr<MicEngine> audioEngine_;
    std::shared_ptr<LockedPCMBuffer> pcmStore_ = std::make_shared<LockedPCMBuffer>();
    std::chrono::steady_clock::time_point recordingStart_;
    QTimer durationTimer_;
};

} // namespace keldra
