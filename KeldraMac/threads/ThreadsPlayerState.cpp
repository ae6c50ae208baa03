/*
 * Plays the spoken briefings of Threads one after another. A selection is resolved by its speech
 * status into an audio address, directly or through requests and polling; a player is then made
 * for the address, and its events drive progress and the step to the next track. tracks_ is the
 * full list and sets the playing order, while filteredTracks_ is derived from it for display.
 * selectGeneration_ marks the latest selection and itemGeneration_ the latest player item, so late
 * replies and events can be recognised and dropped.
 */
#include "threads/ThreadsPlayerState.h"

#include "api/APIClient.h"
#include "api/catalog/ThreadEndpoints.h"
#include "core/AudioAddress.h"
#include "core/AssignChanged.h"
#include "core/Graphemes.h"
#include "core/Console.h"
#include "core/Detached.h"
#include "core/Error.h"
#include "core/ShapePause.h"
#include "platform/MediaPlayerLibrary.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

const QString playerTag = QStringLiteral("TTS");

void logTTS(const QString& line)
{
    printLine(lcApp, QtInfoMsg, QStringLiteral("[TTS] ") + line);
}

QString ttsFlagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// One speech request's outcome: the reply, or the failure's description.
struct SpeechAnswer {
    // Empty until a request succeeds, so callers test this and not the error text.
    std::optional<TTSStatusResponse> reply;
    QString error;
};

// With render set it requests a recording, otherwise it only asks how the recording stands. No
// exception gets out: a failure leaves the reply empty. The answer is written through a reference,
// so it lives in the frame of the coroutine that awaits.
QCoro::Task<void> askForSpeech(std::shared_ptr<APIClient> client, QString id, bool render,
    std::optional<QString> summary, SpeechAnswer& answer)
{
    try {
        const ThreadEndpoints endpoints(*client);
        if (render)
            answer.reply = co_await endpoints.requestThreadSpeech(std::move(id), std::move(summary));
        else
            answer.reply = co_await endpoints.threadSpeech(std::move(id));
    } catch (...) {
        answer.error = describe(std::current_exception());
    }
}

// On a precise timer: a coarse one may fire a twentieth of the interval early or late.
QCoro::Task<void> sleepBetweenPolls(std::chrono::milliseconds interval)
{
    co_await pauseOnTimer(interval, {});
}

} // namespace

// Minutes are not split into hours: 125 gives "2:05" and 3725 gives "62:05".
QString playbackTimeText(qint64 seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

ThreadsPlayerState::ThreadsPlayerState(QObject* parent)
    : QObject(parent)
{
    applyFilters();
}

ThreadsPlayerState::~ThreadsPlayerState()
{
    // Now, not later: the player's events would reach this state after it is gone.
    player_.reset();
    // With the player already gone, this only cancels a running poll and retires the item's
    // number.
    tearDownPlayer();
}

void ThreadsPlayerState::setTracks(std::vector<ThreadTrack> tracks)
{
    // The order matters: the new list must be in place before the current track is looked up in
    // it, and before the filtered list is made from it.
    assignChanged(*this, tracks_, std::move(tracks), &ThreadsPlayerState::tracksChanged);
    dropMissingCurrentTrack();
    applyFilters();
}

void ThreadsPlayerState::setPlaybackSpeed(PlaybackSpeed speed)
{
    assignChanged(*this, playbackSpeed_, speed, &ThreadsPlayerState::playbackSpeedChanged);
}

void ThreadsPlayerState::setActiveFilter(QString filter)
{
    assignChanged(*this, activeFilter_, std::move(filter), &ThreadsPlayerState::activeFilterChanged);
    applyFilters();
}

void ThreadsPlayerState::setSearchText(QString text)
{
    assignChanged(*this, searchText_, std::move(text), &ThreadsPlayerState::searchTextChanged);
    applyFilters();
}

void ThreadsPlayerState::setApiClient(std::shared_ptr<APIClient> client)
{
    // Requests under way hold their own share of the old client and finish with it.
    apiClient_ = std::move(client);
    emit apiClientChanged();
}

void ThreadsPlayerState::setCurrentTrackId(std::optional<QString> id)
{
    assignChanged(*this, currentTrackId_, std::move(id), &ThreadsPlayerState::currentTrackIdChanged);
}

void ThreadsPlayerState::setIsPlaying(bool playing)
{
    assignChanged(*this, isPlaying_, playing, &ThreadsPlayerState::isPlayingChanged);
}

void ThreadsPlayerState::setProgress(double progress)
{
    assignChanged(*this, progress_, progress, &ThreadsPlayerState::progressChanged);
}

void ThreadsPlayerState::setIsBuffering(bool buffering)
{
    assignChanged(*this, isBuffering_, buffering, &ThreadsPlayerState::isBufferingChanged);
}

void ThreadsPlayerState::setTtsLoadingTrackId(std::optional<QString> id)
{
    assignChanged(*this, ttsLoadingTrackId_, std::move(id), &ThreadsPlayerState::ttsLoadingTrackIdChanged);
}

void ThreadsPlayerState::applyFilters()
{
    std::vector<ThreadTrack> kept;
    // Any other filter name keeps the whole list, in its order.
    if (activeFilter_ == QLatin1String("Starred")) {
        std::copy_if(tracks_.begin(), tracks_.end(), std::back_inserter(kept),
            [](const ThreadTrack& track) { return track.isFavorite; });
    } else if (activeFilter_ == QLatin1String("Recent") && tracks_.size() >= 4) {
        // Of five tracks the first three stay. A list of three or fewer takes the last branch,
        // which gives the same result.
        kept.assign(tracks_.begin(), tracks_.begin() + 3);
    } else {
        kept = tracks_;
    }
    // The search narrows what the filter kept, matching title or summary without regard to case;
    // blank text keeps everything.
    const QString needle = searchText_.trimmed().toLower();
    if (!needle.isEmpty()) {
        std::erase_if(kept, [&needle](const ThreadTrack& track) {
            return !track.title.toLower().contains(needle) && !track.summary.toLower().contains(needle);
        });
    }
    assignChanged(*this, filteredTracks_, std::move(kept), &ThreadsPlayerState::filteredTracksChanged);
}

void ThreadsPlayerState::dropMissingCurrentTrack()
{
    // Playback goes on when the new list still holds the current track, at whatever position; only
    // its disappearance ends it.
    if (!currentTrackId_ || currentIndex())
        return;
    setCurrentTrackId(std::nullopt);
    setProgress(0);
    setIsPlaying(false);
    tearDownPlayer();
}

void ThreadsPlayerState::writeTrack(qsizetype index, const std::function<void(ThreadTrack&)>& change)
{
    if (index < 0 || index >= static_cast<qsizetype>(tracks_.size()))
        return;
    // The change is made on a copy and goes through setTracks, so the filtered list follows it.
    // The list is replaced on the way, so no reference or iterator into tracks_ may be used after
    // this call.
    std::vector<ThreadTrack> tracks = tracks_;
    change(tracks[static_cast<size_t>(index)]);
    setTracks(std::move(tracks));
}

void ThreadsPlayerState::setTrackSpeech(qsizetype index, const QString& status, const std::optional<QUrl>& url)
{
    writeTrack(index, [&](ThreadTrack& track) {
        track.ttsStatus = status;
        // Without a new address the one already stored stays.
        if (url)
            track.ttsURL = url;
    });
}

// Searched by id at each call because a new list may move the track. The result is a position in
// tracks_, not in the filtered list.
std::optional<qsizetype> ThreadsPlayerState::currentIndex() const
{
    if (!currentTrackId_)
        return std::nullopt;
    const auto found = std::find_if(tracks_.begin(), tracks_.end(),
        [this](const ThreadTrack& track) { return track.id == *currentTrackId_; });
    if (found == tracks_.end())
        return std::nullopt;
    return found - tracks_.begin();
}

QString ThreadsPlayerState::elapsedText() const
{
    const auto index = currentIndex();
    if (!index)
        return QStringLiteral("0:00");
    const qint64 total = tracks_[static_cast<size_t>(*index)].durationSeconds;
    // The length is unknown until the player has told it through noteDuration.
    if (total <= 0)
        return QStringLiteral("0:00");
    // The fraction of a second is cut off: half of 125 seconds is 62.5, shown as "1:02".
    return playbackTimeText(static_cast<qint64>(progress_ * static_cast<double>(total)));
}

void ThreadsPlayerState::play(qsizetype index)
{
    // The index is a row of the filtered list and is turned into a position in tracks_ by id: with
    // "Starred" on, row 0 may be position 4.
    if (index < 0 || index >= static_cast<qsizetype>(filteredTracks_.size()))
        return;
    const QString id = filteredTracks_[static_cast<size_t>(index)].id;
    const auto found = std::find_if(tracks_.begin(), tracks_.end(),
        [&id](const ThreadTrack& track) { return track.id == id; });
    if (found == tracks_.end())
        return;
    const qsizetype position = found - tracks_.begin();
    // A copy, because the timer below runs later, when the list may have been replaced.
    ThreadTrack track = *found;
    setCurrentTrackId(id);
    setProgress(0);
    setIsPlaying(false);
    const qint64 generation = ++selectGeneration_;
    // After the current event, so that only the last of several quick selections resolves.
    QTimer::singleShot(0, this, [this, position, track = std::move(track), generation] {
        if (selectGeneration_ == generation)
            resolveAndPlay(position, track, generation);
    });
}

void ThreadsPlayerState::togglePlayPause()
{
    if (!currentIndex())
        return;
    setIsPlaying(!isPlaying_);
    if (!player_)
        return;
    if (isPlaying_) {
        // The speed is read at every resume, so one chosen during a pause applies from here.
        player_->setDefaultRate(playback_speed::rate(playbackSpeed_));
        player_->play();
    } else {
        player_->pause();
    }
}

void ThreadsPlayerState::seek(double toProgress)
{
    // A NaN counts as the end. It needs its own case, since std::min would hand it back and the
    // test for negatives would let it through.
    double clamped = std::isnan(toProgress) ? 1.0 : std::min(toProgress, 1.0);
    if (clamped < 0)
        clamped = 0;
    setProgress(clamped);
    // Before the length is known only the shown progress moves. With 80 seconds known, 0.25 seeks
    // to second 20.
    if (player_ && duration_ > 0)
        player_->seek(duration_ * clamped);
}

void ThreadsPlayerState::stop()
{
    // Makes replies still under way stale; without it a late address could start playing after the
    // stop.
    ++selectGeneration_;
    tearDownPlayer();
    setIsPlaying(false);
    setIsBuffering(false);
    setProgress(0);
    setCurrentTrackId(std::nullopt);
}

void ThreadsPlayerState::advanceToNextTrack()
{
    const auto index = currentIndex();
    if (!index)
        return;
    // The next track comes from the full list, so the filter and the search on screen do not
    // change what plays next.
    const qsizetype next = *index + 1;
    if (next >= static_cast<qsizetype>(tracks_.size())) {
        // At the end of the list the finished track stays selected with its bar full.
        setProgress(1.0);
        setIsPlaying(false);
        tearDownPlayer();
        return;
    }
    ThreadTrack track = tracks_[static_cast<size_t>(next)];
    setCurrentTrackId(track.id);
    setProgress(0);
    const qint64 generation = ++selectGeneration_;
    QTimer::singleShot(0, this, [this, next, track = std::move(track), generation] {
        resolveAndPlay(next, track, generation);
    });
}

void ThreadsPlayerState::resolveAndPlay(qsizetype index, ThreadTrack track, qint64 generation)
{
    // Refers into the by-value parameter and not into tracks_, so it holds while the calls below
    // replace the list.
    const QString& status = track.ttsStatus;
    logTTS(QStringLiteral("resolveAndPlay id=%1 ttsStatus='%2' hasURL=%3")
               .arg(track.id, status, ttsFlagText(track.ttsURL.has_value())));
    if (status == QLatin1String("ready") && track.ttsURL) {
        startPlayback(*track.ttsURL);
    } else if (status == QLatin1String("ready")) {
        logTTS(QStringLiteral("ready but no cached URL, fetching via GET"));
        // The status is known but the address is not, so one request has to come before playback.
        fetchAudioURLAndPlay(index, generation);
    } else if (status == QLatin1String("none") || status == QLatin1String("failed")) {
        logTTS(QStringLiteral("triggering POST"));
        // A failed recording is requested anew each time its track is resolved, in the same way as
        // one never made.
        triggerTTSAndPoll(index, generation);
    } else if (status == QLatin1String("pending")) {
        logTTS(QStringLiteral("already pending, polling"));
        pollUntilReady(index, generation);
    } else {
        logTTS(QStringLiteral("unhandled ttsStatus='%1'").arg(status));
    }
}

void ThreadsPlayerState::fetchAudioURLAndPlay(qsizetype index, qint64 generation)
{
    if (!apiClient_ || index < 0 || index >= static_cast<qsizetype>(tracks_.size()))
        return;
    // Copied, since the list may be replaced while the request runs.
    QString id = tracks_[static_cast<size_t>(index)].id;
    detach(this, [this, client = apiClient_, id, index, generation](Bound bound) -> QCoro::Task<void> {
        SpeechAnswer answer;
        auto asking = askForSpeech(client, id, false, std::nullopt, answer);
        co_await bound(std::move(asking));
        // A reply to an earlier selection is dropped before it touches the list or the player.
        if (!answer.reply || selectGeneration_ != generation)
            co_return;
        const auto address = playableAudioAddress(answer.reply->url);
        if (answer.reply->status == QLatin1String("ready") && address) {
            setTrackSpeech(index, QStringLiteral("ready"), address);
            startPlayback(*address);
        } else if (answer.reply->status == QLatin1String("pending")) {
            // The stored status was ahead of the server's: it is set back to pending and the wait
            // goes on by polling.
            setTrackSpeech(index, QStringLiteral("pending"), std::nullopt);
            pollUntilReady(index, generation);
        }
    }, playerTag);
}

void ThreadsPlayerState::triggerTTSAndPoll(qsizetype index, qint64 generation)
{
    if (!apiClient_) {
        logTTS(QStringLiteral("triggerTTSAndPoll: apiClient is nil!"));
        return;
    }
    if (index < 0 || index >= static_cast<qsizetype>(tracks_.size()))
        return;
    const ThreadTrack& track = tracks_[static_cast<size_t>(index)];
    setTtsLoadingTrackId(track.id);
    logTTS(QStringLiteral("POST triggerTTS id=%1 summary=%2...").arg(track.id, leadingCharacters(track.summary, 50)));
    // An empty summary is sent as none and not as an empty text.
    std::optional<QString> summary;
    if (!track.summary.isEmpty())
        summary = track.summary;
    detach(this, [this, client = apiClient_, id = track.id, summary, index, generation](Bound bound) -> QCoro::Task<void> {
        SpeechAnswer answer;
        auto asking = askForSpeech(client, id, true, summary, answer);
        co_await bound(std::move(asking));
        if (!answer.reply) {
            logTTS(QStringLiteral("POST failed: ") + answer.error);
            setTtsLoadingTrackId(std::nullopt);
            co_return;
        }
        logTTS(QStringLiteral("POST response: status=%1 hasURL=%2")
                   .arg(answer.reply->status, ttsFlagText(answer.reply->url.has_value())));
        if (selectGeneration_ != generation) {
            setTtsLoadingTrackId(std::nullopt);
            co_return;
        }
        // Status and address are judged together: "ready" alone does not start playback.
        const auto address = playableAudioAddress(answer.reply->url);
        if (answer.reply->status == QLatin1String("ready") && address) {
            setTrackSpeech(index, QStringLiteral("ready"), address);
            setTtsLoadingTrackId(std::nullopt);
            startPlayback(*address);
            co_return;
        }
        // Every other reply counts as pending, a failed one included; what became of the recording
        // is left for the poll to find.
        setTrackSpeech(index, QStringLiteral("pending"), std::nullopt);
        pollUntilReady(index, generation);
    }, playerTag);
}

void ThreadsPlayerState::pollUntilReady(qsizetype index, qint64 generation)
{
    if (!apiClient_ || index < 0 || index >= static_cast<qsizetype>(tracks_.size()))
        return;
    QString id = tracks_[static_cast<size_t>(index)].id;
    setTtsLoadingTrackId(id);
    // One poll at a time: the earlier one is told to stop through the flag it shares.
    if (pollingTask_)
        *pollingTask_ = true;
    // Shared, so that tearDownPlayer can drop its hold on the flag while the coroutine still reads
    // it.
    auto cancelled = std::make_shared<bool>(false);
    pollingTask_ = cancelled;
    // The schedule is copied in, so a poll keeps the interval and limit it began with.
    detach(this,
        [this, client = apiClient_, id, index, generation, cancelled, schedule = pollSchedule_](
            Bound bound) -> QCoro::Task<void> {
            for (int pass = 1; pass <= schedule.maxPolls; ++pass) {
                // The wait comes before the request, also on the first pass. With an interval of 2
                // seconds and 3 polls, the requests would go out after about 2, 4 and 6 seconds
                // plus the time the replies take.
                auto sleeping = sleepBetweenPolls(schedule.interval);
                co_await bound(std::move(sleeping));
                if (*cancelled)
                    co_return;
                SpeechAnswer answer;
                auto asking = askForSpeech(client, id, false, std::nullopt, answer);
                co_await bound(std::move(asking));
                // A request under way when the poll was cancelled counts as a failed one.
                if (!answer.reply || *cancelled) {
                    setTtsLoadingTrackId(std::nullopt);
                    co_return;
                }
                const auto address = playableAudioAddress(answer.reply->url);
                // A ready reply without a playable address matches neither this test nor the one
                // for failure, so the loop asks again.
                if (answer.reply->status == QLatin1String("ready") && address) {
                    if (selectGeneration_ == generation) {
                        setTrackSpeech(index, QStringLiteral("ready"), address);
                        setTtsLoadingTrackId(std::nullopt);
                        // This tears down first and so raises this poll's own flag; nothing that
                        // depends on the flag may follow.
                        startPlayback(*address);
                    }
                    co_return;
                }
                if (answer.reply->status == QLatin1String("failed")) {
                    // A failure is recorded only while its track is still the selection.
                    if (selectGeneration_ == generation) {
                        setTrackSpeech(index, QStringLiteral("failed"), std::nullopt);
                        setTtsLoadingTrackId(std::nullopt);
                    }
                    co_return;
                }
            }
            // The polls are used up. The track keeps its pending status, so selecting it again
            // starts a new round.
            setTtsLoadingTrackId(std::nullopt);
        },
        playerTag);
}

void ThreadsPlayerState::startPlayback(const QUrl& url)
{
    // Pauses the item before, cancels any poll and makes older events stale before the state is
    // set up for the new item.
    tearDownPlayer();
    itemIsReady_ = false;
    setIsBuffering(true);
    if (!isPlayableAudioAddress(url)) {
        itemFailed();
        return;
    }
    // The player reads the recording itself and plays while the rest arrives.
    if (!makePlayer_)
        makePlayer_ = MediaPlayerLibrary::installed().factory();
    // Cleared before the player is made, because the observer may store a length from the moment
    // the player exists.
    duration_ = 0;
    // The number is raised after the one in tearDownPlayer, and the observer keeps this latest
    // value: if teardown went from 4 to 5, the new item is 6 and events marked 4 no longer match.
    player_ = makePlayer_(url, itemObserver(++itemGeneration_));
}

// Events of an item that was torn down meanwhile are dropped.
MediaPlayer::Observer ThreadsPlayerState::itemObserver(qint64 item)
{
    // Compared at the time of the event, not when the observer is made.
    const auto current = [this, item] { return item == itemGeneration_; };
    MediaPlayer::Observer observer;
    observer.itemStatusChanged = [this, current](MediaPlayer::ItemStatus status, double duration) {
        if (!current())
            return;
        if (status == MediaPlayer::ItemStatus::readyToPlay)
            itemReady(duration);
        else if (status == MediaPlayer::ItemStatus::failed)
            itemFailed();
    };
    // A streamed item may learn its length after it became ready.
    observer.durationChanged = [this, current](double duration) {
        // Before the item is ready a length is only remembered; itemReady then writes it to the
        // track. Afterwards it goes to the track at once.
        if (current() && itemIsReady_)
            noteDuration(duration);
        else if (current() && std::isfinite(duration))
            duration_ = duration;
    };
    observer.periodicTime = [this, current](double time) {
        if (current())
            updateProgress(time);
    };
    // Hop out of the player's own event: the next track tears this player down.
    observer.playedToEnd = [this, item] {
        // The number is checked inside the timer, since another item may have started between the
        // event and the hop.
        QTimer::singleShot(0, this, [this, item] {
            if (item == itemGeneration_)
                advanceToNextTrack();
        });
    };
    observer.failedToPlayToEnd = [this, current] {
        if (current())
            itemFailed();
    };
    return observer;
}

void ThreadsPlayerState::itemReady(double duration)
{
    // A repeated ready event is ignored; it would start playback again, even after the user had
    // paused.
    if (itemIsReady_ || !player_)
        return;
    itemIsReady_ = true;
    setIsBuffering(false);
    // A length told before the item was ready stands until the item tells one.
    const double known = duration_;
    // Reset because noteDuration ignores a length equal to the stored one. If 95.4 was told early
    // and the ready event brings 0, the 95.4 is noted afresh and the track gets 95 seconds and
    // "1:35".
    duration_ = 0;
    noteDuration(std::isfinite(duration) && duration > 0 ? duration : known);
    player_->setDefaultRate(playback_speed::rate(playbackSpeed_));
    player_->play();
    setIsPlaying(true);
    prefetchNextAudioURL();
}

void ThreadsPlayerState::noteDuration(double duration)
{
    // Unknown lengths, which may come as zero or not finite, never replace a good one, and a
    // repeated length does not copy and filter the list again.
    if (!std::isfinite(duration) || duration <= 0 || duration == duration_)
        return;
    // Stored even when no track is current, since seeking and progress divide and multiply by it.
    duration_ = duration;
    const auto index = currentIndex();
    if (!index)
        return;
    const auto seconds = static_cast<qint64>(duration_);
    writeTrack(*index, [seconds](ThreadTrack& track) {
        track.durationSeconds = seconds;
        track.duration = playbackTimeText(seconds);
    });
}

void ThreadsPlayerState::itemFailed()
{
    // Only the two flags change: the track stays selected and the next one is not started.
    setIsBuffering(false);
    setIsPlaying(false);
}

void ThreadsPlayerState::updateProgress(double time)
{
    // Without a length there is no fraction to show. The clamp keeps a time slightly past the told
    // length at 1.
    if (duration_ > 0 && std::isfinite(time))
        setProgress(std::clamp(time / duration_, 0.0, 1.0));
}

void ThreadsPlayerState::tearDownPlayer()
{
    // A poll would otherwise go on and start its recording over whatever plays next.
    if (pollingTask_) {
        *pollingTask_ = true;
        pollingTask_.reset();
    }
    // Raised before the pause, so that events the pause itself causes are already stale, and
    // raised without a player too.
    ++itemGeneration_;
    if (!player_)
        return;
    player_->pause();
    // Later, not now: this may run inside one of the player's own events.
    QTimer::singleShot(0, this, [doomed = std::shared_ptr<MediaPlayer>(std::move(player_))] { });
}

void ThreadsPlayerState::prefetchNextAudioURL()
{
    const auto index = currentIndex();
    if (!index || *index + 1 >= static_cast<qsizetype>(tracks_.size()))
        return;
    const qsizetype next = *index + 1;
    const ThreadTrack& track = tracks_[static_cast<size_t>(next)];
    // Only an address still missing for a finished recording is fetched; a recording not made yet
    // is left until its track is resolved.
    if (track.ttsStatus != QLatin1String("ready") || track.ttsURL || !apiClient_)
        return;
    // When the address arrives in time, resolveAndPlay finds it on the track and starts without a
    // request. A failure here is silent, as the address is then fetched at that point.
    detach(this, [this, client = apiClient_, id = track.id, next](Bound bound) -> QCoro::Task<void> {
        SpeechAnswer answer;
        auto asking = askForSpeech(client, id, false, std::nullopt, answer);
        co_await bound(std::move(asking));
        if (!answer.reply || answer.reply->status != QLatin1String("ready"))
            co_return;
        if (const auto address = playableAudioAddress(answer.reply->url))
            writeTrack(next, [&address](ThreadTrack& track) { track.ttsURL = address; });
    }, playerTag);
}

} // namespace keldra
