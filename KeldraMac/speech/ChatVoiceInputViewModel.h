#pragma once

#include <QObject>
#include <QString>

namespace keldra {

// Dictation into a chat's compose field. Capture and transcription arrive with speech input; until
// then it stays idle, and cancelling only brings it back to idle.
class ChatVoiceInputViewModel : public QObject {
    Q_OBJECT

public:
    enum class State { idle, recording, transcribing, error };

    explicit ChatVoiceInputViewModel(QObject* parent = nullptr) : QObject(parent) {}

    State state() const { return state_; }
    // The message of the error state.
    const QString& errorMessage() const { return errorMessage_; }
    float audioLevel() const { return 0; }
    // Seconds recorded.
    double duration() const { return 0; }

    // Drops what was recorded and returns to idle.
    void cancel()
    {
        if (state_ == State::idle)
            return;
        state_ = State::idle;
        errorMessage_.clear();
        emit stateChanged();
    }

signals:
    void stateChanged();

private:
    State state_ = State::idle;
    QString errorMessage_;
};

} // namespace keldra
