/*
 * Plays one address at a time through a QMediaPlayer and turns its signals into the observer's
 * callbacks, with times in seconds. Several signals can tell of the same event, so ready_ and
 * failed_ let readiness and failure through once per item, and ended_ lets the end through once
 * until the next play() or replacement. A stop is judged a turn of the event loop later, and item_
 * ties that judgement to the item that stopped.
 */
#include "media/GStreamerMediaPlayer.h"

#include "media/MediaBackend.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QSignalBlocker>
#include <QTimer>

#include <cmath>

namespace keldra {

namespace {

constexpr int tickMs = 100;

} // namespace

GStreamerMediaPlayer::GStreamerMediaPlayer(const QUrl& url, Observer observer)
    : GStreamerMediaPlayer(std::move(observer))
{
    // Set only after the delegated constructor has connected the signals, so that nothing the load
    // reports is missed.
    player_->setSource(url);
}

// The comma expression settles the backend before the QMediaPlayer is made. The player, output and
// ticker are children of this object, which deletes them.
GStreamerMediaPlayer::GStreamerMediaPlayer(Observer observer)
    : observer_(std::move(observer))
    , player_((chooseGStreamerMediaBackend(), new QMediaPlayer(this)))
    , output_(new QAudioOutput(this))
    , ticker_(new QTimer(this))
{
    player_->setAudioOutput(output_);
    ticker_->setInterval(tickMs);
    connect(ticker_, &QTimer::timeout, this, &GStreamerMediaPlayer::reportTime);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, &GStreamerMediaPlayer::mediaStatusChanged);
    connect(player_, &QMediaPlayer::playbackStateChanged, this, &GStreamerMediaPlayer::playbackStateChanged);
    connect(player_, &QMediaPlayer::errorOccurred, this, &GStreamerMediaPlayer::errorOccurred);
    connect(player_, &QMediaPlayer::durationChanged, this, [this](qint64 duration) {
        if (observer_.durationChanged)
            observer_.durationChanged(seconds(duration));
    });
}

GStreamerMediaPlayer::~GStreamerMediaPlayer()
{
    // No event of the dying player reaches the observer.
    player_->disconnect(this);
    ticker_->stop();
    player_->stop();
}

void GStreamerMediaPlayer::play()
{
    // A further play may reach the end again, and that end must be reported too.
    ended_ = false;
    // A rate given by setRate() lasts only until here: each play starts at the default rate.
    player_->setPlaybackRate(defaultRate_);
    player_->play();
}

void GStreamerMediaPlayer::pause()
{
    player_->pause();
}

void GStreamerMediaPlayer::seek(double time)
{
    // NaN, infinite and negative times go to the start. The cap keeps the conversion within
    // qint64: 1.5 becomes 1500 ms, and 1e12 s becomes 1e15 ms.
    if (!std::isfinite(time) || time < 0)
        time = 0;
    player_->setPosition(static_cast<qint64>(std::llround(std::min(time, 1e12) * 1000)));
}

void GStreamerMediaPlayer::setDefaultRate(float rate)
{
    defaultRate_ = rate;
}

void GStreamerMediaPlayer::setRate(float rate)
{
    player_->setPlaybackRate(rate);
}

std::optional<MediaPlayer::ItemError> GStreamerMediaPlayer::itemError() const
{
    if (player_->error() == QMediaPlayer::NoError)
        return std::nullopt;
    // errorString() is left out: GStreamer's texts may quote the address.
    return ItemError{QStringLiteral("QMediaPlayer"), static_cast<int>(player_->error())};
}

void GStreamerMediaPlayer::replaceItem(const QUrl& url, Observer observer)
{
    ++item_;
    // The blocker below also hides the stop from playbackStateChanged(), so the ticker is stopped
    // here.
    ticker_->stop();
    {
        // The old item's stop and its unloading are no events of the new one. The source is
        // cleared first: the same address set again would keep the old item, loaded, at its end.
        const QSignalBlocker blocker(player_);
        player_->stop();
        player_->setSource(QUrl());
        player_->setSource(url);
    }
    observer_ = std::move(observer);
    ready_ = false;
    failed_ = false;
    ended_ = false;
}

void GStreamerMediaPlayer::mediaStatusChanged()
{
    switch (player_->mediaStatus()) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
        // Both statuses can come for one item, and again after a stall; only the first makes it
        // ready.
        if (!ready_ && !failed_) {
            ready_ = true;
            if (observer_.itemStatusChanged)
                observer_.itemStatusChanged(ItemStatus::readyToPlay, seconds(player_->duration()));
        }
        break;
    case QMediaPlayer::StalledMedia:
        if (observer_.playbackStalled)
            observer_.playbackStalled();
        reportTimeControlStatus();
        break;
    case QMediaPlayer::EndOfMedia:
        reportEnd();
        break;
    case QMediaPlayer::InvalidMedia:
        errorOccurred();
        break;
    default:
        break;
    }
}

void GStreamerMediaPlayer::playbackStateChanged()
{
    if (player_->playbackState() == QMediaPlayer::StoppedState) {
        ticker_->stop();
        // The backend stops at the end before it tells of the end or of an error: decide once both
        // have arrived.
        QTimer::singleShot(0, this, [this, item = item_] {
            if (item == item_)
                settleStop();
        });
        return;
    }
    reportTimeControlStatus();
}

void GStreamerMediaPlayer::settleStop()
{
    // Playback may have started again since the stop, and a failure has already been told. Another
    // stop counts as the end, which reportEnd() drops if EndOfMedia told it first.
    if (player_->playbackState() != QMediaPlayer::StoppedState || failed_)
        return;
    reportEnd();
    reportTimeControlStatus();
}

// Also starts and stops the ticker, so time is reported only in the playing state, whether or not
// the observer wants the status. Playing while stalled or buffering is told as waiting.
void GStreamerMediaPlayer::reportTimeControlStatus()
{
    const bool playing = player_->playbackState() == QMediaPlayer::PlayingState;
    if (playing)
        ticker_->start();
    else
        ticker_->stop();
    if (!observer_.timeControlStatusChanged)
        return;
    if (!playing)
        observer_.timeControlStatusChanged(TimeControlStatus::paused);
    else if (player_->mediaStatus() == QMediaPlayer::StalledMedia || player_->mediaStatus() == QMediaPlayer::BufferingMedia)
        observer_.timeControlStatusChanged(TimeControlStatus::waitingToPlayAtSpecifiedRate);
    else
        observer_.timeControlStatusChanged(TimeControlStatus::playing);
}

void GStreamerMediaPlayer::reportEnd()
{
    if (ended_)
        return;
    ended_ = true;
    ticker_->stop();
    if (observer_.playedToEnd)
        observer_.playedToEnd();
}

void GStreamerMediaPlayer::errorOccurred()
{
    // An invalid item can arrive here both by its status and by the error signal; the second call
    // does nothing.
    if (failed_)
        return;
    failed_ = true;
    ticker_->stop();
    // Before readiness a failure is the item's status; afterwards it is a broken-off playback. The
    // observer gets one or the other.
    if (!ready_) {
        if (observer_.itemStatusChanged)
            observer_.itemStatusChanged(ItemStatus::failed, 0);
    } else if (observer_.failedToPlayToEnd) {
        observer_.failedToPlayToEnd();
    }
}

void GStreamerMediaPlayer::reportTime()
{
    if (observer_.periodicTime)
        observer_.periodicTime(seconds(player_->position()));
}

double GStreamerMediaPlayer::seconds(qint64 milliseconds) const
{
    return static_cast<double>(milliseconds) / 1000.0;
}

} // namespace keldra
