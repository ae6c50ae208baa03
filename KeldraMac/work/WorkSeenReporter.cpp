#include "work/WorkSeenReporter.h"

namespace keldra {

QCoro::Task<void> WorkSeenReporter::report(QString assetId)
{
    return reportTo(state_, std::move(assetId));
}

QCoro::Task<void> WorkSeenReporter::flushPending()
{
    const std::shared_ptr<State> state = state_;
    const QSet<QString> waiting = state->pending;
    for (const QString& assetId : waiting) {
        QCoro::Task<void> posting = reportTo(state, assetId);
        co_await std::move(posting);
    }
}

QCoro::Task<void> WorkSeenReporter::reportTo(std::shared_ptr<State> state, QString assetId)
{
    if (state->inFlight.contains(assetId))
        co_return;
    state->pending.insert(assetId);
    if (!state->post)
        co_return;
    state->pending.remove(assetId);
    state->inFlight.insert(assetId);
    try {
        QCoro::Task<void> posting = state->post(assetId);
        co_await std::move(posting);
        state->inFlight.remove(assetId);
    } catch (...) {
        state->inFlight.remove(assetId);
        state->pending.insert(assetId);
    }
}

} // namespace keldra
