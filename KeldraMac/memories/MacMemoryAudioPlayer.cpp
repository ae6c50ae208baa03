/*
 * Finds a memory's audio, plays it and publishes availability, play state, time, duration and the
 * active transcript segment. load() looks for a local recording, then asks the API for an address;
 * configurePlayer() makes a player whose callbacks drive the published state. play() renews an
 * address near its expiry, and a failure leads to a limited number of reloads at the same
 * position. Two counters guard the asynchronous steps: loadTask_ drops answers to superseded
 * loads, and playerGeneration_ drops events of replaced players.
 */
#include "memories/MacMemoryAudioPlayer.h"

#include "api/APIClient.h"
#include "api/catalog/MemoryEndpoints.h"
#include "api/models/MemoryAudioResponse.h"
#include "api/models/TranscriptSegmentDTO.h"
#include "audio/LocalRecordingStore.h"
#include "core/AssignChanged.h"
#include "core/Clock.h"
#include "core/Detached.h"
#include "core/LoopbackHost.h"
#include "logging/RemoteLog.h"
#include "platform/MediaPlayerLibrary.h"

#include <QMap>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

using namespace std::chrono_literals;

const QString audioPlayerTag = QStringLiteral("MacMemoryAudioPlayer");
constexpr auto expiryMargin = 120s;
// Playback must still run this long after the last recovery before the attempts are forgotten.
constexpr auto healthyStretch = 10s;
constexpr int maxRecoveryAttempts = 2;
// Seconds for which a segment stays active past its boundary, so that short gaps in speech do not
// clear it.
constexpr double segmentGrace = 1.5;
// A position this close to the end, in seconds, counts as the end when play() is called.
constexpr double endSlack = 0.05;
constexpr double fastestRate = 16;

// NaN, infinite and negative times count as 0.
double audioTime(double seconds)
{
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
}

// A missing or unparsable expiry gives none, and expiresSoon() then treats the address as one that
// does not expire.
std::optional<Timestamp> audioExpiry(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    if (auto instant = timestamp::parseInternetDateTime(*text, true))
        return instant;
    return timestamp::parseInternetDateTime(*text, false);
}

// The backend's address is played only over https, or over http from this machine (the stand-in).
bool isPlayableAudioAddress(const QUrl& url)
{
    // File addresses are refused here too; a local recording does not pass this check, because
    // load() hands it straight to configurePlayer().
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    return isLoopbackHost(url.host());
}

struct AudioAnswer {
    std::optional<MemoryAudioResponse> reply;
};

// The answer belongs to the awaiting coroutine, which must outlive this one. It stays empty
// without a client or after an error, and the callers treat both as no audio.
QCoro::Task<void> askForMemoryAudio(std::shared_ptr<APIClient> client, QString memoryId, AudioAnswer& answer)
{
    if (!client)
        co_return;
    try {
        answer.reply = co_await MemoryEndpoints(*client).memoryAudio(std::move(memoryId));
    } catch (...) {
        // The player becomes unavailable; the error's text is not kept.
    }
}

QCoro::Task<void> findLocalRecording(MacMemoryAudioPlayer::LocalRecordingLookup lookup, QString memoryId,
    std::shared_ptr<AppDatabase> database, std::optional<QUrl>& found)
{
    try {
        const std::optional<QUrl> url = co_await lookup(std::move(memoryId), std::move(database));
        // An address that is not a local file counts as not found, so load() goes on to the API.
        if (url && url->isLocalFile())
            found = url;
    } catch (...) {
        // No local file: the backend's address is used.
    }
}

MacMemoryAudioPlayer::Services defaultAudioServices()
{
    return {&Clock::system(), MediaPlayerLibrary::installed().factory(),
        [](QString memoryId, std::shared_ptr<AppDatabase> database) -> QCoro::Task<std::optional<QUrl>> {
            // The store is a local of the coroutine, so it lives until the awaited lookup has
            // finished.
            const LocalRecordingStore store;
            co_return co_await store.localRecordingURL(std::move(memoryId), std::move(database));
        }};
}

} // namespace

MacMemoryAudioPlayer::MacMemoryAudioPlayer(QObject* parent)
    : MacMemoryAudioPlayer(defaultAudioServices(), parent)
{
}

MacMemoryAudioPlayer::MacMemoryAudioPlayer(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
{
}

MacMemoryAudioPlayer::~MacMemoryAudioPlayer()
{
    // Raised first, so that an event sent while the player is being destroyed no longer passes the
    // observer's check.
    ++playerGeneration_;
    player_.reset();
}

void MacMemoryAudioPlayer::load(QString memoryId, std::shared_ptr<APIClient> apiClient,
    std::shared_ptr<AppDatabase> database)
{
    // Loading the same memory again is a no-op while it loads or is ready. After it became
    // unavailable, the same call tries afresh.
    if (loadedMemoryId_ == memoryId && (availability_ == Availability::loading || availability_ == Availability::ready))
        return;
    reset();
    loadedMemoryId_ = memoryId;
    apiClient_ = apiClient;
    setAvailability(Availability::loading);
    // Taken after reset(), which has already outdated earlier tasks. The coroutine compares its
    // number after each wait, since another load, reload or reset may have happened meanwhile.
    const quint64 task = ++loadTask_;
    detach(this,
        [this, task, memoryId, apiClient, database, lookup = services_.localRecordingURL](
            Bound bound) -> QCoro::Task<void> {
            std::optional<QUrl> local;
            auto looking = findLocalRecording(lookup, memoryId, database, local);
            co_await bound(std::move(looking));
            if (task != loadTask_)
                co_return;
            // A local recording needs no API request and has no expiry.
            if (local) {
                if (loadedMemoryId_ == memoryId)
                    configurePlayer(*local, std::nullopt, {});
                co_return;
            }
            AudioAnswer answer;
            auto asking = askForMemoryAudio(apiClient, memoryId, answer);
            co_await bound(std::move(asking));
            if (task != loadTask_)
                co_return;
            if (answer.reply)
                playFromAddress(memoryId, *answer.reply, {});
            else
                markUnavailable(memoryId);
        },
        audioPlayerTag);
}

// Fetches a new address for the loaded memory, for play() near expiry and for handleFailure(). The
// old player and the shown position stay until the answer comes; the start value then carries the
// position, and whether to play, to the new player's readiness.
void MacMemoryAudioPlayer::reloadAudio(bool resume, double at)
{
    if (!loadedMemoryId_ || !apiClient_)
        return;
    const quint64 task = ++loadTask_;
    setAvailability(Availability::loading);
    detach(this,
        [this, task, memoryId = *loadedMemoryId_, client = apiClient_, start = PlayerStart{resume, at}](
            Bound bound) -> QCoro::Task<void> {
            AudioAnswer answer;
            auto asking = askForMemoryAudio(client, memoryId, answer);
            co_await bound(std::move(asking));
            if (task != loadTask_)
                co_return;
            if (!answer.reply)
                markUnavailable(memoryId);
            else if (loadedMemoryId_ == memoryId)
                playFromAddress(memoryId, *answer.reply, start);
        },
        audioPlayerTag);
}

// An address that does not parse, or that is not one we play, leaves the memory unavailable rather
// than loading for ever.
void MacMemoryAudioPlayer::playFromAddress(const QString& memoryId, const MemoryAudioResponse& reply, PlayerStart start)
{
    const QUrl url(reply.url, QUrl::StrictMode);
    if (!isPlayableAudioAddress(url)) {
        markUnavailable(memoryId);
        return;
    }
    configurePlayer(url, reply.expiresAt, start);
}

void MacMemoryAudioPlayer::markUnavailable(const QString& memoryId)
{
    if (loadedMemoryId_ == memoryId)
        setAvailability(Availability::unavailable);
}

void MacMemoryAudioPlayer::configurePlayer(const QUrl& url, const std::optional<QString>& expiresAt, PlayerStart start)
{
    tearDownPlayer();
    // The expiry must be stored before expiresSoon() reads it. An address with enough time left
    // clears the reload count; one that also expires soon leaves it at 1, so the next play() gives
    // up instead of reloading again.
    urlExpiry_ = audioExpiry(expiresAt);
    if (!expiresSoon())
        expiryReloads_ = 0;
    const quint64 generation = ++playerGeneration_;
    player_ = services_.makePlayer(url, observerFor(generation, start));
    // reset() keeps the chosen rate, so each new player has to be told of it.
    player_->setDefaultRate(static_cast<float>(playbackRate_));
}

// Every event checks that its player is still the current one and that this instance still exists.
MediaPlayer::Observer MacMemoryAudioPlayer::observerFor(quint64 generation, PlayerStart start)
{
    const QPointer<MacMemoryAudioPlayer> self(this);
    const auto current = [self, generation]() -> MacMemoryAudioPlayer* {
        return self && self->player_ && self->playerGeneration_ == generation ? self.data() : nullptr;
    };
    MediaPlayer::Observer observer;
    observer.itemStatusChanged = [current, start](MediaPlayer::ItemStatus status, double duration) {
        if (auto* player = current())
            player->itemStatusChanged(status, duration, start);
    };
    observer.durationChanged = [current](double duration) {
        // A zero, negative or non-finite duration is ignored, so that a length already known is
        // kept.
        if (auto* player = current(); player && std::isfinite(duration) && duration > 0)
            player->setDuration(duration);
    };
    observer.timeControlStatusChanged = [current](MediaPlayer::TimeControlStatus status) {
        if (auto* player = current())
            player->timeControlStatusChanged(status);
    };
    observer.periodicTime = [current](double time) {
        if (auto* player = current())
            player->timeTick(time);
    };
    observer.playedToEnd = [current] {
        if (auto* player = current())
            player->playedToEnd();
    };
    observer.failedToPlayToEnd = [current] {
        if (auto* player = current())
            player->handleFailure(QStringLiteral("failed to play to end"));
    };
    observer.playbackStalled = [current] {
        if (auto* player = current())
            player->reportPlaybackIssue(QStringLiteral("Playback stalled"));
    };
    return observer;
}

void MacMemoryAudioPlayer::tearDownPlayer()
{
    // The new generation drops the events that the pause below causes. The flag is set for the
    // next player: a paused status before it has played is then not reported as unexpected, and a
    // failure then does not start playback.
    ++playerGeneration_;
    pauseWasRequested_ = true;
    if (!player_)
        return;
    player_->pause();
    player_.reset();
}

void MacMemoryAudioPlayer::reset()
{
    // The task and player are outdated before the setters announce the idle state, so that a
    // handler of those signals does not meet the old player. Segments and playback rate are kept.
    ++loadTask_;
    tearDownPlayer();
    loadedMemoryId_.reset();
    apiClient_.reset();
    urlExpiry_.reset();
    recoveryAttempts_ = 0;
    expiryReloads_ = 0;
    setAvailability(Availability::idle);
    setIsPlaying(false);
    setCurrentTime(0);
    setDuration(0);
    setActiveSegmentIndex(std::nullopt);
}

// With an expiry of 12:00:00 and the margin of 120 s, this becomes true just after 11:58:00. An
// unknown expiry gives false.
bool MacMemoryAudioPlayer::expiresSoon() const
{
    return urlExpiry_ && services_.clock->now() > *urlExpiry_ - expiryMargin;
}

// Only asks the player to play; isPlaying_ follows when the player reports its status. Near expiry
// the request is not lost, as the reload resumes at the current position.
void MacMemoryAudioPlayer::play()
{
    if (!player_ || availability_ != Availability::ready)
        return;
    if (expiresSoon()) {
        // A fresh address that expires as soon is not reloaded again: it would reload for ever.
        if (expiryReloads_ >= 1) {
            setAvailability(Availability::unavailable);
            setIsPlaying(false);
            return;
        }
        ++expiryReloads_;
        reloadAudio(true, currentTime_);
        return;
    }
    // At the end, play starts over. With a duration of 60, a position of 59.96 goes back to 0,
    // while 59.9 plays on from there. An unknown duration of 0 skips this.
    if (duration_ > 0 && currentTime_ >= duration_ - endSlack)
        seek(0);
    player_->play();
}

void MacMemoryAudioPlayer::pause()
{
    // Set before the player is told, since its paused status may come back during the call and
    // would be reported as unexpected.
    pauseWasRequested_ = true;
    if (player_)
        player_->pause();
}

// Toggles: asking for the active segment while it plays pauses it. The index is the position in
// the list given to setSegments(), not in the sorted timings_, hence the search. A segment without
// a start has no timing and is ignored.
void MacMemoryAudioPlayer::play(int segmentIndex)
{
    if (availability_ != Availability::ready)
        return;
    if (activeSegmentIndex_ == segmentIndex && isPlaying_) {
        pause();
        return;
    }
    const auto timing = std::find_if(timings_.begin(), timings_.end(),
        [segmentIndex](const Timing& each) { return each.index == segmentIndex; });
    if (timing == timings_.end())
        return;
    // The seek comes first because play() may reload an expiring address, and it then passes on
    // the position set here.
    seek(timing->start);
    play();
}

// Publishes the new time and segment at once, without waiting for the player's next tick, and does
// so even without a player. With a duration of 90, 120 becomes 90 and -3 becomes 0; while the
// duration is 0, there is no upper limit.
void MacMemoryAudioPlayer::seek(double seconds)
{
    double target = audioTime(seconds);
    if (duration_ > 0)
        target = std::min(target, duration_);
    setCurrentTime(target);
    updateActiveSegment();
    if (player_)
        player_->seek(target);
}

void MacMemoryAudioPlayer::setPlaybackRate(double rate)
{
    // Zero, negative and non-finite rates leave the current one in place; 20 is lowered to 16.
    if (!std::isfinite(rate) || rate <= 0)
        return;
    rate = std::min(rate, fastestRate);
    assignChanged(*this, playbackRate_, rate, &MacMemoryAudioPlayer::playbackRateChanged);
    if (!player_)
        return;
    // The default rate serves the next play(); a player already playing needs its current rate
    // changed as well.
    player_->setDefaultRate(static_cast<float>(rate));
    if (isPlaying_)
        player_->setRate(static_cast<float>(rate));
}

// Rebuilds the timings that updateActiveSegment() searches, sorted by start. Segments without a
// start are dropped, but the others keep their original index. Starts of none, 8 and 3 give index
// 2 from 3 with next start 8, then index 1 from 8 with no next start.
void MacMemoryAudioPlayer::setSegments(const std::vector<TranscriptSegmentDTO>& segments)
{
    std::vector<Timing> kept;
    for (size_t position = 0; position < segments.size(); ++position) {
        const TranscriptSegmentDTO& segment = segments[position];
        if (!segment.startSeconds)
            continue;
        std::optional<double> end;
        if (segment.endSeconds)
            end = audioTime(*segment.endSeconds);
        kept.push_back({static_cast<int>(position), audioTime(*segment.startSeconds), end, std::nullopt});
    }
    // The binary search needs this order; the stable sort keeps segments with equal starts in
    // transcript order.
    std::stable_sort(kept.begin(), kept.end(), [](const Timing& a, const Timing& b) { return a.start < b.start; });
    for (size_t i = 0; i + 1 < kept.size(); ++i)
        kept[i].nextStart = kept[i + 1].start;
    timings_ = std::move(kept);
    updateActiveSegment();
}

void MacMemoryAudioPlayer::updateActiveSegment()
{
    const Timing* found = nullptr;
    qsizetype low = 0;
    qsizetype high = static_cast<qsizetype>(timings_.size()) - 1;
    // Finds the last timing that starts at or before the current time; among equal starts, the
    // last one wins.
    while (low <= high) {
        const qsizetype middle = (low + high) / 2;
        if (timings_[static_cast<size_t>(middle)].start <= currentTime_) {
            found = &timings_[static_cast<size_t>(middle)];
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    std::optional<int> active;
    if (found) {
        // The segment's own end comes first, then the next start, then the duration. For a segment
        // from 3 to 5 with the next at 8, time 6.4 is still active, but 6.5 is not, and no segment
        // is active until 8.
        const double boundary = found->end.value_or(found->nextStart.value_or(duration_));
        if (currentTime_ < boundary + segmentGrace)
            active = found->index;
    }
    setActiveSegmentIndex(active);
}

void MacMemoryAudioPlayer::itemStatusChanged(MediaPlayer::ItemStatus status, double duration, PlayerStart start)
{
    if (status == MediaPlayer::ItemStatus::failed) {
        handleFailure(QStringLiteral("item failed"));
        return;
    }
    if (status != MediaPlayer::ItemStatus::readyToPlay)
        return;
    // The duration goes in before the seek, which limits its target by it.
    if (std::isfinite(duration) && duration > 0)
        setDuration(duration);
    // Must precede the play() below, which does nothing unless the audio is ready.
    setAvailability(Availability::ready);
    if (start.at > 0)
        seek(start.at);
    if (start.autoplay)
        play();
}

void MacMemoryAudioPlayer::timeControlStatusChanged(MediaPlayer::TimeControlStatus status)
{
    const bool paused = status == MediaPlayer::TimeControlStatus::paused;
    // Waiting for data counts as playing, so a stall does not flip the published state.
    setIsPlaying(!paused);
    if (!paused) {
        pauseWasRequested_ = false;
        return;
    }
    // A pause nobody asked for is reported once; the flag then stays set until playback runs
    // again.
    if (!pauseWasRequested_) {
        pauseWasRequested_ = true;
        reportPlaybackIssue(QStringLiteral("Playback paused unexpectedly"));
    }
}

void MacMemoryAudioPlayer::timeTick(double time)
{
    if (!std::isfinite(time))
        return;
    setCurrentTime(audioTime(time));
    updateActiveSegment();
    // Limits recoveries only when they come close together. After recoveries at 0 s and 5 s, a
    // tick while playing later than 15 s clears the count, and two new attempts are available.
    if (recoveryAttempts_ >= 1 && isPlaying_ && services_.clock->now() - lastRecoveryDate_ > healthyStretch)
        recoveryAttempts_ = 0;
}

void MacMemoryAudioPlayer::playedToEnd()
{
    // The paused status that follows the end is expected and must not be reported as an issue.
    pauseWasRequested_ = true;
    setIsPlaying(false);
}

void MacMemoryAudioPlayer::handleFailure(const QString& reason)
{
    // Playback resumes after the reload only if it was running or had not been paused on request.
    const bool resume = isPlaying_ || !pauseWasRequested_;
    // Reported before the count goes up, so the first failure is logged with 0 recovery attempts.
    reportPlaybackIssue(QStringLiteral("Playback failed: ") + reason);
    // Two failures lead to a reload; a third without a healthy stretch between makes the memory
    // unavailable.
    if (recoveryAttempts_ < maxRecoveryAttempts && loadedMemoryId_) {
        ++recoveryAttempts_;
        lastRecoveryDate_ = services_.clock->now();
        reloadAudio(resume, currentTime_);
        return;
    }
    setAvailability(Availability::unavailable);
    setIsPlaying(false);
}

// The context names the memory and the position, never the address.
void MacMemoryAudioPlayer::reportPlaybackIssue(const QString& message)
{
    QMap<QString, QString> context{
        {QStringLiteral("memoryId"), loadedMemoryId_.value_or(QString())},
        {QStringLiteral("time"), QString::asprintf("%.1f", currentTime_)},
        {QStringLiteral("duration"), QString::asprintf("%.1f", duration_)},
        {QStringLiteral("recoveryAttempts"), QString::number(recoveryAttempts_)},
    };
    // Without a player or an error the two error fields are left out; without a current log
    // nothing is sent.
    if (const auto error = player_ ? player_->itemError() : std::nullopt) {
        context.insert(QStringLiteral("errorDomain"), error->domain);
        context.insert(QStringLiteral("errorCode"), QString::number(error->code));
    }
    if (const std::shared_ptr<RemoteLog> log = RemoteLog::current())
        log->logFields(RemoteLog::Level::warning, message, QStringLiteral("Playback"), context);
}

// This and the four setters below are where the published values are written, each paired with its
// own change signal; assigning the field directly would bypass that signal.
void MacMemoryAudioPlayer::setAvailability(Availability availability)
{
    assignChanged(*this, availability_, availability, &MacMemoryAudioPlayer::availabilityChanged);
}

void MacMemoryAudioPlayer::setIsPlaying(bool isPlaying)
{
    assignChanged(*this, isPlaying_, isPlaying, &MacMemoryAudioPlayer::isPlayingChanged);
}

// Does not limit the value itself: callers pass 0 or a time that audioTime() has cleared of
// negative and non-finite values.
void MacMemoryAudioPlayer::setCurrentTime(double seconds)
{
    assignChanged(*this, currentTime_, seconds, &MacMemoryAudioPlayer::currentTimeChanged);
}

// Zero stands for an unknown length, for which seek() sets no upper limit.
void MacMemoryAudioPlayer::setDuration(double seconds)
{
    assignChanged(*this, duration_, seconds, &MacMemoryAudioPlayer::durationChanged);
}

// No value means that no segment is active, as before the first start or in a long gap.
void MacMemoryAudioPlayer::setActiveSegmentIndex(std::optional<int> index)
{
    assignChanged(*this, activeSegmentIndex_, index, &MacMemoryAudioPlayer::activeSegmentIndexChanged);
}

} // namespace keldra
