#include "recording/views/MacRecordingView.h"

#include "app/AppState.h"
#include "audio/AudioRecorder.h"
#include "core/Detached.h"
#include "core/Error.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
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

bool saveChunk(const QString& recordingPath, std::int64_t index, const QByteArray& wavData)
{
    const QFileInfo recording(recordingPath);
    QSaveFile file(recording.dir().filePath(
        QStringLiteral("%1-chunk-%2.wav").arg(recording.completeBaseName()).arg(index)));
    return file.open(QIODevice::WriteOnly) && file.write(wavData) == wavData.size() && file.commit();
}

} // namespace

MacRecordingView::MacRecordingView(AppState& appState, AudioHardware& hardware, bool isActive, QWidget* parent,
                                   const Clock& clock)
    : QWidget(parent)
    , appState_(appState)
    , recorder_(std::make_shared<AudioRecorder>(hardware, clock))
    , isActive_(isActive)
    , title_(Labels::plainText(QStringLiteral("recording-title"), Fonts::named(QStringLiteral("Charter-Roman"), 17), this))
    , duration_(Labels::plainText(QStringLiteral("recording-duration"), Fonts::system(32, QFont::Light), this))
    , level_(new QProgressBar(this))
    , message_(Labels::plainText(QStringLiteral("recording-message"), Fonts::system(13), this))
    , path_(Labels::plainText(QStringLiteral("recording-path"), Fonts::system(12), this))
    , chunks_(Labels::plainText(QStringLiteral("recording-chunks"), Fonts::system(12), this))
    , pause_(makeButton(QStringLiteral("recording-pause"), tr("Pause"), this))
    , resume_(makeButton(QStringLiteral("recording-resume"), tr("Resume"), this))
    , stop_(makeButton(QStringLiteral("recording-stop"), tr("Stop"), this))
    , done_(makeButton(QStringLiteral("recording-done"), tr("Done"), this))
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

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    for (QPushButton* button : {pause_, resume_, stop_, done_})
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
    column->addWidget(chunks_, 0, Qt::AlignHCenter);
    column->addLayout(buttons);
    column->addStretch(1);

    connect(pause_, &QPushButton::clicked, this, &MacRecordingView::pause);
    connect(resume_, &QPushButton::clicked, this, &MacRecordingView::resume);
    connect(stop_, &QPushButton::clicked, this, &MacRecordingView::stop);
    connect(done_, &QPushButton::clicked, this, [this] { appState_.endRecording(); });
    connect(recorder_.get(), &AudioRecorder::recordingStateChanged, this, &MacRecordingView::refresh);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacRecordingView::applyColors);
    recorder_->setOnChunkReady([this](const QByteArray& wavData, double, double, std::int64_t index) {
        chunkReady(wavData, index);
    });
    recorder_->setOnMeterUpdate([this](double duration, float level) { meterUpdated(duration, level); });
    applyColors();
    meterUpdated(0, 0);
    refresh();
    start();
}

MacRecordingView::~MacRecordingView()
{
    recorder_->setOnChunkReady({});
    recorder_->setOnMeterUpdate({});
    if (phase_ != Phase::recording)
        return;
    detach([recorder = recorder_]() -> QCoro::Task<void> { co_await recorder->stop(); },
           QStringLiteral("MacRecordingView"));
}

QString MacRecordingView::durationText(double seconds)
{
    const double shown = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 359999.0) : 0.0;
    const int whole = int(shown);
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString MacRecordingView::chunkText(std::int64_t count)
{
    return count == 1 ? tr("1 chunk") : tr("%1 chunks").arg(count);
}

void MacRecordingView::start()
{
    recorder_->refreshAvailableDevices();
    QPointer<MacRecordingView> view(this);
    detach([view, recorder = recorder_]() -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            co_await recorder->startRecording();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!view) {
            // The screen went while the recording started: end it, so that its files are complete.
            if (!failure)
                co_await recorder->stop();
            co_return;
        }
        if (failure)
            view->showFailure(describe(failure));
        else
            view->setPhase(Phase::recording);
    }, QStringLiteral("MacRecordingView"));
}

void MacRecordingView::pause()
{
    recorder_->pause();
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
    setPhase(Phase::stopping);
    QPointer<MacRecordingView> view(this);
    detach([view, recorder = recorder_]() -> QCoro::Task<void> {
        co_await recorder->stop();
        if (view)
            view->setPhase(Phase::saved);
    }, QStringLiteral("MacRecordingView"));
}

void MacRecordingView::chunkReady(const QByteArray& wavData, std::int64_t index)
{
    ++chunkCount_;
    const std::optional<QString>& recording = recorder_->audioFileURL();
    if (recording && !saveChunk(*recording, index, wavData) && !chunkSaveFailed_) {
        chunkSaveFailed_ = true;
        qWarning().noquote() << "[MacRecordingView] Could not save chunk" << index << "beside" << *recording;
    }
    refresh();
}

void MacRecordingView::meterUpdated(double duration, float level)
{
    duration_->setText(durationText(duration));
    level_->setValue(std::isfinite(level) ? int(std::lround(std::clamp(level, 0.0f, 1.0f) * 100)) : 0);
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
        message_->setText(file ? tr("Saved to") : tr("Nothing was saved."));
    path_->setText(phase_ == Phase::saved && file ? *file : QString());
    path_->setVisible(!path_->text().isEmpty());
    message_->setVisible(!message_->text().isEmpty());
    chunks_->setText(chunkText(chunkCount_));
    chunks_->setVisible(phase_ != Phase::failed && phase_ != Phase::starting);
    duration_->setVisible(phase_ != Phase::failed);
    level_->setVisible(running || phase_ == Phase::stopping);
    pause_->setVisible(running && !paused);
    resume_->setVisible(paused);
    stop_->setVisible(running || phase_ == Phase::stopping || phase_ == Phase::starting);
    stop_->setEnabled(running);
    done_->setVisible(ended);
    done_->setText(phase_ == Phase::failed ? tr("Back") : tr("Done"));
}

void MacRecordingView::applyColors()
{
    Labels::setTextColor(*title_, Palette::primaryText());
    Labels::setTextColor(*duration_, Palette::primaryText());
    Labels::setTextColor(*message_, Palette::secondaryText());
    Labels::setTextColor(*path_, Palette::primaryText());
    Labels::setTextColor(*chunks_, Palette::secondaryText());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Palette::pageBackground());
    setPalette(palette);
    setAutoFillBackground(true);
    QPalette meter = level_->palette();
    meter.setColor(QPalette::Highlight, Palette::accent());
    level_->setPalette(meter);
}

} // namespace keldra
