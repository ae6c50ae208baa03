#pragma once

#include "core/Clock.h"
#include "recording/RecordingEnvironment.h"

#include <QWidget>

#include <cstdint>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace keldra {

class APIClient;
class AppDatabase;
class AppState;
class AudioHardware;
class AudioRecorder;
class RecordingSilenceAlert;
class RecordingViewModel;

// The screen of the running recording. It lives for the whole recording, also while another tab is
// shown; isActive tells it whether its tab is the one showing. It runs the recording's session
// model: made for a new recording, it starts one at once and shows its time, level and live
// transcript lines with Pause, Resume and Stop; after the stop it shows where the audio was saved
// and a Done that ends the recording.
class MacRecordingView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive WRITE setIsActive)

public:
    enum class Phase { starting, recording, stopping, saved, failed };

    // Where the recording is transcribed and kept; none of them is needed to record.
    struct Services {
        std::shared_ptr<APIClient> apiClient;
        std::shared_ptr<AppDatabase> database;
    };

    MacRecordingView(AppState& appState, AudioHardware& hardware, bool isActive, QWidget* parent = nullptr,
                     const Clock& clock = Clock::system(),
                     RecordingEnvironment& environment = RecordingEnvironment::standard(), Services services = {});
    // A recording still running is stopped, so that its files are complete; the recorder lives on
    // until that stop has ended.
    ~MacRecordingView() override;

    bool isActive() const { return isActive_; }
    void setIsActive(bool isActive) { isActive_ = isActive; }

    Phase phase() const { return phase_; }
    RecordingViewModel& model() { return *model_; }
    RecordingSilenceAlert& silenceAlert() { return *silenceAlert_; }
    AudioRecorder& recorder();

    // "m:ss" of whole seconds; nothing finite below zero shows as "0:00".
    static QString durationText(double seconds);

signals:
    void phaseChanged();

private:
    void start();
    void pause();
    void resume();
    // Saves the recording: the commit, then its upload and summary in the background.
    void stop();
    // Shows the saved memory, or gives the tab back when nothing was saved.
    void done();
    // Stops and deletes the recording.
    void cancel();
    void watchForSilence();
    void meterUpdated();
    void showLines();
    void setPhase(Phase phase);
    void showFailure(const QString& message);
    void refresh();
    void applyColors();

    AppState& appState_;
    RecordingViewModel* model_;
    RecordingSilenceAlert* silenceAlert_;
    // Shared with the stop in flight, which keeps it alive past the view.
    std::shared_ptr<AudioRecorder> recorder_;
    bool isActive_;
    Phase phase_ = Phase::starting;
    QLabel* title_;
    QLabel* duration_;
    QProgressBar* level_;
    QLabel* message_;
    QLabel* path_;
    QLabel* lines_;
    QPushButton* pause_;
    QPushButton* resume_;
    QPushButton* stop_;
    QPushButton* done_;
    QPushButton* cancel_;
};

} // namespace keldra
