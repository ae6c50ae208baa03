#pragma once

#include "core/Clock.h"
#include "recording/RecordingEnvironment.h"
#include "recording/views/MacRecordingTabBar.h"

#include <QDBusConnection>
#include <QWidget>

#include <memory>
#include <optional>
#include <stop_token>

class QDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace keldra {

class APIClient;
class AppDatabase;
class AppState;
struct AudioDevice;
class AuthState;
class AudioHardware;
class AudioRecorder;
class CaptureInputsForm;
class CaptureMissingInputsSheet;
class CaptureTypeMenu;
class MacLiveTranscriptList;
class MacMicrophoneMenu;
class MacRecordingDoneButton;
class MacRecordingNotesPane;
class MacRecordingTimer;
class MacRecordingWaveform;
class ProgressSpinner;
class RecordingBanner;
class RecordingCalendarEventChip;
class RecordingPulse;
class RecordingSilenceAlert;
class RecordingViewModel;

// The screen of the running recording. The detail pane keeps one per recording session, also while
// another tab shows; isActive tells it whether its tab is the one showing, and a hidden screen drops
// its live lines and level. It owns the session model, starts the recording when made and only
// reads the session's state and calls its operations: Pause and Resume, Done (the session saves,
// the screen shows the saving, then the tab turns to the new memory), Cancel (also while the start
// is still under way: a cancel token stops what the start had begun).
class MacRecordingView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive WRITE setIsActive)

public:
    // Where the recording is transcribed and kept; none of them is needed to record.
    struct Services {
        std::shared_ptr<APIClient> apiClient;
        std::shared_ptr<AppDatabase> database;
        // The participants box counts the signed-in user's address as their own; none when left out.
        const AuthState* authState;
        // Where the desktop's notifications are shown; the session bus when left out.
        std::optional<QDBusConnection> notificationBus;
    };

    MacRecordingView(AppState& appState, AudioHardware& hardware, bool isActive, QWidget* parent = nullptr,
                     const Clock& clock = Clock::system(),
                     RecordingEnvironment& environment = RecordingEnvironment::standard(), Services services = {});
    // A start under way is cancelled and the session torn down: a recording still running is stopped
    // so that its files are complete. The session lives on until that has ended.
    ~MacRecordingView() override;

    bool isActive() const { return isActive_; }
    void setIsActive(bool isActive);

    RecordingViewModel& model() { return *model_; }
    RecordingSilenceAlert& silenceAlert() { return *silenceAlert_; }
    AudioRecorder& recorder();
    MacRecordingTab selectedTab() const;
    MacRecordingNotesPane& notes() const { return *notes_; }
    // The live transcript while the recording's tab shows; none while it is hidden.
    MacLiveTranscriptList* liveTranscript() const { return liveTranscript_; }
    // The sheet that asks for the capture type's missing inputs, while it is open.
    CaptureMissingInputsSheet* missingInputsSheet() const;

    // "Paused", "Capturing transcription..." before the first line, else the count of lines.
    static QString statusText(bool paused, std::size_t lineCount);

private:
    void buildHeader(QWidget* header);
    void startSession();
    void togglePause();
    void requestFinish();
    void finish();
    void askForMissingInputs();
    void closeMissingInputs();
    void cancelRecording();
    void chooseMicrophone(const AudioDevice& device);
    void restartWatcher();
    void completedMemoryChanged();
    void openSystemSettings();
    void refresh();
    void refreshStatus();
    void refreshLiveTranscript();
    void refreshSelection();
    void rebuildInputsForm();
    void refreshMicrophones();
    void refreshCalendarChip();
    void refreshSystemAudioBanner();
    void refreshAutoStopBanner();
    void answerAutoStop(const QString& action);
    void applyColors();

    AppState& appState_;
    AudioHardware& hardware_;
    // Shared with the work that outlives the screen (the start, Done, Cancel, the tear-down).
    std::shared_ptr<RecordingViewModel> model_;
    RecordingSilenceAlert* silenceAlert_;
    std::stop_source startCancel_;
    bool isActive_;
    bool systemAudioBannerDismissed_ = false;
    // The warning shown in the window was answered there; cleared by the next warning.
    bool autoStopAnswered_ = false;

    RecordingBanner* errorBanner_;
    RecordingBanner* systemAudioBanner_;
    // The automatic stop's warning with its choices, where the desktop's notifications show none.
    RecordingBanner* autoStopBanner_;
    QStackedWidget* body_;
    QWidget* main_;
    QWidget* headerDivider_;
    MacRecordingWaveform* waveform_;
    RecordingPulse* pulse_;
    CaptureTypeMenu* captureType_;
    RecordingCalendarEventChip* calendarChip_;
    QLabel* status_;
    MacRecordingTimer* timer_;
    MacMicrophoneMenu* microphone_;
    QPushButton* pause_;
    MacRecordingDoneButton* done_;
    QPushButton* cancel_;
    QWidget* inputsRow_;
    CaptureInputsForm* inputs_;
    MacRecordingTabBar* tabBar_;
    QStackedWidget* tabs_;
    QWidget* transcript_;
    MacLiveTranscriptList* liveTranscript_ = nullptr;
    QWidget* summary_;
    MacRecordingNotesPane* notes_;
    QWidget* processing_;
    ProgressSpinner* spinner_;
    QLabel* processingTitle_;
    QLabel* processingCount_;
    QDialog* missingInputs_ = nullptr;
};

} // namespace keldra
