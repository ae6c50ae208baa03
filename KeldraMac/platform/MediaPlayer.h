#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace keldra {

// One platform player holding one item at a time: the address it plays. Its events arrive on the main
// thread, and none arrives once the player is destroyed. Times are seconds.
class MediaPlayer {
public:
    enum class ItemStatus { unknown, readyToPlay, failed };
    enum class TimeControlStatus { paused, waitingToPlayAtSpecifiedRate, playing };

    // What the platform tells of a failed item. Never its address, nor a text that may quote it.
    struct ItemError {
        QString domain;
        int code = 0;
    };

    struct Observer {
        // The item's status and its duration (0 or not finite while unknown).
        std::function<void(ItemStatus, double duration)> itemStatusChanged;
        // A duration learnt apart from the status, as a stream may tell it late.
        std::function<void(double duration)> durationChanged;
        std::function<void(TimeControlStatus)> timeControlStatusChanged;
        // Every 0.1 s while the item plays.
        std::function<void(double time)> periodicTime;
        std::function<void()> playedToEnd;
        std::function<void()> failedToPlayToEnd;
        std::function<void()> playbackStalled;
    };

    virtual ~MediaPlayer() = default;

    // Plays at the default rate.
    virtual void play() = 0;
    virtual void pause() = 0;
    // Exact, not to the nearest key frame.
    virtual void seek(double time) = 0;
    // The rate the next play() starts at.
    virtual void setDefaultRate(float rate) = 0;
    // The rate of the playing item.
    virtual void setRate(float rate) = 0;
    virtual std::optional<ItemError> itemError() const = 0;
    // Swaps the item for the one at this address, paused, as a new player would hold it; the
    // observer takes the old one's place and no event of the old item reaches it. An empty address
    // leaves the player holding nothing: it plays nothing and reports nothing.
    virtual void replaceItem(const QUrl& url, Observer observer) = 0;
};

// Makes the player for one address; the observer's functions are called until it is destroyed.
using MediaPlayerFactory = std::function<std::unique_ptr<MediaPlayer>(const QUrl& url, MediaPlayer::Observer observer)>;

} // namespace keldra
