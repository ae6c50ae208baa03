/*
 * Drives one player made by a factory and mirrors its state in fields that signal when their value
 * changes. load makes the player and wires its callbacks to update; toggle and seek act on the
 * player and the fields together; teardown lets the player go before another address loads.
 */
#include "imports/ImportAudioPlayback.h"

#include <cmath>

namespace keldra {

namespace {

// NaN never equals itself, so storing it would make update signal on each report; it and infinity
// become 0.
double finiteOrZero(double seconds)
{
    return std::isfinite(seconds) ? seconds : 0;
}

} // namespace

ImportAudioPlayback::ImportAudioPlayback(MediaPlayerFactory makePlayer, QObject* parent)
    : QObject(parent)
    , makePlayer_(std::move(makePlayer))
{
}

template <class T>
void ImportAudioPlayback::update(T& field, T value)
{
    if (field == value)
        return;
    field = value;
    emit changed();
}

void ImportAudioPlayback::load(QUrl url)
{
    if (loadedURL_ == url)
        return;
    // Comes before the new address is stored, since teardown clears loadedURL_.
    teardown();
    loadedURL_ = url;
    if (!makePlayer_)
        return;
    MediaPlayer::Observer observer;
    observer.itemStatusChanged = [this](MediaPlayer::ItemStatus status, double duration) {
        if (status == MediaPlayer::ItemStatus::failed) {
            update(failed_, true);
        } else if (status == MediaPlayer::ItemStatus::readyToPlay) {
            update(duration_, finiteOrZero(duration));
            update(isReady_, true);
        }
    };
    observer.durationChanged = [this](double duration) { update(duration_, finiteOrZero(duration)); };
    observer.periodicTime = [this](double time) { update(currentTime_, finiteOrZero(time)); };
    observer.playedToEnd = [this] {
        update(isPlaying_, false);
        // Rewinds, so the next toggle plays from the start.
        if (player_)
            player_->seek(0);
    };
    observer.timeControlStatusChanged = [](MediaPlayer::TimeControlStatus) {};
    observer.failedToPlayToEnd = [this] { update(isPlaying_, false); };
    observer.playbackStalled = [] {};
    player_ = makePlayer_(url, std::move(observer));
}

void ImportAudioPlayback::toggle()
{
    if (!player_)
        return;
    if (isPlaying_) {
        player_->pause();
        update(isPlaying_, false);
    } else {
        player_->play();
        update(isPlaying_, true);
    }
}

void ImportAudioPlayback::seek(double seconds)
{
    // The position moves at once, without waiting for the player's next report, and even with no
    // player.
    update(currentTime_, finiteOrZero(seconds));
    if (player_)
        player_->seek(currentTime_);
}

void ImportAudioPlayback::teardown()
{
    if (player_)
        player_->pause();
    player_.reset();
    loadedURL_.reset();
    update(isPlaying_, false);
    update(isReady_, false);
}

} // namespace keldra
