#pragma once

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace keldra {

// Posts seen marks to the server and keeps the ones not posted yet, in memory only. Main thread.
class WorkSeenReporter {
public:
    // Sends one mark; may throw.
    using Post = std::function<QCoro::Task<void>(QString assetId)>;

    void setPost(Post post) { state_->post = std::move(post); }
    const QSet<QString>& pending() const { return state_->pending; }
    const QSet<QString>& inFlight() const { return state_->inFlight; }

    // Queues the mark and posts it; a failed post keeps it pending for a later flush. Never throws.
    // A post still running when the reporter goes finishes on the sets it started with.
    QCoro::Task<void> report(QString assetId);
    // Posts every pending mark again, one after another in ascending order.
    QCoro::Task<void> flushPending();

private:
    struct State {
        Post post;
        QSet<QString> pending;
        QSet<QString> inFlight;
    };
    static QCoro::Task<void> reportTo(std::shared_ptr<State> state, QString assetId);

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace keldra
