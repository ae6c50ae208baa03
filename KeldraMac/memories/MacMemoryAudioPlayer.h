#pragma once

#include <QObject>

namespace keldra {

// Plays one memory's audio. Views observe its state and call play, pause, seek and the rate.
// Main thread only. Loading the audio and the platform player arrive with the memory audio
// player; until one is attached, play does nothing and seek and the rate only change the state.
class MacMemoryAudioPlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(Availability availability READ availability NOTIFY availabilityChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(double currentTime READ currentTime NOTIFY currentTimeChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(double playbackRate READ playbackRate WRITE setPlaybackRate NOTIFY playbackRateChanged)

public:
    enum class Availability { idle, loading, ready, unavailable };
    Q_ENUM(Availability)

    explicit MacMemoryAudioPlayer(QObject* parent = nullptr);

    Availability availability() const { return availability_; }
    bool isPlaying() const { return isPlaying_; }
    // Seconds.
    double currentTime() const { return currentTime_; }
    double duration() const { return duration_; }
    double playbackRate() const { return playbackRate_; }
    bool pauseWasRequested() const { return pauseWasRequested_; }

    void play();
    void pause();
    // Clamped to at least 0 and, once the duration is known, at most the duration.
    void seek(double seconds);
    void setPlaybackRate(double rate);
    // Back to idle at the start, as when the tab moves to another item.
    void reset();

    // The state the loading and the platform player report.
    void setAvailability(Availability availability);
    void setIsPlaying(bool isPlaying);
    void setDuration(double seconds);

signals:
    void availabilityChanged();
    void isPlayingChanged();
    void currentTimeChanged();
    void durationChanged();
    void playbackRateChanged();

private:
    void setCurrentTime(double seconds);

    Availability availability_ = Availability::idle;
    bool isPlaying_ = false;
    double currentTime_ = 0;
    double duration_ = 0;
    double playbackRate_ = 1;
    bool pauseWasRequested_ = false;
};

} // namespace keldra
