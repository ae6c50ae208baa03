/*
 * Steps through a queue of tracks with one platform player, holding back what the player reports
 * and publishing it on a timer. playCurrent() numbers each start and hands the number to start(),
 * whose end-of-track callback calls next() only if that number is still current. The observer
 * callbacks write just the reported fields; tick() copies them into the public ones and emits
 * changed(). stop() drops the player and the queue, so setTracks() has to come again before
 * playCurrent() finds a track.
 */
#include "home/DailyDigestPlayer.h"

#include "core/AudioAddress.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

constexpr int tickMs = 250;

// NaN and infinity become 0, which seek() and tick() treat as an unknown duration.
double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

DailyDigestPlayer::DailyDigestPlayer(MediaPlayerFactory makePlayer, QObject* parent)
    : QObject(parent)
    , makePlayer_(std::move(makePlayer))
    , ticker_(new QTimer(this))
{
    ticker_->setInterval(tickMs);
    connect(ticker_, &QTimer::timeout, this, &DailyDigestPlayer::tick);
}

DailyDigestPlayer::~DailyDigestPlayer() = default;

void DailyDigestPlayer::setTracks(std::vector<DailyDigestTrack> tracks)
{
    tracks_ = std::move(tracks);
    emit changed();
}

void DailyDigestPlayer::setIndex(int index)
{
    index_ = index;
    emit changed();
}

// The range is checked here and not in setIndex(), so an index left over from a longer queue gives
// null. The pointer goes stale once the queue is replaced or cleared.
const DailyDigestTrack* DailyDigestPlayer::current() const
{
    if (index_ < 0 || index_ >= static_cast<int>(tracks_.size()))
        return nullptr;
    return &tracks_[static_cast<std::size_t>(index_)];
}

void DailyDigestPlayer::resetNumbers()
{
    progress_ = 0;
    currentSeconds_ = 0;
    durationSeconds_ = 0;
    reportedTime_ = 0;
    reportedDuration_ = 0;
}

void DailyDigestPlayer::playCurrent()
{
    const DailyDigestTrack* track = current();
    if (!track)
        return;
    const quint64 source = ++source_;
    resetNumbers();
    isPlaying_ = true;
    emit changed();
    // A file: or other local address never reaches the player: it holds nothing for such a track,
    // which never advances.
    const QUrl url = isPlayableAudioAddress(track->url) ? track->url : QUrl();
    // With no player yet, an unplayable address creates none; with one, the empty address still
    // goes through, so that the previous track's item is replaced.
    if (player_ || !url.isEmpty())
        start(url, source);
}

// One platform player serves the whole queue: a later track only swaps its item.
void DailyDigestPlayer::start(QUrl url, quint64 source)
{
    MediaPlayer::Observer observer;
    observer.itemStatusChanged = [this](MediaPlayer::ItemStatus, double duration) { reportedDuration_ = finiteOrZero(duration); };
    observer.durationChanged = [this](double duration) { reportedDuration_ = finiteOrZero(duration); };
    observer.periodicTime = [this](double time) { reportedTime_ = finiteOrZero(time); };
    // Play and pause follow the calls, not the platform; a stall or a failure leaves the track as it is.
    observer.timeControlStatusChanged = [](MediaPlayer::TimeControlStatus) {};
    observer.failedToPlayToEnd = [] {};
    observer.playbackStalled = [] {};
    // Deferred: the end arrives from inside the platform player, whose item next() replaces.
    observer.playedToEnd = [this, source] {
        QTimer::singleShot(0, this, [this, source] {
            if (source == source_)
                next();
        });
    };
    if (player_)
        player_->replaceItem(url, std::move(observer));
    else
        player_ = makePlayer_(url, std::move(observer));
    ticker_->start();
    if (!url.isEmpty())
        player_->play();
}

void DailyDigestPlayer::togglePlayPause()
{
    // A track without a player keeps the choice.
    if (!player_ && !current())
        return;
    if (player_ && isPlaying_)
        player_->pause();
    else if (player_)
        player_->play();
    isPlaying_ = !isPlaying_;
    emit changed();
}

void DailyDigestPlayer::next()
{
    // The size is cast before the subtraction: an empty queue gives 0 - 1 = -1, where unsigned
    // arithmetic would wrap to a huge value. With three tracks, index 1 moves on and index 2
    // stops.
    if (index_ >= static_cast<int>(tracks_.size()) - 1) {
        stop();
        return;
    }
    ++index_;
    playCurrent();
}

void DailyDigestPlayer::seek(double fraction)
{
    // This is the published duration, so a seek does nothing until a tick has copied the first
    // report.
    if (!player_ || durationSeconds_ <= 0)
        return;
    const double clamped = std::clamp(finiteOrZero(fraction), 0.0, 1.0);
    const double time = clamped * durationSeconds_;
    player_->seek(time);
    currentSeconds_ = time;
    // Without this, a tick that comes before the next report would move the position back to where
    // it was before the seek.
    reportedTime_ = time;
    progress_ = clamped;
    emit changed();
}

void DailyDigestPlayer::stop()
{
    // An end already queued no longer matches; otherwise it could still reach next() and skip a
    // track in a queue set right afterwards.
    ++source_;
    ticker_->stop();
    if (player_)
        player_->pause();
    player_.reset();
    tracks_.clear();
    index_ = 0;
    isPlaying_ = false;
    resetNumbers();
    emit changed();
}

void DailyDigestPlayer::tick()
{
    if (!player_)
        return;
    currentSeconds_ = reportedTime_;
    durationSeconds_ = reportedDuration_;
    // A reported time past the duration is capped: 201 of 200 seconds gives 1.0.
    progress_ = durationSeconds_ > 0 ? std::min(currentSeconds_ / durationSeconds_, 1.0) : 0.0;
    emit changed();
}

QString DailyDigestPlayer::timeText(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return QStringLiteral("0:00");
    // The cap keeps the value well inside the integer range. Rounding comes before the split, so
    // 59.6 becomes 60 and reads "1:00", not "0:60".
    const auto whole = static_cast<qint64>(std::llround(std::min(seconds, 1e12)));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

} // namespace keldra
