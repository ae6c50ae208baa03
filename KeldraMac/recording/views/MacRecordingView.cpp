#include "recording/views/MacRecordingView.h"

#include "app/AccountState.h"
#include "app/AppState.h"
#include "app/ContextPackDefinition.h"
#include "audio/AudioDevice.h"
#include "audio/AudioRecorder.h"
#include "core/Defaults.h"
#include "core/Detached.h"
#include "memories/MemoryCalendarLinking.h"
#include "memories/views/MemoryCalendarEventPicker.h"
#include "memories/views/RecordingCalendarEventChip.h"
#include "platform/SoundSettings.h"
#include "platform/UserNotificationCenter.h"
#include "recording/RecordingSilenceAlert.h"
#include "recording/RecordingViewModel.h"
#include "recording/views/MacRecordingNotesPane.h"
#include "recording/views/RecordingBanner.h"
#include "recording/views/RecordingScreenStyle.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/ProgressSpinner.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

using namespace recording_style;

// The session is deleted from the event loop, never inside one of its own signals.
// The running recording's event, linked through the backend when the screen has one.
RecordingCalendarEventChip* makeCalendarChip(RecordingViewModel& model, const std::shared_ptr<APIClient>& client,
                                             QWidget* parent)
{
    const std::optional<Timestamp>& startedAt = model.recorder().recordingStartedAt();
    auto* chip = new RecordingCalendarEventChip(
        startedAt.value_or(model.clock().now()), model.calendarLinkTarget(), model.calendarLinkIsAutomatic(),
        model.isFindingCalendarEvent(), client ? MemoryCalendarLinking::through(client) : nullptr,
        [&model](const MemoryCalendarLinkTarget& target) { model.linkCalendarEvent(target); },
        [&model] { model.removeCalendarEvent(); }, parent, &model.clock());
    chip->setObjectName(QStringLiteral("recording-calendar-event"));
    return chip;
}

std::shared_ptr<RecordingViewModel> makeSession(AudioHardware& hardware, RecordingEnvironment& environment,
                                                const Clock& clock)
{
    return {new RecordingViewModel(hardware, environment, clock), [](RecordingViewModel* model) { model->deleteLater(); }};
}

QWidget* hairline(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    return line;
}

void setFill(QWidget& widget, const QColor& color)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, color);
    widget.setPalette(palette);
}

// The pulsing mark's dot: an 8-point disc in the accent colour.
class RecordingDot final : public QWidget {
public:
    explicit RecordingDot(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("recording-pulse"));
        setFixedSize(8, 8);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent().current());
        painter.drawEllipse(rect());
    }
};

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
    , model_(makeSession(hardware, environment, clock))
    , silenceAlert_(new RecordingSilenceAlert(*new UserNotificationCenter(QDBusConnection::sessionBus(), this), this))
    , isActive_(isActive)
    , errorBanner_(new RecordingBanner(QStringLiteral("recording-error-banner"),
                                       QStringLiteral("exclamationmark.triangle.fill"), systemRed(),
                                       systemRed().withOpacity(0.08), this))
    , systemAudioBanner_(new RecordingBanner(QStringLiteral("system-audio-silent-banner"),
                                             QStringLiteral("speaker.slash.fill"), accent(), warningBackground(), this))
    , body_(new QStackedWidget(this))
    , main_(new QWidget(body_))
    , headerDivider_(hairline(main_))
    , level_(new QProgressBar(main_))
    , pulse_(new RecordingDot(main_))
    , captureType_(Labels::plainText(QStringLiteral("mac-recording-type"), Fonts::system(12, QFont::Medium), main_))
    , calendarChip_(makeCalendarChip(*model_, services.apiClient, main_))
    , status_(Labels::plainText(QStringLiteral("recording-status"), Fonts::system(12), main_))
    , timer_(Labels::plainText(QStringLiteral("recording-duration"), Fonts::system(22, QFont::Bold), main_))
    , microphone_(new QToolButton(main_))
    , pause_(plainButton(QStringLiteral("recording-pause"), tr("Pause"), Fonts::system(12, QFont::Medium), main_))
    , done_(plainButton(QStringLiteral("recording-done"), tr("Done"), Fonts::system(12, QFont::DemiBold), main_))
    , cancel_(plainButton(QStringLiteral("recording-cancel"), tr("Cancel"), Fonts::system(12, QFont::Medium), main_))
    , tabBar_(new MacRecordingTabBar(main_))
    , tabs_(new QStackedWidget(main_))
    , lines_(Labels::plainText(QStringLiteral("recording-lines"), Fonts::named(QStringLiteral("Charter-Roman"), 15),
                               tabs_))
    , summary_(makeSummaryPlaceholder(tabs_))
    , notes_(new MacRecordingNotesPane(*model_, Defaults::shared(), tabs_))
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
    systemAudioBanner_->setMessage(
        tr("No system audio yet. If other people on a call aren't being picked up, allow Keldra under System Audio "
           "Recording Only, then start a new recording."));
    auto* openSettings = plainButton(QStringLiteral("system-audio-open-settings"), tr("Open System Settings"),
                                     Fonts::system(11, QFont::DemiBold), systemAudioBanner_);
    auto* dismissSystemAudio = plainButton(QStringLiteral("system-audio-dismiss"), tr("Dismiss"),
                                           Fonts::system(11, QFont::Medium), systemAudioBanner_);
    systemAudioBanner_->addButton(openSettings);
    systemAudioBanner_->addButton(dismissSystemAudio);

    QWidget* header = new QWidget(main_);
    buildHeader(header);
    auto* transcript = new QScrollArea(tabs_);
    transcript->setObjectName(QStringLiteral("recording-transcript"));
    transcript->setWidgetResizable(true);
    transcript->setFrameShape(QFrame::NoFrame);
    transcript->setWidget(lines_);
    lines_->setWordWrap(true);
    lines_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lines_->setContentsMargins(24, 16, 24, 48);
    lines_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    tabs_->addWidget(transcript);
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
    column->addWidget(errorBanner_);
    column->addWidget(systemAudioBanner_);
    column->addWidget(body_, 1);

    RecordingViewModel* model = model_.get();
    AudioRecorder& recorder = model->recorder();
    connect(dismissError, &QPushButton::clicked, this, [model] { model->setError(std::nullopt); });
    connect(openSettings, &QPushButton::clicked, this, &MacRecordingView::openSystemSettings);
    connect(dismissSystemAudio, &QPushButton::clicked, this, [this] {
        systemAudioBannerDismissed_ = true;
        refreshSystemAudioBanner();
    });
    connect(pause_, &QPushButton::clicked, this, &MacRecordingView::togglePause);
    connect(done_, &QPushButton::clicked, this, &MacRecordingView::requestFinish);
    connect(cancel_, &QPushButton::clicked, this, &MacRecordingView::cancelRecording);
    connect(tabBar_, &MacRecordingTabBar::selectedChanged, this, [this](MacRecordingTab tab) {
        tabs_->setCurrentIndex(int(tab));
        refreshLines();
    });
    for (auto changed : {&RecordingViewModel::isRecordingChanged, &RecordingViewModel::isCommittingChanged,
                         &RecordingViewModel::isSummarizingChanged, &RecordingViewModel::errorChanged,
                         &RecordingViewModel::selectionChanged})
        connect(model, changed, this, &MacRecordingView::refresh);
    connect(model, &RecordingViewModel::isRecordingChanged, this, &MacRecordingView::restartWatcher);
    connect(model, &RecordingViewModel::durationChanged, this, &MacRecordingView::refreshMeter);
    connect(model, &RecordingViewModel::audioLevelChanged, this, &MacRecordingView::refreshMeter);
    connect(model, &RecordingViewModel::transcriptLinesChanged, this, &MacRecordingView::refreshLines);
    connect(model, &RecordingViewModel::transcriptLinesChanged, this, &MacRecordingView::refresh);
    connect(model, &RecordingViewModel::completedMemoryIdChanged, this, &MacRecordingView::completedMemoryChanged);
    for (auto changed : {&RecordingViewModel::calendarLinkTargetChanged,
                         &RecordingViewModel::calendarLinkIsAutomaticChanged,
                         &RecordingViewModel::isFindingCalendarEventChanged})
        connect(model, changed, this, &MacRecordingView::refreshCalendarChip);
    connect(&recorder, &AudioRecorder::recordingStateChanged, this, &MacRecordingView::refresh);
    connect(&recorder, &AudioRecorder::devicesChanged, this, &MacRecordingView::refreshMicrophones);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacRecordingView::applyColors);

    model->configure(std::move(services.apiClient), std::move(services.database),
                     appState_.account().recordingTemplateId());
    applyColors();
    setIsActive(isActive);
    refresh();
    startSession();
}

MacRecordingView::~MacRecordingView()
{
    startCancel_.request_stop();
    silenceAlert_->cancel();
    detach([model = model_]() -> QCoro::Task<void> { co_await model->tearDown(); },
           QStringLiteral("MacRecordingView"));
}

void MacRecordingView::buildHeader(QWidget* header)
{
    level_->setObjectName(QStringLiteral("recording-level"));
    level_->setRange(0, 100);
    level_->setTextVisible(false);
    level_->setFixedSize(34, 6);
    timer_->setFont([] {
        QFont font = Fonts::system(22, QFont::Bold);
        font.setStyleHint(QFont::Monospace);
        font.setFamily(QStringLiteral("monospace"));
        return font;
    }());
    microphone_->setObjectName(QStringLiteral("recording-microphone"));
    microphone_->setAccessibleName(QStringLiteral("recording-microphone"));
    microphone_->setPopupMode(QToolButton::InstantPopup);
    microphone_->setAutoRaise(true);
    microphone_->setMenu(new QMenu(microphone_));
    pause_->setIconSize(QSize(11, 11));
    done_->setIcon(Symbols::icon(QStringLiteral("checkmark"), 11, Qt::white));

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
    controls->setSpacing(16);
    auto* left = new QHBoxLayout;
    left->setSpacing(12);
    left->addWidget(level_, 0, Qt::AlignVCenter);
    left->addLayout(typeColumn);
    controls->addLayout(left);
    controls->addStretch(1);
    controls->addWidget(timer_);
    controls->addStretch(1);
    auto* right = new QHBoxLayout;
    right->setSpacing(8);
    for (QWidget* control : std::initializer_list<QWidget*>{microphone_, pause_, done_, cancel_})
        right->addWidget(control, 0, Qt::AlignVCenter);
    controls->addLayout(right);

    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(24, 0, 24, 12);
    tabRow->addStretch(1);
    tabRow->addWidget(tabBar_);
    tabRow->addStretch(1);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(controls);
    column->addLayout(tabRow);
}

void MacRecordingView::setIsActive(bool isActive)
{
    isActive_ = isActive;
    notes_->setIsActive(isActive);
    refreshMeter();
    refreshLines();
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
    recorder.refreshAvailableDevices();
    if (const std::optional<QString>& preferred = appState_.account().preferredRecordingDeviceUID()) {
        const std::vector<AudioDevice>& devices = recorder.availableDevices();
        const auto found = std::find_if(devices.begin(), devices.end(),
                                        [&](const AudioDevice& device) { return device.uid == *preferred; });
        if (found != devices.end())
            model_->switchMicrophone(*found);
    }
    refreshMicrophones();
    QPointer<MacRecordingView> view(this);
    detach([view, model = model_, cancel = startCancel_.get_token()]() -> QCoro::Task<void> {
        auto starting = model->start(cancel);
        co_await std::move(starting);
        if (view && !cancel.stop_requested())
            view->appState_.account().setActiveTranscriptId(model->memoryId());
    }, QStringLiteral("MacRecordingView"));
}

void MacRecordingView::togglePause()
{
    AudioRecorder& recorder = model_->recorder();
    if (recorder.isPaused()) {
        detach([model = model_]() -> QCoro::Task<void> { co_await model->resume(); }, QStringLiteral("MacRecordingView"));
        return;
    }
    recorder.pause();
    model_->logPausedEvent();
}

void MacRecordingView::requestFinish()
{
    detach([model = model_]() -> QCoro::Task<void> { co_await model->stop(); }, QStringLiteral("MacRecordingView"));
}

void MacRecordingView::cancelRecording()
{
    startCancel_.request_stop();
    silenceAlert_->cancel();
    QPointer<MacRecordingView> view(this);
    detach([view, model = model_]() -> QCoro::Task<void> {
        co_await model->deleteRecording();
        if (view)
            view->appState_.endRecording();
    }, QStringLiteral("MacRecordingView"));
}

void MacRecordingView::chooseMicrophone(const AudioDevice& device)
{
    appState_.account().setPreferredRecordingDeviceUID(device.uid);
    model_->switchMicrophone(device);
}

void MacRecordingView::restartWatcher()
{
    silenceAlert_->cancel();
    if (!model_->isRecording())
        return;
    RecordingViewModel* model = model_.get();
    QPointer<MacRecordingView> view(this);
    silenceAlert_->watch({
        [model] { return model->isRecording() ? model->noSpeech().silentSeconds(model->noSpeech().keptAt) : 0.0; },
        [model] { return model->duration(); },
        [model] { model->noSpeech().keptAt = std::max(model->duration(), model->noSpeech().keptAt); },
        [view] {
            if (view)
                view->requestFinish();
        },
        [model = model_](RecordingSilenceAlert::Warning warning) -> QCoro::Task<void> {
            co_await model->autoStop(warning);
        },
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
    if (const std::optional<QString>& memoryId = model_->completedMemoryId())
        appState_.finishRecording(*memoryId);
}

void MacRecordingView::openSystemSettings()
{
    SoundSettings::open();
}

void MacRecordingView::refresh()
{
    const RecordingViewModel& model = *model_;
    const std::optional<QString>& error = model.error();
    errorBanner_->setVisible(error.has_value());
    errorBanner_->setMessage(error.value_or(QString()));
    refreshSystemAudioBanner();
    const bool processing = model.isCommitting() || model.isSummarizing();
    body_->setCurrentWidget(processing ? processing_ : main_);
    processingTitle_->setText(model.isSummarizing() ? tr("Generating summary...") : tr("Saving recording..."));
    const std::size_t lineCount = model.transcriptLines().size();
    processingCount_->setText(QString::number(lineCount) + QStringLiteral(" segments transcribed"));
    processingCount_->setVisible(lineCount > 0);
    const ContextPackDefinition* pack = ContextPackDefinition::byId(model.selection().captureType);
    captureType_->setText(pack ? pack->label : model.selection().captureType);
    const bool paused = model.recorder().isPaused();
    pause_->setVisible(model.isRecording());
    pause_->setText(paused ? tr("Resume") : tr("Pause"));
    pause_->setIcon(Symbols::icon(paused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill"), 11,
                                  pauseText().current()));
    refreshStatus();
    refreshMeter();
}

void MacRecordingView::refreshStatus()
{
    status_->setText(statusText(model_->recorder().isPaused(), model_->transcriptLines().size()));
}

// The level and the system-audio silence are read only while the recording's tab shows.
void MacRecordingView::refreshMeter()
{
    const RecordingViewModel& model = *model_;
    timer_->setText(model.elapsedText());
    done_->setVisible(model.duration() > 5);
    const bool live = isActive_ && model.isRecording() && !model.recorder().isPaused();
    const float level = live ? model.audioLevel() : 0.0f;
    level_->setValue(std::isfinite(level) ? int(std::lround(std::clamp(level, 0.0f, 1.0f) * 100)) : 0);
    refreshSystemAudioBanner();
}

void MacRecordingView::refreshSystemAudioBanner()
{
    systemAudioBanner_->setVisible(model_->recorder().isSystemAudioSilent() && !systemAudioBannerDismissed_);
}

// The live lines exist only while the transcript shows on the active tab; they are made again from
// the session's lines when it shows again.
void MacRecordingView::refreshLines()
{
    if (!isActive_ || tabBar_->selected() != MacRecordingTab::transcript) {
        lines_->clear();
        return;
    }
    QStringList shown;
    for (const RecordingViewModel::LiveTranscriptLine& line : model_->transcriptLines())
        shown.append(line.timeText() + QStringLiteral("  ") + line.text);
    if (shown.isEmpty() && model_->isRecording())
        shown.append(tr("Listening for speech..."));
    lines_->setText(shown.join(u'\n'));
}

void MacRecordingView::refreshMicrophones()
{
    AudioRecorder& recorder = model_->recorder();
    QMenu* menu = microphone_->menu();
    menu->clear();
    const std::optional<AudioDevice>& selected = recorder.selectedDevice();
    for (const AudioDevice& device : recorder.availableDevices()) {
        QAction* action = menu->addAction(Labels::menuText(device.name));
        action->setCheckable(true);
        action->setChecked(selected && selected->uid == device.uid);
        connect(action, &QAction::triggered, this, [this, device] { chooseMicrophone(device); });
    }
    microphone_->setText(Labels::menuText(selected ? selected->name : tr("Microphone")));
}

void MacRecordingView::refreshCalendarChip()
{
    const RecordingViewModel& model = *model_;
    calendarChip_->setState(model.calendarLinkTarget(), model.calendarLinkIsAutomatic(), model.isFindingCalendarEvent());
}

void MacRecordingView::applyColors()
{
    setAutoFillBackground(true);
    setFill(*this, screenBackground().current());
    setFill(*headerDivider_, border().current());
    Labels::setTextColor(*status_, secondaryText().current());
    Labels::setTextColor(*captureType_, secondaryText().current());
    Labels::setTextColor(*timer_, headingInk().current());
    Labels::setTextColor(*lines_, bannerText().current());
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
    stylePlainButton(*done_, Qt::white, accent().current(), QColor(Qt::transparent), 13, 14, 6);
    stylePlainButton(*cancel_, secondaryText().current(), QColor(Qt::transparent), QColor(Qt::transparent), 0, 8, 6);
    for (auto* banner : {errorBanner_, systemAudioBanner_}) {
        for (QPushButton* button : banner->findChildren<QPushButton*>()) {
            const bool settings = button->objectName() == QStringLiteral("system-audio-open-settings");
            stylePlainButton(*button, (settings ? accent() : secondaryText()).current(), QColor(Qt::transparent),
                             QColor(Qt::transparent), 0, 0, 0);
        }
    }
    QPalette meter = level_->palette();
    meter.setColor(QPalette::Highlight, accent().current());
    level_->setPalette(meter);
    refresh();
}

} // namespace keldra
