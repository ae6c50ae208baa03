#include "memories/MacMemoryAudioPlayer.h"

#include <algorithm>
#include <cmath>

namespace keldra {

MacMemoryAudioPlayer::MacMemoryAudioPlayer(QObject* parent)
    : QObject(parent)
{
}

void MacMemoryAudioPlayer::play()
{
    // Nothing plays without a platform player.
}

void MacMemoryAudioPlayer::pause()
{
    pauseWasRequested_ = true;
}

void MacMemoryAudioPlayer::seek(double seconds)
{
    if (std::isnan(seconds))
        seconds = 0;
    double target = std::max(0.0, seconds);
    if (duration_ > 0)
        target = std::min(target, duration_);
    setCurrentTime(target);
}

void MacMemoryAudioPlayer::setPlaybackRate(double rate)
{
    if (rate == playbackRate_)
        return;
    playbackRate_ = rate;
    emit playbackRateChanged();
}

void MacMemoryAudioPlayer::reset()
{
    setAvailability(Availability::idle);
    setIsPlaying(false);
    setCurrentTime(0);
}

void MacMemoryAudioPlayer::setAvailability(Availability availability)
{
    if (availability == availability_)
        return;
    availability_ = availability;
    emit availabilityChanged();
}

void MacMemoryAudioPlayer::setIsPlaying(bool isPlaying)
{
    if (isPlaying == isPlaying_)
        return;
    isPlaying_ = isPlaying;
    emit isPlayingChanged();
}

void MacMemoryAudioPlayer::setDuration(double seconds)
{
    if (seconds == duration_)
        return;
    duration_ = seconds;
    emit durationChanged();
}

void MacMemoryAudioPlayer::setCurrentTime(double seconds)
{
    if (seconds == currentTime_)
        return;
    currentTime_ = seconds;
    emit currentTimeChanged();
}

} // namespace keldra
