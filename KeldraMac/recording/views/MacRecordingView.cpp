/*
 * Builds the screen of one recording session and carries its user's choices to the session model.
 * The constructor makes the widgets, connects the model's and the recorder's signals, configures
 * the model and then starts the recording. From then on control goes one way round: a button or
 * menu calls the model, the model signals a change, and a refresh method reads the state anew and
 * sets the widgets. Work that takes time runs in detached coroutines that share ownership of the
 * model, so it can end after the screen is gone. A finished memory comes back through
 * completedMemoryChanged, which hands it to the app state.
 */
#include "recording/views/MacRecordingView.h"

#include "app/AccountState.h"
#include "app/AppState.h"
#include "app/ContextPackDefinition.h"
#include "audio/AudioDevice.h"
#include "audio/AudioRecorder.h"
#include "core/Defaults.h"
#include "core/Detached.h"
#include "core/PlatformWords.h"
#include "memories/MemoryCalendarLinking.h"
#include "memories/views/MemoryCalendarEventPicker.h"
#include "memories/views/MemoryCalendarEventMenuButton.h"
#include "memories/views/RecordingCalendarEventChip.h"
#include "platform/SoundSettings.h"
#include "recording/CaptureSuggestion.h"
#include "recording/CaptureTypeControls.h"
#include "platform/UserNotificationCenter.h"
#include "recording/RecordingSilenceAlert.h"
#include "recording/RecordingViewModel.h"
#include "recording/views/CaptureInputsForm.h"
#include "recording/views/CaptureMissingInputsSheet.h"
#include "recording/views/CaptureTypeMenu.h"
#include "recording/views/MacLiveTranscriptList.h"
#include "recording/views/MacMicrophoneMenu.h"
#include "recording/views/MacRecordingDoneButton.h"
#include "recording/views/MacRecordingNotesPane.h"
#include "recording/views/MacRecordingTimer.h"
#include "recording/views/MacRecordingWaveform.h"
#include "recording/views/RecordingPulse.h"
#include "recording/views/RecordingBanner.h"
#include "recording/views/RecordingScreenStyle.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/ProgressSpinner.h"
#include "ui/Symbols.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace keldra {

namespace {

using namespace recording_style;

// The session is deleted from the event loop, never inside one of its own signals.
// The running recording's event, linked through the backend when the screen has one.
RecordingCalendarEventChip* makeCalendarChip(RecordingViewModel& model, const std::shared_ptr<APIClient>& client,
                                             QWidget* parent)
{
    // The view makes the chip before it starts the session, so there may be no start time yet; the
    // clock's present time then stands in for it. Without a client the chip gets a null linking
    // object. The callbacks hold the model by reference, which the view's own share of the session
    // keeps valid.
    const std::optional<Timestamp>& startedAt = model.recorder().recordingStartedAt();
    auto* chip = new RecordingCalendarEventChip(
        startedAt.value_or(model.clock().now()), model.calendarLinkTarget(), model.calendarLinkIsAutomatic(),
        model.isFindingCalendarEvent(), client ? MemoryCalendarLinking::through(client) : nullptr,
        [&model](const MemoryCalendarLinkTarget& target) { model.linkCalendarEvent(target); },
        [&model] { model.removeCalendarEvent(); }, parent, &model.clock());
    chip->setObjectName(QStringLiteral("recording-calendar-event"));
    return chip;
}

// The pointer is a parameter taken by value, so the coroutine's own frame holds a share of the
// session until autoStop has ended, even when the function object that began it is already gone.
QCoro::Task<void> autoStopOf(std::shared_ptr<RecordingViewModel> model, RecordingSilenceAlert::Warning warning)
{
    co_await model->autoStop(warning);
}

std::shared_ptr<RecordingViewModel> makeSession(AudioHardware& hardware, RecordingEnvironment& environment,
                                                const Clock& clock)
{
    // The deleter counts for whichever owner lets go last, the view or a detached coroutine. The
    // view's members go before its child widgets do, and many of those hold a plain reference to
    // the model; a deletion put off to the event loop leaves the model in place while they are
    // destroyed.
    return {new RecordingViewModel(hardware, environment, clock), [](RecordingViewModel* model) { model->deleteLater(); }};
}

// Holds the session until its automatic stop has ended, whatever happens to the screen.
std::function<QCoro::Task<void>(RecordingSilenceAlert::Warning)>
stoppingAutomatically(std::shared_ptr<RecordingViewModel> model)
{
    // This lambda is no coroutine itself: it passes a copy of its pointer on to autoStopOf, so the
    // running stop does not depend on the lambda's captures.
    return [model](RecordingSilenceAlert::Warning warning) { return autoStopOf(model, warning); };
}

// A gap between the header's groups that closes to half its width before a control is cut.
class RecordingHeaderGap final : public QLayoutItem {
public:
    // A width of 16 gives a preferred and a largest width of 16 and a smallest of 8. The layout
    // can take up to 8 pixels from each gap and can never widen it; spare room goes to the
    // stretches beside it.
    explicit RecordingHeaderGap(int width)
        : width_(width)
    {
    }
    QSize sizeHint() const override { return {width_, 0}; }
    QSize minimumSize() const override { return {width_ / 2, 0}; }
    QSize maximumSize() const override { return sizeHint(); }
    Qt::Orientations expandingDirections() const override { return {}; }
    // A box layout passes over items that call themselves empty, so a gap with nothing to draw
    // still has to answer false to keep its width.
    bool isEmpty() const override { return false; }
    void setGeometry(const QRect& rect) override { rect_ = rect; }
    QRect geometry() const override { return rect_; }

private:
    int width_;
    QRect rect_;
};

QWidget* hairline(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    // A plain widget paints its Window colour only with this on. The colour itself comes later,
    // from applyColors through setFill.
    line->setAutoFillBackground(true);
    return line;
}

void setFill(QWidget& widget, const QColor& color)
{
    // Works on a copy of the widget's palette, so its other roles stay as they are. The result
    // shows only on a widget that fills its background.
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, color);
    widget.setPalette(palette);
}

// The capture type's inputs, offering the invitees of the recording's event.
CaptureInputsForm* makeInputsForm(RecordingViewModel& model, QWidget* parent)
{
    // The form starts from the session's present selection, so a form made in the middle of a
    // recording shows what was already entered. Edits go straight to the model and come back to
    // the form through selectionChanged.
    auto* form = new CaptureInputsForm(
        model.selection(), capturePeople(model.calendarEvent()), std::nullopt,
        [&model](const CaptureSelectionEdit& edit) { model.updateSelection(edit); }, parent);
    form->setMaximumWidth(520);
    return form;
}

// The icon has no picture and the texts no colour until applyColors finds the three labels by
// their object names. It uses what it finds without a null check, so a name changed here must be
// changed there too.
QWidget* makeSummaryPlaceholder(QWidget* parent)
{
    auto* summary = new QWidget(parent);
    summary->setObjectName(QStringLiteral("recording-summary"));
    auto* icon = new QLabel(summary);
    icon->setObjectName(QStringLiteral("recording-summary-icon"));
    auto* heading = Labels::plainText(QStringLiteral("recording-summary-heading"),
                                      Fonts::named(QStringLiteral("Charter-Bold"), 17), summary);
    heading->setText(QObject::tr("Summary will be generated"));
    auto* body = Labels::plainText(QStringLiteral("recording-summary-body"), Fonts::system(13), summary);
    body->setText(QObject::tr("When you finish recording, an AI summary with key points,\n"
                              "action items, and follow-ups will appear here."));
    // The layout centres the label as a block; this centres the lines of text within it, which
    // differ in length because of the fixed line break.
    body->setAlignment(Qt::AlignCenter);
    auto* column = new QVBoxLayout(summary);
    column->addStretch(1);
    column->addSpacing(40);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(24);
    column->addWidget(heading, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(body, 0, Qt::AlignHCenter);
    column->addSpacing(40);
    column->addStretch(1);
    return summary;
}

} // namespace

MacRecordingView::MacRecordingView(AppState& appState, AudioHardware& hardware, bool isActive, QWidget* parent,
                                   const Clock& clock, RecordingEnvironment& environment, Services services)
    : QWidget(parent)
    , appState_(appState)
    , hardware_(hardware)
    , model_(makeSession(hardware, environment, clock))
    , silenceAlert_(new RecordingSilenceAlert(
          *new UserNotificationCenter(services.notificationBus.value_or(QDBusConnection::sessionBus()), this), this))
    , isActive_(isActive)
    , errorBanner_(new RecordingBanner(QStringLiteral("recording-error-banner"),
                                       QStringLiteral("exclamationmark.triangle.fill"), systemRed(),
                                       systemRed().withOpacity(0.08), this))
    , systemAudioBanner_(new RecordingBanner(QStringLiteral("system-audio-silent-banner"),
                                             QStringLiteral("speaker.slash.fill"), accent(), warningBackground(), this))
    , autoStopBanner_(new RecordingBanner(QStringLiteral("recording-auto-stop-banner"),
                                          QStringLiteral("exclamationmark.triangle.fill"), accent(), warningBackground(),
                                          this))
    , body_(new QStackedWidget(this))
    , main_(new QWidget(body_))
    , headerDivider_(hairline(main_))
    , waveform_(new MacRecordingWaveform(*model_, isActive, main_))
    , pulse_(new RecordingPulse(isActive, 8, main_))
    , captureType_(new CaptureTypeMenu(
          model_->selection(), [model = model_.get()](MemoryType type) { model->setCaptureType(type); },
          QStringLiteral("mac-recording-type"), main_))
    , calendarChip_(makeCalendarChip(*model_, services.apiClient, main_))
    , status_(Labels::plainText(QStringLiteral("recording-status"), Fonts::system(12), main_))
    , timer_(new MacRecordingTimer(*model_, main_))
    , microphone_(new MacMicrophoneMenu({}, std::nullopt, QStringLiteral("recording-microphone"),
                                        [this](const AudioDevice& device) { chooseMicrophone(device); }, hardware,
                                        main_))
    , pause_(plainButton(QStringLiteral("recording-pause"), tr("Pause"), Fonts::system(12, QFont::Medium), main_))
    , done_(new MacRecordingDoneButton(*model_, [this] { requestFinish(); }, main_))
    , cancel_(plainButton(QStringLiteral("recording-cancel"), tr("Cancel"), Fonts::system(12, QFont::Medium), main_))
    , inputsRow_(new QWidget(main_))
    , inputs_(makeInputsForm(*model_, inputsRow_))
    , tabBar_(new MacRecordingTabBar(main_))
    , tabs_(new QStackedWidget(main_))
    , transcript_(new QWidget(tabs_))
    , summary_(makeSummaryPlaceholder(tabs_))
    , notes_(new MacRecordingNotesPane(
          *model_, MacMemoryParticipantsBox::Services{&Defaults::shared(), services.authState, services.apiClient, nullptr},
          tabs_))
    , processing_(new QWidget(body_))
    , spinner_(new ProgressSpinner(accent().current(), processing_, 24))
    , processingTitle_(Labels::plainText(QStringLiteral("recording-processing-title"),
                                         Fonts::named(QStringLiteral("Charter-Bold"), 17), processing_))
    , processingCount_(Labels::plainText(QStringLiteral("recording-processing-count"), Fonts::system(13), processing_))
{
    setObjectName(QStringLiteral("recording-view"));
    auto* dismissError = plainButton(QStringLiteral("recording-error-dismiss"), tr("Dismiss"),
                                     Fonts::system(11, QFont::Medium), errorBanner_);
    errorBanner_->addButton(dismissError);
    systemAudioBanner_->setMessage(PlatformWords::local(
        tr("No system audio yet. If other people on a call aren't being picked up, allow Keldra under System Audio "
           "Recording Only, then start a new recording.")));
    auto* openSettings = plainButton(QStringLiteral("system-audio-open-settings"), PlatformWords::local(tr("Open System Settings")),
                                     Fonts::system(11, QFont::DemiBold), systemAudioBanner_);
    auto* dismissSystemAudio = plainButton(QStringLiteral("system-audio-dismiss"), tr("Dismiss"),
                                           Fonts::system(11, QFont::Medium), systemAudioBanner_);
    systemAudioBanner_->addButton(openSettings);
    systemAudioBanner_->addButton(dismissSystemAudio);
    // The no-speech warning's choices hold the time limit's one: each shows when its warning has it.
    for (const UserNotificationCenter::Action& action :
         RecordingSilenceAlert::category(RecordingSilenceAlert::Warning::noSpeech).actions) {
        // The identifier at the end of the object name is read back in two places:
        // refreshAutoStopBanner uses it to show a button only for a warning that has its action,
        // and applyColors to choose the ink. No identifier may therefore be the ending of another
        // one.
        auto* button = plainButton(QStringLiteral("recording-auto-stop-") + action.identifier, action.title,
                                   Fonts::system(11, QFont::DemiBold), autoStopBanner_);
        autoStopBanner_->addButton(button);
        connect(button, &QPushButton::clicked, this, [this, identifier = action.identifier] { answerAutoStop(identifier); });
    }

    QWidget* header = new QWidget(main_);
    buildHeader(header);
    transcript_->setObjectName(QStringLiteral("recording-transcript"));
    auto* transcriptColumn = new QVBoxLayout(transcript_);
    transcriptColumn->setContentsMargins(0, 0, 0, 0);
    // The order of these three pages has to match the values of MacRecordingTab, since the tab
    // bar's handler uses the tab's number as the page index: the tab with value 1 shows the
    // summary.
    tabs_->addWidget(transcript_);
    tabs_->addWidget(summary_);
    tabs_->addWidget(notes_);
    auto* mainColumn = new QVBoxLayout(main_);
    mainColumn->setContentsMargins(0, 0, 0, 0);
    mainColumn->setSpacing(0);
    mainColumn->addWidget(header);
    mainColumn->addWidget(headerDivider_);
    mainColumn->addWidget(tabs_, 1);

    processing_->setObjectName(QStringLiteral("recording-processing"));
    spinner_->setObjectName(QStringLiteral("recording-processing-spinner"));
    auto* processingColumn = new QVBoxLayout(processing_);
    processingColumn->setSpacing(16);
    processingColumn->addStretch(1);
    processingColumn->addWidget(spinner_, 0, Qt::AlignHCenter);
    processingColumn->addWidget(processingTitle_, 0, Qt::AlignHCenter);
    processingColumn->addWidget(processingCount_, 0, Qt::AlignHCenter);
    processingColumn->addStretch(1);
    body_->addWidget(main_);
    body_->addWidget(processing_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The banners take only the height they need and none while hidden; body_ alone stretches, so
    // it moves down when a banner appears.
    column->addWidget(errorBanner_);
    column->addWidget(systemAudioBanner_);
    column->addWidget(autoStopBanner_);
    column->addWidget(body_, 1);

    // The lambdas below can do with the plain pointer: their connections end with this view, and
    // the view holds a share of the session as long as it lives.
    RecordingViewModel* model = model_.get();
    AudioRecorder& recorder = model->recorder();
    connect(dismissError, &QPushButton::clicked, this, [model] { model->setError(std::nullopt); });
    connect(openSettings, &QPushButton::clicked, this, &MacRecordingView::openSystemSettings);
    connect(dismissSystemAudio, &QPushButton::clicked, this, [this] {
        // Nothing sets this back, so one dismissal counts for the rest of this view's life,
        // however often the recorder finds silence on later ticks.
        systemAudioBannerDismissed_ = true;
        refreshSystemAudioBanner();
    });
    connect(pause_, &QPushButton::clicked, this, &MacRecordingView::togglePause);
    connect(cancel_, &QPushButton::clicked, this, &MacRecordingView::cancelRecording);
    connect(tabBar_, &MacRecordingTabBar::selectedChanged, this, [this](MacRecordingTab tab) {
        tabs_->setCurrentIndex(int(tab));
    });
    // The list is deduced as one type, so only signals with the same parameters can stand in it
    // together. They all lead to the same full refresh.
    for (auto changed : {&RecordingViewModel::isRecordingChanged, &RecordingViewModel::isCommittingChanged,
                         &RecordingViewModel::isSummarizingChanged, &RecordingViewModel::errorChanged})
        connect(model, changed, this, &MacRecordingView::refresh);
    connect(model, &RecordingViewModel::selectionChanged, this, &MacRecordingView::refreshSelection);
    connect(model, &RecordingViewModel::calendarEventChanged, this, &MacRecordingView::rebuildInputsForm);
    connect(model, &RecordingViewModel::isRecordingChanged, this, &MacRecordingView::restartWatcher);
    // The recorder finds the computer's audio silent on its duration ticks.
    connect(model, &RecordingViewModel::durationChanged, this, &MacRecordingView::refreshSystemAudioBanner);
    connect(model, &RecordingViewModel::transcriptLinesChanged, this, &MacRecordingView::refresh);
    connect(model, &RecordingViewModel::completedMemoryIdChanged, this, &MacRecordingView::completedMemoryChanged);
    for (auto changed : {&RecordingViewModel::calendarLinkTargetChanged,
                         &RecordingViewModel::calendarLinkIsAutomaticChanged,
                         &RecordingViewModel::isFindingCalendarEventChanged})
        connect(model, changed, this, &MacRecordingView::refreshCalendarChip);
    connect(&recorder, &AudioRecorder::recordingStateChanged, this, &MacRecordingView::refresh);
    connect(&recorder, &AudioRecorder::devicesChanged, this, &MacRecordingView::refreshMicrophones);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacRecordingView::applyColors);
    connect(silenceAlert_, &RecordingSilenceAlert::postedChanged, this, [this] {
        autoStopAnswered_ = false;
        refreshAutoStopBanner();
    });
    connect(&silenceAlert_->center(), &UserNotificationCenter::showsActionsChanged, this,
            &MacRecordingView::refreshAutoStopBanner);

    // The connections are already in place, so a change signalled from here on reaches the screen.
    // After this call services no longer holds the client or the database.
    model->configure(std::move(services.apiClient), std::move(services.database),
                     appState_.account().recordingTemplateId());
    applyColors();
    // waveform_ and pulse_ got the flag when they were made, but the notes pane did not, and the
    // live list does not exist yet: this call tells the one and makes the other if the tab is
    // showing. It needs transcript_ to have its layout by now.
    setIsActive(isActive);
    refreshSelection();
    refresh();
    // Comes last, when each widget and connection that the start can touch is ready.
    startSession();
}

MacRecordingView::~MacRecordingView()
{
    // The order is to stop a start that is still waiting, end the silence watch, then tear down.
    // The last coroutine captures only the session and nothing of the view, so it may run on after
    // this destructor has returned.
    startCancel_.request_stop();
    silenceAlert_->cancel();
    detach([model = model_]() -> QCoro::Task<void> { co_await model->tearDown(); },
           QStringLiteral("MacRecordingView"));
}

// Arranges widgets that the constructor has already made, in three rows: the controls, the inputs
// of the capture type and the tab bar. Most were made as children of main_; they become children
// of the header once their layouts join the column that belongs to it.
void MacRecordingView::buildHeader(QWidget* header)
{
    pause_->setIconSize(QSize(11, 11));
    // The default main window's pane is narrower than the header at its full width. The right group
    // keeps its size; the event chip gives way first, its text elided and whole in its accessible name.
    calendarChip_->menuButton()->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    calendarChip_->menuButton()->setMinimumWidth(40);

    auto* typeRow = new QHBoxLayout;
    typeRow->setSpacing(6);
    typeRow->addWidget(pulse_, 0, Qt::AlignVCenter);
    typeRow->addWidget(captureType_);
    typeRow->addWidget(calendarChip_);
    typeRow->addStretch(1);
    auto* typeColumn = new QVBoxLayout;
    typeColumn->setSpacing(2);
    typeColumn->addLayout(typeRow);
    typeColumn->addWidget(status_);
    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(24, 12, 24, 12);
    controls->setSpacing(0);
    auto* left = new QHBoxLayout;
    left->setSpacing(12);
    left->addWidget(waveform_, 0, Qt::AlignVCenter);
    left->addLayout(typeColumn);
    controls->addLayout(left);
    // With a gap and a stretch on each side, the timer sits in the middle of the room left between
    // the two groups, not in the middle of the header. When room is short, the two gaps together
    // can shrink from 32 to 16 pixels.
    controls->addItem(new RecordingHeaderGap(16));
    controls->addStretch(1);
    controls->addWidget(timer_);
    controls->addStretch(1);
    controls->addItem(new RecordingHeaderGap(16));
    auto* right = new QHBoxLayout;
    right->setSpacing(8);
    // The list names its type because the four pointers have different types and none could be
    // deduced. Its order is the order on screen.
    for (QWidget* control : std::initializer_list<QWidget*>{microphone_, pause_, done_, cancel_})
        right->addWidget(control, 0, Qt::AlignVCenter);
    controls->addLayout(right);

    inputsRow_->setObjectName(QStringLiteral("recording-capture-inputs"));
    auto* inputsLayout = new QHBoxLayout(inputsRow_);
    inputsLayout->setContentsMargins(24, 0, 24, 12);
    inputsLayout->addWidget(inputs_);
    inputsLayout->addStretch(1);

    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(24, 0, 24, 12);
    tabRow->addStretch(1);
    tabRow->addWidget(tabBar_);
    tabRow->addStretch(1);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(controls);
    column->addWidget(inputsRow_);
    column->addLayout(tabRow);
}

// Calling this again with the same value does no harm to the live list, since
// refreshLiveTranscript compares the flag with what exists before it makes or deletes anything.
void MacRecordingView::setIsActive(bool isActive)
{
    isActive_ = isActive;
    notes_->setIsActive(isActive);
    waveform_->setIsVisible(isActive);
    pulse_->setIsRunning(isActive);
    refreshLiveTranscript();
}

AudioRecorder& MacRecordingView::recorder()
{
    return model_->recorder();
}

MacRecordingTab MacRecordingView::selectedTab() const
{
    return tabBar_->selected();
}

QString MacRecordingView::statusText(bool paused, std::size_t lineCount)
{
    // A pause wins over the count: 12 lines give "Paused" while paused and "12 segments
    // transcribed" otherwise.
    if (paused)
        return tr("Paused");
    if (lineCount == 0)
        return tr("Capturing transcription...");
    return QString::number(lineCount) + QStringLiteral(" segments transcribed");
}

// Runs once: the session is configured in the constructor, then the preferred microphone, then the
// start. Cancel and the screen's end stop it through the token.
void MacRecordingView::startSession()
{
    AudioRecorder& recorder = model_->recorder();
    // Comes before the search below, which would otherwise look for the preferred device in an old
    // list.
    recorder.refreshAvailableDevices();
    if (const std::optional<QString>& preferred = appState_.account().preferredRecordingDeviceUID()) {
        const std::vector<AudioDevice>& devices = recorder.availableDevices();
        const auto found = std::find_if(devices.begin(), devices.end(),
                                        [&](const AudioDevice& device) { return device.uid == *preferred; });
        // A preferred microphone that is not connected changes nothing: the recorder keeps its own
        // choice, and the saved preference stays for a later session.
        if (found != devices.end())
            model_->switchMicrophone(*found);
    }
    refreshMicrophones();
    // The coroutine has its own share of the session and its own copy of the token. The token is
    // asked again after the start, because Cancel may have come while it was under way, and a
    // cancelled recording must not become the account's active transcript.
    detach(this, [this, model = model_, cancel = startCancel_.get_token()](Bound bound) -> QCoro::Task<void> {
        co_await bound(model->start(cancel));
        if (!cancel.stop_requested())
            appState_.account().setActiveTranscriptId(model->memoryId());
    }, QStringLiteral("MacRecordingView"));
}

void MacRecordingView::togglePause()
{
    // The button's text and icon are not touched here; they follow when the recorder's
    // recordingStateChanged brings a refresh. Resuming has to be awaited and so runs detached,
    // while a pause takes effect in the call and is logged right after it.
    AudioRecorder& recorder = model_->recorder();
    if (recorder.isPaused()) {
        detach([model = model_]() -> QCoro::Task<void> { co_await model->resume(); }, QStringLiteral("MacRecordingView"));
        return;
    }
    recorder.pause();
    model_->logPausedEvent();
}

// Done, and the notification's stop: a capture type's required inputs still missing are asked for
// first. The automatic stop never waits for them.
void MacRecordingView::requestFinish()
{
    if (!model_->selection().missingRequiredInputs().empty()) {
        askForMissingInputs();
        return;
    }
    finish();
}

void MacRecordingView::finish()
{
    // Nothing here waits for the result. The committing and summarizing signals turn the screen to
    // the processing page, and completedMemoryIdChanged reports the saved memory.
    detach([model = model_]() -> QCoro::Task<void> { co_await model->stop(); }, QStringLiteral("MacRecordingView"));
}

void MacRecordingView::askForMissingInputs()
{
    // Done and the notification can both ask to finish while the sheet is open. The pointer also
    // serves as the mark of an open sheet, so the second request makes no second dialog.
    if (missingInputs_)
        return;
    const CaptureSelection& selection = model_->selection();
    missingInputs_ = new QDialog(this);
    missingInputs_->setObjectName(QStringLiteral("capture-missing-inputs-dialog"));
    missingInputs_->setWindowModality(Qt::WindowModal);
    auto* sheet = new CaptureMissingInputsSheet(
        selection, selection.missingRequiredInputs(), capturePeople(model_->calendarEvent()),
        [model = model_.get()](const CaptureSelectionEdit& edit) { model->updateSelection(edit); },
        [this] {
            closeMissingInputs();
            finish();
        },
        missingInputs_);
    auto* layout = new QVBoxLayout(missingInputs_);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window follows the sheet: a title that wraps anew or a row that goes changes its height.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(sheet);
    // Closed any other way, the sheet only goes.
    connect(missingInputs_, &QDialog::rejected, this, &MacRecordingView::closeMissingInputs);
    missingInputs_->open();
}

void MacRecordingView::closeMissingInputs()
{
    if (!missingInputs_)
        return;
    QDialog* closing = missingInputs_;
    // Cleared before the dialog is hidden, so a call that arrives meanwhile returns at the check
    // above, and refreshSelection no longer finds a sheet to update.
    missingInputs_ = nullptr;
    closing->hide();
    // The sheet's own finish callback leads here and still has finish() to call afterwards.
    // Deleting the dialog at once would destroy that callback while it runs.
    closing->deleteLater();
}

// The form offers the event's invitees as people, so a new event makes a new form.
void MacRecordingView::rebuildInputsForm()
{
    CaptureInputsForm* form = makeInputsForm(*model_, inputsRow_);
    // replaceWidget hands back the layout item of the old form, which the caller owns, but leaves
    // the form itself alive; the next line disposes of that. inputs_ must then point to the new
    // form, because refreshSelection writes to it.
    delete inputsRow_->layout()->replaceWidget(inputs_, form);
    inputs_->deleteLater();
    inputs_ = form;
}

CaptureMissingInputsSheet* MacRecordingView::missingInputsSheet() const
{
    return missingInputs_ ? missingInputs_->findChild<CaptureMissingInputsSheet*>() : nullptr;
}

void MacRecordingView::cancelRecording()
{
    // Pressed again while the recording stops, it would delete it a second time.
    cancel_->setEnabled(false);
    // Stops a start that is still under way, so that startSession's coroutine does not set the
    // active transcript afterwards. The app state is told of the end only when the deletion has
    // finished.
    startCancel_.request_stop();
    silenceAlert_->cancel();
    detach(this, [this, model = model_](Bound bound) -> QCoro::Task<void> {
        co_await bound(model->deleteRecording());
        appState_.endRecording();
    }, QStringLiteral("MacRecordingView"));
}

void MacRecordingView::chooseMicrophone(const AudioDevice& device)
{
    // Only a choice from the menu is saved. startSession switches to the preferred device directly
    // and so writes nothing to the account.
    appState_.account().setPreferredRecordingDeviceUID(device.uid);
    model_->switchMicrophone(device);
}

void MacRecordingView::restartWatcher()
{
    // Runs at each change of the recording state, so an earlier watch always ends before a new one
    // can begin; when recording has stopped, none follows.
    silenceAlert_->cancel();
    if (!model_->isRecording())
        return;
    RecordingViewModel* model = model_.get();
    // Becomes null when the view is deleted, which the callbacks that use the screen check first.
    // The automatic stop gets a share of the session instead, because it has to run to its end
    // without the screen.
    QPointer<MacRecordingView> view(this);
    silenceAlert_->watch({
        [model] { return model->isRecording() ? model->noSpeech().silentSeconds(model->noSpeech().keptAt) : 0.0; },
        [model] { return model->duration(); },
        [model] { model->noSpeech().keep(model->duration()); },
        [view] {
            if (view)
                view->requestFinish();
        },
        stoppingAutomatically(model_),
        [view] {
            if (!view)
                return;
            view->window()->show();
            view->window()->raise();
            view->window()->activateWindow();
            if (const std::optional<QString>& tabId = view->appState_.account().recordingTabId())
                view->appState_.selectTab(*tabId);
        },
    });
}

void MacRecordingView::completedMemoryChanged()
{
    // The signal only tells of a change, so an absent id is possible here and is passed over.
    if (const std::optional<QString>& memoryId = model_->completedMemoryId())
        appState_.finishRecording(*memoryId);
}

void MacRecordingView::openSystemSettings()
{
    SoundSettings::open();
}

void MacRecordingView::refresh()
{
    // Reads everything from the session and the recorder and remembers nothing, so signals can
    // call it in any order and as often as they come.
    const RecordingViewModel& model = *model_;
    const std::optional<QString>& error = model.error();
    errorBanner_->setVisible(error.has_value());
    errorBanner_->setMessage(error.value_or(QString()));
    refreshSystemAudioBanner();
    // One page serves both saving and summarizing. If both are under way the title speaks of the
    // summary; outside them it is set as well, but its page is not showing.
    const bool processing = model.isCommitting() || model.isSummarizing();
    body_->setCurrentWidget(processing ? processing_ : main_);
    processingTitle_->setText(model.isSummarizing() ? tr("Generating summary...") : tr("Saving recording..."));
    const std::size_t lineCount = model.transcriptLines().size();
    processingCount_->setText(QString::number(lineCount) + QStringLiteral(" segments transcribed"));
    processingCount_->setVisible(lineCount > 0);
    const bool paused = model.recorder().isPaused();
    pause_->setVisible(model.isRecording());
    pause_->setText(paused ? tr("Resume") : tr("Pause"));
    pause_->setIcon(Symbols::icon(paused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill"), 11,
                                  pauseText().current()));
    refreshStatus();
    refreshSystemAudioBanner();
    refreshAutoStopBanner();
}

void MacRecordingView::refreshStatus()
{
    status_->setText(statusText(model_->recorder().isPaused(), model_->transcriptLines().size()));
}

void MacRecordingView::refreshSystemAudioBanner()
{
    // Runs on each duration tick, so it should stay as cheap as this.
    systemAudioBanner_->setVisible(model_->recorder().isSystemAudioSilent() && !systemAudioBannerDismissed_);
}

void MacRecordingView::refreshAutoStopBanner()
{
    const std::optional<RecordingSilenceAlert::Warning> posted = silenceAlert_->posted();
    // The window shows the warning only in place of the notification's buttons: it must be posted,
    // not yet answered here, and the notification centre must show no actions. If the centre
    // starts to show them, the banner goes.
    autoStopBanner_->setVisible(posted && !autoStopAnswered_ && !silenceAlert_->center().showsActions());
    if (!posted)
        return;
    const UserNotificationCenter::Request request = RecordingSilenceAlert::request(*posted);
    autoStopBanner_->setMessage(request.title + QLatin1Char('\n') + request.body);
    const std::vector<UserNotificationCenter::Action> actions = RecordingSilenceAlert::category(*posted).actions;
    // The banner holds the buttons of the longer set of choices. For each warning, a button stays
    // hidden unless its name ends with one of that warning's identifiers.
    for (QPushButton* button : autoStopBanner_->findChildren<QPushButton*>()) {
        button->setVisible(std::any_of(actions.begin(), actions.end(), [button](const auto& action) {
            return button->objectName().endsWith(action.identifier);
        }));
    }
}

// As the notification's own button would: the banner goes, as a notification goes once answered.
void MacRecordingView::answerAutoStop(const QString& action)
{
    // Set before answer() is called, since postedChanged clears this mark for the next warning;
    // set afterwards, it could hide a warning that came in between.
    autoStopAnswered_ = true;
    refreshAutoStopBanner();
    silenceAlert_->answer(action);
}

// The live list exists only while the recording's tab shows; it is made again from the session's
// lines when the tab shows again.
void MacRecordingView::refreshLiveTranscript()
{
    // Returns when the list's existence already agrees with the flag. Active without a list
    // compares true with false and goes on to make one; hidden without a list compares false with
    // false and returns.
    if (isActive_ == (liveTranscript_ != nullptr))
        return;
    if (!isActive_) {
        // Deleting the widget also takes it out of the layout of transcript_, so the next list is
        // not added beside a leftover item.
        delete liveTranscript_;
        liveTranscript_ = nullptr;
        return;
    }
    liveTranscript_ = new MacLiveTranscriptList(*model_, transcript_);
    transcript_->layout()->addWidget(liveTranscript_);
}

// The capture type's menu and its inputs row, which shows only for a type that asks for inputs.
void MacRecordingView::refreshSelection()
{
    const CaptureSelection& selection = model_->selection();
    // An edit made in the form or the sheet comes back here through selectionChanged, so the
    // widget that sent it is also given the new selection.
    captureType_->setSelection(selection);
    inputs_->setSelection(selection);
    const ContextPackDefinition* pack = ContextPackDefinition::byId(selection.captureType);
    // A capture type without a definition gives a null pack and hides the row, just as a
    // definition without inputs does.
    inputsRow_->setVisible(pack && !pack->inputs.empty());
    if (CaptureMissingInputsSheet* sheet = missingInputsSheet())
        sheet->setValues(selection, selection.missingRequiredInputs());
}

void MacRecordingView::refreshMicrophones()
{
    const AudioRecorder& recorder = model_->recorder();
    const std::optional<AudioDevice>& selected = recorder.selectedDevice();
    // The menu is made with an empty list and gets its devices only here, at the start and at each
    // devicesChanged. With no device selected it receives no uid.
    microphone_->setValues(recorder.availableDevices(), selected ? std::optional(selected->uid) : std::nullopt);
}

void MacRecordingView::refreshCalendarChip()
{
    const RecordingViewModel& model = *model_;
    calendarChip_->setState(model.calendarLinkTarget(), model.calendarLinkIsAutomatic(), model.isFindingCalendarEvent());
}

void MacRecordingView::applyColors()
{
    // The widgets keep the plain colours that current() gives at this moment, so all of them have
    // to be set again whenever the appearance changes.
    setAutoFillBackground(true);
    setFill(*this, screenBackground().current());
    setFill(*headerDivider_, border().current());
    Labels::setTextColor(*status_, secondaryText().current());
    Labels::setTextColor(*processingTitle_, headingInk().current());
    Labels::setTextColor(*processingCount_, tertiaryText().current());
    Labels::setTextColor(*summary_->findChild<QLabel*>(QStringLiteral("recording-summary-heading")),
                         headingInk().current());
    Labels::setTextColor(*summary_->findChild<QLabel*>(QStringLiteral("recording-summary-body")),
                         tertiaryText().current());
    summary_->findChild<QLabel*>(QStringLiteral("recording-summary-icon"))
        ->setPixmap(Symbols::pixmap(QStringLiteral("sparkles"), 36, toolbarDivider().current(), devicePixelRatioF()));
    spinner_->setTint(accent().current());
    stylePlainButton(*pause_, pauseText().current(), track().current(), border().current(), 13, 12, 6);
    stylePlainButton(*cancel_, secondaryText().current(), QColor(Qt::transparent), QColor(Qt::transparent), 0, 8, 6);
    for (auto* banner : {errorBanner_, systemAudioBanner_, autoStopBanner_}) {
        for (QPushButton* button : banner->findChildren<QPushButton*>()) {
            const QString name = button->objectName();
            // The order of the tests matters: a name such as "recording-auto-stop-STOP_RECORDING"
            // fits both the second and the third, and must meet the red one first. The dismiss
            // buttons fit none and get the secondary colour.
            const Color ink = name == QStringLiteral("system-audio-open-settings") ? accent()
                : name.endsWith(QStringLiteral("STOP_RECORDING"))                  ? systemRed()
                : name.startsWith(QStringLiteral("recording-auto-stop"))           ? accent()
                                                                                   : secondaryText();
            stylePlainButton(*button, ink.current(), QColor(Qt::transparent), QColor(Qt::transparent), 0, 0, 0);
        }
    }
    // The pause button's icon is drawn in a colour too, and refresh is where that happens.
    refresh();
}

} // namespace keldra
