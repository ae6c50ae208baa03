#pragma once

#include "platform/MediaPlayer.h"

#include <QObject>
#include <QUrl>

#include <memory>
#include <optional>

namespace keldra {

// The playback of one recording in the import screens: a staged copy or the backend's address of
// a draft's audio. Main thread only; the player it owns tells it nothing once it is gone.
class ImportAudioPlayback : public QObject {
    Q_OBJECT

public:
    explicit ImportAudioPlayback(MediaPlayerFactory makePlayer, QObject* parent = nullptr);

    bool isPlaying() const { return isPlaying_; }
    bool isReady() const { return isReady_; }
    bool failed() const { return failed_; }
    double currentTime() const { return currentTime_; }
    double duration() const { return duration_; }

    // The address already loaded keeps its player, position and play state.
    void load(QUrl url);
    void toggle();
    void seek(double seconds);
    // Stops and lets the player go; the times and a failure stay.
    void teardown();

signals:
    void changed();

private:
    template <class T>
    void update(T& field, T value);

    MediaPlayerFactory makePlayer_;
    std::unique_ptr<MediaPlayer> player_;
    std::optional<QUrl> loadedURL_;
    bool isPlaying_ = false;
    bool isReady_ = false;
    bool failed_ = false;
    double currentTime_ = 0;
    double duration_ = 0;
};

} // namespace keldra
