#pragma once

#include "api/models/DailyDigestTrack.h"
#include "platform/MediaPlayer.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace keldra {

// Plays a queue of digest tracks one after another. The platform player reads each track's address
// itself and plays while the audio arrives. Main thread only.
class DailyDigestPlayer : public QObject {
    Q_OBJECT

public:
    explicit DailyDigestPlayer(MediaPlayerFactory makePlayer, QObject* parent = nullptr);
    ~DailyDigestPlayer() override;

    const std::vector<DailyDigestTrack>& tracks() const { return tracks_; }
    void setTracks(std::vector<DailyDigestTrack> tracks);
    int index() const { return index_; }
    void setIndex(int index);
    const DailyDigestTrack* current() const;
    bool isPlaying() const { return isPlaying_; }
    double progress() const { return progress_; }
    double currentSeconds() const { return currentSeconds_; }
    double durationSeconds() const { return durationSeconds_; }
    bool hasPlatformPlayer() const { return player_ != nullptr; }

    void playCurrent();
    // Also on a track whose address no player may open: the choice is kept.
    void togglePlayPause();
    void next();
    // A fraction of the current track; nothing while its duration is unknown.
    void seek(double fraction);
    void stop();
    // The position update, four times a second while a track is loaded.
    void tick();

    // Minutes and two-digit seconds ("62:05"); "0:00" for anything but a positive finite number.
    static QString timeText(double seconds);

signals:
    void changed();

private:
    void start(QUrl url, quint64 source);
    void resetNumbers();

    MediaPlayerFactory makePlayer_;
    QTimer* ticker_;
    std::vector<DailyDigestTrack> tracks_;
    int index_ = 0;
    bool isPlaying_ = false;
    double progress_ = 0;
    double currentSeconds_ = 0;
    double durationSeconds_ = 0;
    // What the platform last reported, published by the next tick.
    double reportedTime_ = 0;
    double reportedDuration_ = 0;
    // Counts the starts, so that an end of an earlier track is dropped.
    quint64 source_ = 0;
    std::unique_ptr<MediaPlayer> player_;
};

} // namespace keldra
