#pragma once

#include "core/Timestamp.h"
#include "platform/MediaPlayer.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace keldra {

class APIClient;
class AppDatabase;
class Clock;
struct MemoryAudioResponse;
struct TranscriptSegmentDTO;

// Plays one memory's audio and follows the transcript segment being spoken. It plays the memory's
// own recording from the user's recordings folder when there is one, else the signed address the
// backend hands out, which it renews before it runs out; a failing item is reloaded at most twice
// in a row. Views observe its state and call play, pause, seek and the rate. Main thread only.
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

    // One transcript segment that has a start, by its position in the list given to setSegments.
    struct Timing {
        int index = 0;
        double start = 0;
        std::optional<double> end;
        std::optional<double> nextStart;

        bool operator==(const Timing&) const = default;
    };

    // The memory's own recording file, or none.
    using LocalRecordingLookup =
        std::function<QCoro::Task<std::optional<QUrl>>(QString memoryId, std::shared_ptr<AppDatabase> database)>;

    struct Services {
        const Clock* clock;
        MediaPlayerFactory makePlayer;
        LocalRecordingLookup localRecordingURL;
    };

    // The system clock, the GStreamer player and the signed-in user's recordings folder.
    explicit MacMemoryAudioPlayer(QObject* parent = nullptr);
    MacMemoryAudioPlayer(Services services, QObject* parent = nullptr);
    ~MacMemoryAudioPlayer() override;

    Availability availability() const { return availability_; }
    bool isPlaying() const { return isPlaying_; }
    // Seconds.
    double currentTime() const { return currentTime_; }
    double duration() const { return duration_; }
    const std::optional<int>& activeSegmentIndex() const { return activeSegmentIndex_; }
    double playbackRate() const { return playbackRate_; }
    bool pauseWasRequested() const { return pauseWasRequested_; }
    const std::vector<Timing>& timings() const { return timings_; }
    const std::optional<Timestamp>& urlExpiry() const { return urlExpiry_; }
    int recoveryAttempts() const { return recoveryAttempts_; }

    // Does nothing while the same memory is loading or ready.
    void load(QString memoryId, std::shared_ptr<APIClient> apiClient, std::shared_ptr<AppDatabase> database);
    // Forgets the memory and stops everything; the timings and the rate stay.
    void reset();
    void setSegments(const std::vector<TranscriptSegmentDTO>& segments);
    // Clamped to at least 0 and, once the duration is known, at most the duration; a time that is
    // not finite counts as 0.
    void seek(double seconds);
    void play();
    void pause();
    // Plays the segment at that position, or pauses when it is the one playing.
    void play(int segmentIndex);
    // Rates that are not finite or not above 0 are refused; the fastest is 16.
    void setPlaybackRate(double rate);

signals:
    void availabilityChanged();
    void isPlayingChanged();
    void currentTimeChanged();
    void durationChanged();
    void activeSegmentIndexChanged();
    void playbackRateChanged();

private:
    struct PlayerStart {
        bool autoplay = false;
        double at = 0;
    };

    void configurePlayer(const QUrl& url, const std::optional<QString>& expiresAt, PlayerStart start);
    MediaPlayer::Observer observerFor(quint64 generation, PlayerStart start);
    void tearDownPlayer();
    void markUnavailable(const QString& memoryId);
    void playFromAddress(const QString& memoryId, const MemoryAudioResponse& reply, PlayerStart start);
    void reloadAudio(bool resume, double at);
    bool expiresSoon() const;
    void updateActiveSegment();
    void handleFailure(const QString& reason);
    void reportPlaybackIssue(const QString& message);

    void itemStatusChanged(MediaPlayer::ItemStatus status, double duration, PlayerStart start);
    void timeControlStatusChanged(MediaPlayer::TimeControlStatus status);
    void timeTick(double time);
    void playedToEnd();

    void setAvailability(Availability availability);
    void setIsPlaying(bool isPlaying);
    void setCurrentTime(double seconds);
    void setDuration(double seconds);
    void setActiveSegmentIndex(std::optional<int> index);

    Services services_;
    Availability availability_ = Availability::idle;
    bool isPlaying_ = false;
    double currentTime_ = 0;
    double duration_ = 0;
    std::optional<int> activeSegmentIndex_;
    double playbackRate_ = 1;
    std::vector<Timing> timings_;
    std::unique_ptr<MediaPlayer> player_;
    // Raised by every new player and teardown: events of an older player are dropped.
    quint64 playerGeneration_ = 0;
    // Raised by every load, reload and reset: an older load's results are dropped.
    quint64 loadTask_ = 0;
    std::optional<QString> loadedMemoryId_;
    std::shared_ptr<APIClient> apiClient_;
    std::optional<Timestamp> urlExpiry_;
    bool pauseWasRequested_ = true;
    int recoveryAttempts_ = 0;
    Timestamp lastRecoveryDate_{};
    // Reloads made because the address was about to expire, since an address that was not.
    int expiryReloads_ = 0;
};

} // namespace keldra
