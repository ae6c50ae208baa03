/*
 * Runs a screen that shows one day's digest at a time and plays it. Loading sets the digest, the
 * day shown, the current day and the seen Threads together, and stepping works out a neighbouring
 * day and loads again. Playing uses the digest's own tracks if it has some, and otherwise asks for
 * each Thread's briefing in turn and queues those that are ready. Since the day can change during
 * that wait, the digest is compared again before the queue starts.
 */
#include "home/DailyDigestDetailModel.h"

#include "api/catalog/ThreadEndpoints.h"
#include "core/AudioAddress.h"
#include "core/Detached.h"
#include "home/DigestDate.h"
#include "home/DigestMemory.h"

#include <exception>

namespace keldra {

namespace {

const QString nothingToPlay = QStringLiteral("None of these Threads has a briefing to play yet.");

QCoro::Task<void> askSpeech(const DailyDigestDetailModel::Services& services, QString id,
                            std::optional<TTSStatusResponse>& reply)
{
    try {
        // A failure leaves reply empty, which is how the caller knows to skip the Thread. Both
        // references must outlive this coroutine.
        reply = co_await services.threadSpeech(std::move(id));
    } catch (...) {
        // A Thread whose briefing cannot be asked is skipped without a trace.
    }
}

// A digest stays the same one across reloads of its day.
bool sameDigest(const std::optional<APIDailyDigest>& shown, const APIDailyDigest& played)
{
    return shown && shown->id == played.id && shown->localDate == played.localDate;
}

QCoro::Task<TTSStatusResponse> speechOf(const APIClient* client, QString id)
{
    const ThreadEndpoints endpoints(*client);
    co_return co_await endpoints.threadSpeech(std::move(id));
}

} // namespace

DailyDigestDetailModel::Services DailyDigestDetailModel::backendServices(const APIClient& client)
{
    return {DailyDigestCardModel::backendLoad(client),
            [client = &client](QString id) { return speechOf(client, std::move(id)); }};
}

DailyDigestDetailModel::DailyDigestDetailModel(std::optional<QString> date, bool listen, std::optional<Services> services,
                                               DailyDigestPlayer& player, Defaults& defaults, OpenThread onOpenThread,
                                               QObject* parent)
    : QObject(parent)
    , date_(std::move(date))
    , listen_(listen)
    , services_(std::move(services))
    , player_(player)
    , defaults_(defaults)
    , onOpenThread_(std::move(onOpenThread))
{
}

QCoro::Task<void> DailyDigestDetailModel::load(std::optional<QString> day)
{
    if (!services_) {
        state_ = LoadState::unavailable;
        emit changed();
        co_return;
    }
    // Audio of the day being left stops before the new one is fetched. The old digest and shown
    // date stay until an answer comes, so after a failed load stepping still counts from the last
    // day that answered.
    player_.stop();
    state_ = LoadState::loading;
    emit changed();
    const Bound bound(this);
    std::optional<APIDailyDigestResult> result;
    std::exception_ptr failure;
    co_await bound(keepingFailure(services_->load(day), result, failure));
    if (!result) {
        state_ = LoadState::unavailable;
        emit changed();
        co_return;
    }
    std::optional<APIDailyDigest> digest = std::move(result->digest);
    // Only an answer to a request without a day tells which day is current; loads of a named day
    // leave todayDate_ alone.
    if (!day)
        todayDate_ = digest ? std::optional(digest->localDate) : std::nullopt;
    digest_ = digest;
    // A named day without a digest still becomes the shown date, so the user can step on past it.
    // If the current day has none, no date is known and stepping is off.
    shownDate_ = digest ? std::optional(digest->localDate) : day;
    state_ = digest ? LoadState::loaded : LoadState::none;
    seen_ = digest ? DigestMemory::seenThreads(digest->localDate, defaults_) : std::set<QString>{};
    if (digest)
        DigestMemory::setOpened(digest->localDate, defaults_);
    emit changed();
    if (listen_ && !didAutoplay_ && digest) {
        // Set before play suspends, so another load finishing meanwhile does not start listening a
        // second time. A load without a digest does not use it up.
        didAutoplay_ = true;
        co_await bound(play(*digest));
    }
}

bool DailyDigestDetailModel::canStepEarlier() const
{
    return shownDate_.has_value();
}

bool DailyDigestDetailModel::canStepLater() const
{
    // While the current day is unknown, a shown date differs from the empty todayDate_, so
    // stepping later is allowed.
    return shownDate_ && shownDate_ != todayDate_;
}

void DailyDigestDetailModel::step(int days)
{
    if (!shownDate_)
        return;
    const QString next = DigestDate::shifted(*shownDate_, days);
    // From the day before the current one, +1 gives todayDate_, so the day is left out; the answer
    // then also renews todayDate_, which may have moved on.
    std::optional<QString> day = todayDate_ == next ? std::nullopt : std::optional(next);
    detach(this, [this, day = std::move(day)](Bound bound) -> QCoro::Task<void> { co_await bound(load(day)); },
           QStringLiteral("Home"));
}

void DailyDigestDetailModel::openThread(QString ref, QString id, QString name)
{
    if (digest_) {
        // Kept in two places: the stored memory, from which a later load of this day refills
        // seen_, and seen_ itself for the redraw now.
        DigestMemory::markThreadSeen(ref, digest_->localDate, defaults_);
        seen_.insert(ref);
        emit changed();
    }
    if (onOpenThread_)
        onOpenThread_(id, name);
}

void DailyDigestDetailModel::startQueue(std::vector<DailyDigestTrack> tracks)
{
    // The old queue is stopped before its tracks are replaced. Callers pass at least one track, as
    // playback begins at index 0.
    player_.stop();
    player_.setTracks(std::move(tracks));
    player_.setIndex(0);
    player_.playCurrent();
}

QCoro::Task<void> DailyDigestDetailModel::play(APIDailyDigest digest)
{
    playNote_.reset();
    emit changed();
    if (std::vector<DailyDigestTrack> tracks = digest.tracks(); !tracks.empty()) {
        startQueue(std::move(tracks));
        co_return;
    }
    // gatherBriefings dereferences services_, so it must not be reached without them.
    if (!services_)
        co_return;
    preparing_ = true;
    emit changed();
    const Bound bound(this);
    std::vector<DailyDigestTrack> gathered = co_await bound(gatherBriefings(digest.briefingThreads()));
    // Cleared before the day check, so that the early return does not leave the screen preparing.
    preparing_ = false;
    // The user stepped to another day meanwhile: its screen must not start this day's briefings.
    if (!sameDigest(digest_, digest)) {
        emit changed();
        co_return;
    }
    if (gathered.empty())
        playNote_ = nothingToPlay;
    else
        startQueue(std::move(gathered));
    emit changed();
}

void DailyDigestDetailModel::setListen(bool listen)
{
    listen_ = listen;
}

// Takes the Threads by value because the loop holds references into them across suspensions.
// Asking one at a time keeps the tracks in the Threads' order.
QCoro::Task<std::vector<DailyDigestTrack>> DailyDigestDetailModel::gatherBriefings(std::vector<BriefingThread> threads)
{
    const Bound bound(this);
    std::vector<DailyDigestTrack> tracks;
    for (const BriefingThread& thread : threads) {
        std::optional<TTSStatusResponse> reply;
        co_await bound(askSpeech(*services_, thread.id, reply));
        // Of three Threads, one ready, one not ready and one whose request failed, only the first
        // can give a track, and only if its address is playable.
        if (!reply || reply->status != QLatin1String("ready"))
            continue;
        if (const std::optional<QUrl> url = playableAudioAddress(reply->url))
            tracks.push_back({QStringLiteral("thread:") + thread.id, thread.name, thread.id, *url, std::nullopt});
    }
    co_return tracks;
}

QString DailyDigestDetailModel::listenLabel(const APIDailyDigest& digest) const
{
    return digest.tracks().empty() ? QStringLiteral("Listen to today's Threads") : QStringLiteral("Listen to this digest");
}

bool DailyDigestDetailModel::canListen(const APIDailyDigest& digest) const
{
    // Follows the same choice as play: own tracks need no services, briefings do. True is no
    // promise of sound, as play may still find no briefing ready.
    return !digest.tracks().empty() || (!digest.briefingThreads().empty() && services_);
}

std::optional<QString> DailyDigestDetailModel::listenNote(const APIDailyDigest& digest) const
{
    // Comes before playNote_, so while the digest's audio is pending this text is shown even after
    // play found nothing.
    if (digest.tracks().empty() && digest.audio.status == QLatin1String("pending"))
        return QStringLiteral("The digest's own audio is on its way.");
    return playNote_;
}

} // namespace keldra
