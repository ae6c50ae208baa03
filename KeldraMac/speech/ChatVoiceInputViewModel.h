#pragma once

#include <QObject>
#include <QString>

namespace keldra {

// Dictation into the chat compose bar: its state, input level and recorded time. Main thread only.
// Capturing and transcribing join it with speech recognition; until then it stays idle unless told
// otherwise.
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

    explicit ChatVoiceInputViewModel(QObject* parent = nullptr);

    const State& state() const { return state_; }
    void setState(State state);
    float audioLevel() const { return audioLevel_; }
    void setAudioLevel(float level);
    double duration() const { return duration_; }
    void setDuration(double seconds);

    // Stops dictation and drops what was recorded; back to idle.
    void cancel();

signals:
    void stateChanged();
    void audioLevelChanged();
    void durationChanged();

private:
    State state_;
    float audioLevel_ = 0;
    double duration_ = 0;
};

} // namespace keldra
