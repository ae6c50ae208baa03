/*
 * Staged text waits in a single slot, moves into a queue of started saves, and is worked off from
 * the front by one coroutine chain. stage fills the slot and restarts the typing timer; the
 * timer's due signal or a direct call leads to flush, which turns the slot into a numbered save
 * and starts the chain unless it is running. The newest text of each document is remembered beside
 * the queue and decides whether a failed save is worth repeating. Text that is still the newest
 * when its retries run out goes back into the slot.
 */
#include "documents/MacWriterAutosaveController.h"

#include "core/Detached.h"
#include "core/ShapePause.h"

#include <algorithm>

namespace keldra {

using namespace std::chrono_literals;

const QString MacWriterAutosaveController::failureMessage =
    QStringLiteral("Couldn't save your changes. They are kept here and sent again.");

// Without a sleep passed in, waits run on pauseOnTimer; the typing timer and the retry pauses
// share the same one. typing_ is built from sleep_, so sleep_ has to stay declared before it.
MacWriterAutosaveController::MacWriterAutosaveController(Sleep sleep, QObject* parent)
    : QObject(parent)
    , sleep_(sleep ? std::move(sleep) : Sleep(pauseOnTimer))
    , typing_(sleep_)
    , retryDelays_{5s, 15s, 30s, 60s}
{
    // The account's draft journal keeps every keystroke, so typing on without a pause need not be
    // saved before it stops.
    typing_.waitForPauseOnly();
    connect(&typing_, &TypingSaveTimer::isWaitingChanged, this, &MacWriterAutosaveController::isDebouncingChanged);
    connect(&typing_, &TypingSaveTimer::due, this, &MacWriterAutosaveController::flush);
}

MacWriterAutosaveController::~MacWriterAutosaveController()
{
    // Wakes the waits now rather than letting them run out against a controller that is gone.
    for (const auto& save : committed_)
        save->stop.request_stop();
}

void MacWriterAutosaveController::setRetryDelays(std::vector<std::chrono::milliseconds> delays)
{
    if (delays == retryDelays_)
        return;
    retryDelays_ = std::move(delays);
    emit retryDelaysChanged();
}

void MacWriterAutosaveController::configure(SaveOperation save)
{
    saveOperation_ = std::move(save);
    emit saveOperationChanged();
    // While a typing pause is running, its end flushes with the new save, so only text whose pause
    // is already over has to be sent from here.
    if (pendingSave_ && !typing_.isWaiting())
        flush();
}

void MacWriterAutosaveController::stage(QString assetId, QString content,
                                        std::chrono::milliseconds debounceDuration)
{
    // One document waits at a time: another document's unsaved text goes out before it is replaced.
    if (pendingSave_ && pendingSave_->assetId != assetId)
        saveNow();
    setPendingSave(PendingSave{assetId, content});
    // Entries stay after their text is saved or cancelled; isNewest compares against them for as
    // long as a save is being retried.
    if (auto found = latestStaged_.find(assetId); found == latestStaged_.end() || found->second != content) {
        latestStaged_[assetId] = content;
        emit latestStagedChanged();
    }
    typing_.edited(debounceDuration);
}

void MacWriterAutosaveController::flush()
{
    if (!pendingSave_ || !saveOperation_)
        return;
    // Copied before the slot is emptied, since the next line destroys the value held there.
    const PendingSave pending = *pendingSave_;
    setPendingSave(std::nullopt);
    typing_.stop();
    committed_.push_back(
        std::make_shared<Save>(Save{++nextSaveId_, pending.assetId, pending.content, saveOperation_, {}}));
    setQueuedSaveCount(queuedSaveCount_ + 1);
    // The running chain finds the new entry when it next looks at the queue; a second chain would
    // let two saves overlap.
    if (saving_)
        return;
    saving_ = true;
    detach(this, [this](Bound) { return runSaves(); }, QStringLiteral("Autosave"));
}

void MacWriterAutosaveController::cancelDebounce()
{
    typing_.stop();
}

void MacWriterAutosaveController::saveNow()
{
    cancelDebounce();
    flush();
}

void MacWriterAutosaveController::cancelAll()
{
    cancelDebounce();
    setPendingSave(std::nullopt);
    // The chain also holds the running save, which therefore outlives the clearing below. The stop
    // request is what ends its retries, because latestStaged_ may still name its text as the
    // newest.
    for (const auto& save : committed_)
        save->stop.request_stop();
    committed_.clear();
    setQueuedSaveCount(0);
}

// One chain per controller: each save makes its first attempt only after the one before it, with
// all its retries, has ended.
QCoro::Task<void> MacWriterAutosaveController::runSaves()
{
    const Bound bound(this);
    while (!committed_.empty()) {
        const std::shared_ptr<Save> save = committed_.front();
        auto saving = bound(saveWithRetries(save));
        co_await saving;
        finishSave(save->id);
    }
    saving_ = false;
}

QCoro::Task<void> MacWriterAutosaveController::saveWithRetries(std::shared_ptr<Save> save)
{
    if (save->stop.stop_requested())
        co_return;
    const Bound bound(this);
    // A copy, so that setRetryDelays cannot change the list under a save that is waiting. With 5,
    // 15, 30 and 60 seconds there are five attempts: when the one after the last pause fails,
    // attempt is 4, the size of the list, and the loop ends.
    const std::vector<std::chrono::milliseconds> delays = retryDelays_;
    const Sleep sleep = sleep_;
    auto firstAttempt = bound(save->operation(save->assetId, save->content));
    bool stored = co_await firstAttempt;
    for (std::size_t attempt = 0;; ++attempt) {
        if (stored) {
            saved();
            co_return;
        }
        setProblem(failureMessage);
        if (attempt == delays.size())
            break;
        auto pause = bound(sleep(delays[attempt], save->stop.get_token()));
        co_await pause;
        // Newer content of the document has its own save, which supersedes this one.
        if (save->stop.stop_requested() || !isNewest(save->assetId, save->content))
            co_return;
        auto retry = bound(save->operation(save->assetId, save->content));
        stored = co_await retry;
    }
    // Given up for now: the text waits again, so that the next flush, hiding or closing sends it.
    if (!save->stop.stop_requested())
        keepPending(save->assetId, save->content);
}

void MacWriterAutosaveController::saved()
{
    // While given-up text sits in the slot, the success of another save leaves the message up.
    // Once the slot is empty or holds other text, the next success clears it.
    if (!givenUp_ || pendingSave_ != givenUp_)
        setProblem(std::nullopt);
}

bool MacWriterAutosaveController::isNewest(const QString& assetId, const QString& content) const
{
    const auto found = latestStaged_.find(assetId);
    return found != latestStaged_.end() && found->second == content;
}

void MacWriterAutosaveController::keepPending(QString assetId, QString content)
{
    // Text already waiting for the same document wins over the failed one.
    if (!isNewest(assetId, content) || (pendingSave_ && pendingSave_->assetId == assetId))
        return;
    // Another document's text must leave the slot before it is overwritten. The chain that led
    // here is still running, so flush only adds to the queue.
    if (pendingSave_)
        saveNow();
    givenUp_ = PendingSave{assetId, content};
    setPendingSave(givenUp_);
}

void MacWriterAutosaveController::finishSave(int id)
{
    // Searched by id and not simply taken from the front: cancelAll may have emptied the queue
    // during the save, and a later flush may have put a different save there.
    const auto found = std::find_if(committed_.begin(), committed_.end(),
                                    [id](const std::shared_ptr<Save>& save) { return save->id == id; });
    if (found == committed_.end())
        return;
    committed_.erase(found);
    setQueuedSaveCount(std::max(0, queuedSaveCount_ - 1));
}

void MacWriterAutosaveController::setPendingSave(std::optional<PendingSave> pending)
{
    pendingSave_ = std::move(pending);
    emit pendingSaveChanged();
}

void MacWriterAutosaveController::setQueuedSaveCount(int count)
{
    if (count == queuedSaveCount_)
        return;
    queuedSaveCount_ = count;
    emit queuedSaveCountChanged();
}

void MacWriterAutosaveController::setProblem(std::optional<QString> problem)
{
    if (problem == problem_)
        return;
    problem_ = std::move(problem);
    emit problemChanged();
}

} // namespace keldra
