#pragma once

#include "platform/MediaPlayer.h"
#include "threads/PlaybackSpeed.h"
#include "threads/ThreadTrack.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace keldra {

class APIClient;

// Whole seconds as minutes and two-digit seconds: 75 reads "1:15", 3600 reads "60:00".
QString playbackTimeText(qint64 seconds);

// The spoken briefing of Thread summaries: a queue of tracks, the selected one, and the play,
// progress and speed state a briefing card shows. Gets each track's recording from the backend
// (asking for a render and polling while one runs) and plays it. Main thread only.
class ThreadsPlayerState : public QObject {
    Q_OBJECT

public:
    // How often and how many times a running render is polled.
    struct PollSchedule {
        std::chrono::milliseconds interval{2000};
        int maxPolls = 90;
    };

    explicit ThreadsPlayerState(QObject* parent = nullptr);
    ~ThreadsPlayerState() override;

    const std::vector<ThreadTrack>& tracks() const { return tracks_; }
    void setTracks(std::vector<ThreadTrack> tracks);
    const std::optional<QString>& currentTrackId() const { return currentTrackId_; }
    bool isPlaying() const { return isPlaying_; }
    double progress() const { return progress_; }
    PlaybackSpeed playbackSpeed() const { return playbackSpeed_; }
    void setPlaybackSpeed(PlaybackSpeed speed);
    bool isBuffering() const { return isBuffering_; }
    const std::optional<QString>& ttsLoadingTrackId() const { return ttsLoadingTrackId_; }
    const QString& activeFilter() const { return activeFilter_; }
    void setActiveFilter(QString filter);
    const QString& searchText() const { return searchText_; }
    void setSearchText(QString text);
    const std::vector<ThreadTrack>& filteredTracks() const { return filteredTracks_; }
    const std::shared_ptr<APIClient>& apiClient() const { return apiClient_; }
    void setApiClient(std::shared_ptr<APIClient> client);
    qint64 selectGeneration() const { return selectGeneration_; }
    // The platform player of the current item; none while no recording is loaded.
    const MediaPlayer* player() const { return player_.get(); }
    // The platform's players unless set.
    void setPlayerFactory(MediaPlayerFactory factory) { makePlayer_ = std::move(factory); }

    void play(qsizetype index);
    void togglePlayPause();
    void seek(double toProgress);
    void stop();
    std::optional<qsizetype> currentIndex() const;
    QString elapsedText() const;
    // The current item played to its end.
    void advanceToNextTrack();

    void setPollSchedule(PollSchedule schedule) { pollSchedule_ = schedule; }

signals:
    void tracksChanged();
    void currentTrackIdChanged();
    void isPlayingChanged();
    void progressChanged();
    void playbackSpeedChanged();
    void isBufferingChanged();
    void ttsLoadingTrackIdChanged();
    void activeFilterChanged();
    void searchTextChanged();
    void filteredTracksChanged();
    void apiClientChanged();

private:
    void setCurrentTrackId(std::optional<QString> id);
    void setIsPlaying(bool playing);
    void setProgress(double progress);
    void setIsBuffering(bool buffering);
    void setTtsLoadingTrackId(std::optional<QString> id);
    void applyFilters();
    void dropMissingCurrentTrack();
    void writeTrack(qsizetype index, const std::function<void(ThreadTrack&)>& change);
    void setTrackSpeech(qsizetype index, const QString& status, const std::optional<QUrl>& url);

    // Getting and playing the recording.
    void resolveAndPlay(qsizetype index, ThreadTrack track, qint64 generation);
    void fetchAudioURLAndPlay(qsizetype index, qint64 generation);
    void triggerTTSAndPoll(qsizetype index, qint64 generation);
    void pollUntilReady(qsizetype index, qint64 generation);
    void startPlayback(const QUrl& url);
    void tearDownPlayer();
    void prefetchNextAudioURL();
    MediaPlayer::Observer itemObserver(qint64 item);
    void itemReady(double duration);
    // The current track takes the item's length once one is known.
    void noteDuration(double duration);
    void itemFailed();
    void updateProgress(double time);

    std::vector<ThreadTrack> tracks_;
    std::optional<QString> currentTrackId_;
    bool isPlaying_ = false;
    double progress_ = 0;
    PlaybackSpeed playbackSpeed_ = PlaybackSpeed::normal;
    bool isBuffering_ = false;
    std::optional<QString> ttsLoadingTrackId_;
    QString activeFilter_ = QStringLiteral("All");
    QString searchText_;
    std::vector<ThreadTrack> filteredTracks_;
    std::shared_ptr<APIClient> apiClient_;
    MediaPlayerFactory makePlayer_;
    std::unique_ptr<MediaPlayer> player_;
    // The current item's length in seconds, 0 while unknown.
    double duration_ = 0;
    // Raised by every new item, so events of a torn-down item are dropped.
    qint64 itemGeneration_ = 0;
    bool itemIsReady_ = false;
    qint64 selectGeneration_ = 0;
    // The running poll's cancellation flag.
    std::shared_ptr<bool> pollingTask_;
    PollSchedule pollSchedule_;
};

} // namespace keldra
