#pragma once

#include "core/Clock.h"

#include <QWidget>

#include <cstdint>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace keldra {

class AppState;
class AudioHardware;
class AudioRecorder;

// The screen of the running recording. It lives for the whole recording, also while another tab is
// shown; isActive tells it whether its tab is the one showing. It owns the recording's recorder:
// made for a new recording, it starts one at once and shows its time and level with Pause, Resume
// and Stop; after the stop it shows where the audio was saved and a Done that ends the recording.
// Each finished chunk is saved beside the recording as "<recording>-chunk-<index>.wav".
class MacRecordingView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive WRITE setIsActive)

public:
    enum class Phase { starting, recording, stopping, saved, failed };

    MacRecordingView(AppState& appState, AudioHardware& hardware, bool isActive, QWidget* parent = nullptr,
                     const Clock& clock = Clock::system());
    // A recording still running is stopped, so that its files are complete; the recorder lives on
    // until that stop has ended.
    ~MacRecordingView() override;

    bool isActive() const { return isActive_; }
    void setIsActive(bool isActive) { isActive_ = isActive; }

    Phase phase() const { return phase_; }
    AudioRecorder& recorder() { return *recorder_; }
    std::int64_t chunkCount() const { return chunkCount_; }

    // "m:ss" of whole seconds; nothing finite below zero shows as "0:00".
    static QString durationText(double seconds);
    // "1 chunk", "3 chunks".
    static QString chunkText(std::int64_t count);

signals:
    void phaseChanged();

private:
    void start();
    void pause();
    void resume();
    void stop();
    void chunkReady(const QByteArray& wavData, std::int64_t index);
    void meterUpdated(double duration, float level);
    void setPhase(Phase phase);
    void showFailure(const QString& message);
    void refresh();
    void applyColors();

    AppState& appState_;
    // Shared with the start and stop in flight, which keep it alive past the view.
    std::shared_ptr<AudioRecorder> recorder_;
    bool isActive_;
    Phase phase_ = Phase::starting;
    std::int64_t chunkCount_ = 0;
    bool chunkSaveFailed_ = false;
    QLabel* title_;
    QLabel* duration_;
    QProgressBar* level_;
    QLabel* message_;
    QLabel* path_;
    QLabel* chunks_;
    QPushButton* pause_;
    QPushButton* resume_;
    QPushButton* stop_;
    QPushButton* done_;
};

} // namespace keldra
