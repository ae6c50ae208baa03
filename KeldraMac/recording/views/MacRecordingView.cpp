#include "recording/views/MacRecordingView.h"

#include "app/AccountState.h"
#include "app/AppState.h"
#include "audio/AudioRecorder.h"
#include "core/Detached.h"
#include "core/Error.h"
#include "platform/UserNotificationCenter.h"
#include "recording/RecordingSilenceAlert.h"
#include "recording/RecordingViewModel.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

QPushButton* makeButton(const QString& objectName, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    return button;
}

} // namespace

MacRecordingView::MacRecordingView(AppState& appState, AudioHardware& hardware, bool isActive, QWidget* parent,
                                   const Clock& clock, RecordingEnvironment& environment, Services services)
    : QWidget(parent)
    , appState_(appState)
    , model_(new RecordingViewModel(hardware, environment, clock, this))
    , silenceAlert_(new RecordingSilenceAlert(*new UserNotificationCenter(QDBusConnection::sessionBus(), this), this))
    , recorder_(model_->sharedRecorder())
    , isActive_(isActive)
    , title_(Labels::plainText(QStringLiteral("recording-title"), Fonts::named(QStringLiteral("Charter-Roman"), 17), this))
    , duration_(Labels::plainText(QStringLiteral("recording-duration"), Fonts::system(32, QFont::Light), this))
    , level_(new QProgressBar(this))
    , message_(Labels::plainText(QStringLiteral("recording-message"), Fonts::system(13), this))
    , path_(Labels::plainText(QStringLiteral("recording-path"), Fonts::system(12), this))
    , lines_(Labels::plainText(QStringLiteral("recording-lines"), Fonts::system(13), this))
    , pause_(makeButton(QStringLiteral("recording-pause"), tr("Pause"), this))
    , resume_(makeButton(QStringLiteral("recording-resume"), tr("Resume"), this))
    , stop_(makeButton(QStringLiteral("recording-stop"), tr("Stop"), this))
    , done_(makeButton(QStringLiteral("recording-done"), tr("Done"), this))
    , cancel_(makeButton(QStringLiteral("recording-cancel"), tr("Cancel"), this))
{
    setObjectName(QStringLiteral("recording-view"));
    level_->setObjectName(QStringLiteral("recording-level"));
    level_->setRange(0, 100);
    level_->setTextVisible(false);
    level_->setFixedSize(200, 6);
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignCenter);
    path_->setWordWrap(true);
    path_->setAlignment(Qt::AlignCenter);
    path_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lines_->setWordWrap(true);
    lines_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    for (QPushButton* button : {cancel_, pause_, resume_, stop_, done_})
        buttons->addWidget(button);
    buttons->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(40, 24, 40, 24);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(title_, 0, Qt::AlignHCenter);
    column->addWidget(duration_, 0, Qt::AlignHCenter);
    column->addWidget(level_, 0, Qt::AlignHCenter);
    column->addWidget(message_);
    column->addWidget(path_);
    column->addWidget(lines_);
    column->addLayout(buttons);
    column->addStretch(1);

    connect(pause_, &QPushButton::clicked, this, &MacRecordingView::pause);
    connect(resume_, &QPushButton::clicked, this, &MacRecordingView::resume);
    connect(stop_, &QPushButton::clicked, this, &MacRecordingView::stop);
    connect(done_, &QPushButton::clicked, this, &MacRecordingView::done);
    connect(cancel_, &QPushButton::clicked, this, &MacRecordingView::cancel);
    connect(recorder_.get(), &AudioRecorder::recordingStateChanged, this, &MacRecordingView::refresh);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacRecordingView::applyColors);
    connect(model_, &RecordingViewModel::durationChanged, this, &MacRecordingView::meterUpdated);
    connect(model_, &RecordingViewModel::audioLevelChanged, this, &MacRecordingView::meterUpdated);
    connect(model_, &RecordingViewModel::transcriptLinesChanged, this, &MacRecordingView::showLines);
    connect(model_, &RecordingViewModel::errorChanged, this, [this] {
        if (model_->error())
            message_->setText(*model_->error());
        refresh();
    });
    model_->configure(std::move(services.apiClient), std::move(services.database),
                      appState_.account().recordingTemplateId());
    applyColors();
    meterUpdated();
    showLines();
    refresh();
    start();
}

MacRecordingView::~MacRecordingView()
{
    silenceAlert_->cancel();
    if (phase_ != Phase::recording)
        return;
    // The recording's lease ends with its capture, so that quitting and account switching wait only
    // that long.
    detach([recorder = recorder_, lease = model_->captureLease()]() -> QCoro::Task<void> {
        co_await recorder->stop();
        RecordingViewModel::endLease(lease);
    }, QStringLiteral("MacRecordingView"));
}

QString MacRecordingView::durationText(double seconds)
{
    const double shown = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 359999.0) : 0.0;
    const int whole = int(shown);
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

AudioRecorder& MacRecordingView::recorder()
{
    return *recorder_;
}

void MacRecordingView::start()
{
    recorder_->refreshAvailableDevices();
    QPointer<MacRecordingView> view(this);
    detach([view, model = QPointer<RecordingViewModel>(model_), recorder = recorder_]() -> QCoro::Task<void> {
        auto starting = model->start();
        co_await std::move(starting);
        if (!view) {
            // The screen went while the recording started: end it, so that its files are complete.
            if (recorder->isRecording())
                co_await recorder->stop();
            co_return;
        }
        if (view->model_->isRecording()) {
            view->setPhase(Phase::recording);
            view->watchForSilence();
        }
        else
            view->showFailure(view->model_->error().value_or(QString()));
    }, QStringLiteral("MacRecordingView"));
}

void MacRecordingView::watchForSilence()
{
    QPointer<MacRecordingView> view(this);
    RecordingViewModel* model = model_;
    silenceAlert_->watch({
        [model] {
            return model->isRecording() ? model->noSpeech().silentSeconds(model->noSpeech().keptAt) : 0.0;
        },
        [model] { return model->duration(); },
        [model] { model->noSpeech().keep(model->duration()); },
        [view] {
            if (view && view->phase_ == Phase::recording)
                view->stop();
        },
        [view](RecordingSilenceAlert::Warning) -> QCoro::Task<void> {
            if (view && view->phase_ == Phase::recording)
                view->stop();
            co_return;
        },
        [view] {
            if (!view)
                return;
            view->window()->raise();
            view->window()->activateWindow();
        },
    });
}

void MacRecordingView::pause()
{
    recorder_->pause();
    model_->logPausedEvent();
    refresh();
}

void MacRecordingView::resume()
{
    message_->clear();
    QPointer<MacRecordingView> view(this);
    detach([view, recorder = recorder_]() -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            co_await recorder->resume();
        } catch (...) {
            failure = std::current_exception();
        }
        if (view && failure)
            view->message_->setText(describe(failure));
        if (view)
            view->refresh();
    }, QStringLiteral("MacRecordingView"));
}

void MacRecordingView::stop()
{
    silenceAlert_->cancel();
    setPhase(Phase::stopping);
    QPointer<MacRecordingView> view(this);
    detach(model_, [view, model = model_](Bound bound) -> QCoro::Task<void> {
        co_await bound(model->stop());
        if (view)
            view->setPhase(Phase::saved);
    }, QStringLiteral("MacRecordingView"));
}

void MacRecordingView::done()
{
    if (const std::optional<QString>& memoryId = model_->completedMemoryId())
        appState_.finishRecording(*memoryId);
    else
        appState_.endRecording();
}

void MacRecordingView::cancel()
{
    silenceAlert_->cancel();
    setPhase(Phase::stopping);
    QPointer<MacRecordingView> view(this);
    detach(model_, [view, model = model_](Bound bound) -> QCoro::Task<void> {
        co_await bound(model->deleteRecording());
        if (view)
            view->appState_.endRecording();
    }, QStringLiteral("MacRecordingView"));
}

void MacRecordingView::meterUpdated()
{
    duration_->setText(durationText(model_->duration()));
    const float level = model_->audioLevel();
    level_->setValue(std::isfinite(level) ? int(std::lround(std::clamp(level, 0.0f, 1.0f) * 100)) : 0);
}

void MacRecordingView::showLines()
{
    QStringList shown;
    for (const RecordingViewModel::LiveTranscriptLine& line : model_->transcriptLines())
        shown.append(durationText(line.startSeconds) + QStringLiteral("  ") + line.text);
    lines_->setText(shown.join(u'\n'));
    lines_->setVisible(!shown.isEmpty());
}

void MacRecordingView::setPhase(Phase phase)
{
    if (phase == phase_)
        return;
    phase_ = phase;
    refresh();
    emit phaseChanged();
}

void MacRecordingView::showFailure(const QString& message)
{
    message_->setText(message);
    setPhase(Phase::failed);
}

void MacRecordingView::refresh()
{
    const bool running = phase_ == Phase::recording;
    const bool paused = running && recorder_->isPaused();
    const bool ended = phase_ == Phase::saved || phase_ == Phase::failed;
    switch (phase_) {
    case Phase::starting:
        title_->setText(tr("Starting..."));
        break;
    case Phase::recording:
        title_->setText(paused ? tr("Paused") : tr("Recording"));
        break;
    case Phase::stopping:
        title_->setText(tr("Saving..."));
        break;
    case Phase::saved:
        title_->setText(tr("Saved"));
        break;
    case Phase::failed:
        title_->setText(tr("Couldn't start recording"));
        break;
    }
    const std::optional<QString>& file = recorder_->audioFileURL();
    if (phase_ == Phase::saved)
        message_->setText(model_->error() ? *model_->error() : file ? tr("Saved to") : tr("Nothing was saved."));
    path_->setText(phase_ == Phase::saved && file ? *file : QString());
    path_->setVisible(!path_->text().isEmpty());
    message_->setVisible(!message_->text().isEmpty());
    duration_->setVisible(phase_ != Phase::failed);
    level_->setVisible(running || phase_ == Phase::stopping);
    pause_->setVisible(running && !paused);
    resume_->setVisible(paused);
    stop_->setVisible(running || phase_ == Phase::stopping || phase_ == Phase::starting);
    stop_->setEnabled(running);
    cancel_->setVisible(running);
    done_->setVisible(ended);
    done_->setText(phase_ == Phase::failed ? tr("Back") : tr("Done"));
}

void MacRecordingView::applyColors()
{
    Labels::setTextColor(*title_, Palette::primaryText());
    Labels::setTextColor(*duration_, Palette::primaryText());
    Labels::setTextColor(*message_, Palette::secondaryText());
    Labels::setTextColor(*path_, Palette::primaryText());
    Labels::setTextColor(*lines_, Palette::primaryText());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Palette::pageBackground());
    setPalette(palette);
    setAutoFillBackground(true);
    QPalette meter = level_->palette();
    meter.setColor(QPalette::Highlight, Palette::accent());
    level_->setPalette(meter);
}

} // namespace keldra
