/*
 * Shows the shared player state from the point of view of one track and passes the user's input
 * back to it. Every listed state signal leads to the same refresh, which redraws all the controls
 * from the state, so no playback status is stored here. The state is held by reference and must
 * outlive the widget. Signals from the slider and the speed box are blocked while refresh writes
 * to them.
 */
#include "threads/views/ThreadsPlayerControls.h"

#include "threads/ThreadsPlayerState.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include <algorithm>

namespace keldra {

namespace {

constexpr int playheadSteps = 1000;

QString speedTitle(PlaybackSpeed speed)
{
    switch (speed) {
    case PlaybackSpeed::normal:
        return QStringLiteral("1×");
    case PlaybackSpeed::fast:
        return QStringLiteral("1.25×");
    case PlaybackSpeed::faster:
        return QStringLiteral("1.5×");
    case PlaybackSpeed::slow:
        return QStringLiteral("0.75×");
    }
    return {};
}

} // namespace

ThreadsPlayerControls::ThreadsPlayerControls(ThreadsPlayerState& state, QString trackId, QWidget* parent)
    : QWidget(parent)
    , state_(state)
    , trackId_(std::move(trackId))
    , playButton_(new QToolButton(this))
    , progressSlider_(new QSlider(Qt::Horizontal, this))
    , elapsedLabel_(new QLabel(this))
    , speedChoice_(new QComboBox(this))
    , preparingLabel_(new QLabel(QStringLiteral("Preparing audio…"), this))
{
    playButton_->setObjectName(QStringLiteral("briefingPlayButton"));
    progressSlider_->setObjectName(QStringLiteral("briefingProgress"));
    progressSlider_->setRange(0, playheadSteps);
    elapsedLabel_->setObjectName(QStringLiteral("briefingElapsed"));
    elapsedLabel_->setTextFormat(Qt::PlainText);
    speedChoice_->setObjectName(QStringLiteral("briefingSpeed"));
    // Each item carries its enumerator as data, so lookups don't depend on the order of the list.
    // Filling comes before the connection below, because adding the first item already changes the
    // current index and would set the speed.
    for (const PlaybackSpeed speed : playback_speed::allCases)
        speedChoice_->addItem(speedTitle(speed), static_cast<int>(speed));
    preparingLabel_->setObjectName(QStringLiteral("briefingPreparing"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(playButton_);
    layout->addWidget(progressSlider_, 1);
    layout->addWidget(elapsedLabel_);
    layout->addWidget(speedChoice_);
    layout->addWidget(preparingLabel_);

    connect(playButton_, &QToolButton::clicked, this, &ThreadsPlayerControls::pressPlay);
    // Seeking waits for the release, so a drag causes one seek and not one for each step passed.
    connect(progressSlider_, &QSlider::sliderReleased, this, [this] {
        if (isCurrent())
            state_.seek(static_cast<double>(progressSlider_->value()) / playheadSteps);
    });
    connect(speedChoice_, &QComboBox::currentIndexChanged, this, [this](int index) {
        state_.setPlaybackSpeed(static_cast<PlaybackSpeed>(speedChoice_->itemData(index).toInt()));
    });
    // These signals share one member pointer type, which is what lets a single loop connect them.
    for (auto changed : {&ThreadsPlayerState::currentTrackIdChanged, &ThreadsPlayerState::isPlayingChanged,
             &ThreadsPlayerState::progressChanged, &ThreadsPlayerState::isBufferingChanged,
             &ThreadsPlayerState::ttsLoadingTrackIdChanged, &ThreadsPlayerState::tracksChanged,
             &ThreadsPlayerState::playbackSpeedChanged})
        connect(&state_, changed, this, &ThreadsPlayerControls::refresh);
    refresh();
}

bool ThreadsPlayerControls::isCurrent() const
{
    return state_.currentTrackId() == trackId_;
}

// The state plays by position in its filtered list, so the track is looked up at each press. If
// the filter leaves it out, the press does nothing.
void ThreadsPlayerControls::pressPlay()
{
    if (isCurrent()) {
        state_.togglePlayPause();
        return;
    }
    const auto& listed = state_.filteredTracks();
    const auto found = std::find_if(listed.begin(), listed.end(),
        [this](const ThreadTrack& track) { return track.id == trackId_; });
    if (found != listed.end())
        state_.play(found - listed.begin());
}

void ThreadsPlayerControls::refresh()
{
    const bool current = isCurrent();
    const bool playing = current && state_.isPlaying();
    playButton_->setText(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    playButton_->setIcon(QIcon::fromTheme(playing ? QStringLiteral("media-playback-pause")
                                                  : QStringLiteral("media-playback-start")));
    // While the user holds the handle, progress updates must not pull it away.
    if (!progressSlider_->isSliderDown()) {
        const QSignalBlocker blocker(progressSlider_);
        progressSlider_->setValue(current ? static_cast<int>(state_.progress() * playheadSteps) : 0);
    }
    progressSlider_->setEnabled(current);
    elapsedLabel_->setText(current ? state_.elapsedText() : QStringLiteral("0:00"));
    {
        // Without the blocker, showing the state's speed would run the handler above and write it
        // back to the state.
        const QSignalBlocker blocker(speedChoice_);
        speedChoice_->setCurrentIndex(speedChoice_->findData(static_cast<int>(state_.playbackSpeed())));
    }
    // A track that is loading but not current shows no note.
    const bool preparing = current && (state_.isBuffering() || state_.ttsLoadingTrackId() == trackId_);
    preparingLabel_->setVisible(preparing);
}

} // namespace keldra
