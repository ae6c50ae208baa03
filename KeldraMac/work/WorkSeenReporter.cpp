/*
 * Posts each mark through the current post function and keeps it as pending when there is none or
 * it throws. The coroutines hold the shared state themselves, so they don't need the reporter once
 * started.
 */
#include "work/WorkSeenReporter.h"

#include <algorithm>

namespace keldra {

QCoro::Task<void> WorkSeenReporter::report(QString assetId)
{
    return reportTo(state_, std::move(assetId));
}

QCoro::Task<void> WorkSeenReporter::flushPending()
{
    const std::shared_ptr<State> state = state_;
    // A copy, because the posts change the pending set during the loop.
    QStringList waiting = state->pending.values();
    std::sort(waiting.begin(), waiting.end());
    for (const QString& assetId : waiting) {
        QCoro::Task<void> posting = reportTo(state, assetId);
        co_await std::move(posting);
    }
}

QCoro::Task<void> WorkSeenReporter::reportTo(std::shared_ptr<State> state, QString assetId)
{
    // A mark already on its way is not posted twice.
    if (state->inFlight.contains(assetId))
        co_return;
    if (!state->post) {
        state->pending.insert(assetId);
        co_return;
    }
    state->inFlight.insert(assetId);
    try {
        QCoro::Task<void> posting = state->post(assetId);
        co_await std::move(posting);
        state->pending.remove(assetId);
    } catch (...) {
        state->pending.insert(assetId);
    }
    state->inFlight.remove(assetId);
}

} // namespace keldra
