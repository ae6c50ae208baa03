#pragma once

#include "core/Clock.h"
#include "core/ShapePause.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <stop_token>

namespace keldra {

class ShapeSyncManager;

// Waits for the email draft the backend writes into the local asset table, following that one row
// through its detail sync until the backend marks it done (with text) or failed, or the time limit
// passes. Main thread only.
class EmailDraftWait {
public:
    struct Options {
        std::chrono::milliseconds pollInterval{750};
        std::chrono::milliseconds timeLimit{90'000};
        const Clock* clock = &Clock::system();
        // Ends early when stop is requested; the wait then throws the cancellation.
        ShapePause sleep = pauseOnTimer;
    };

    // The operation an action surface keeps: an asset id to the finished email text.
    using Waiter = std::function<QCoro::Task<QString>(QString)>;

    explicit EmailDraftWait(ShapeSyncManager& sync);
    EmailDraftWait(ShapeSyncManager& sync, Options options);

    // The draft's text once its row is "done" with content. Throws ActionAPIFailure when there is
    // no database, the row turns "failed" or the time runs out; a cancellation (URLError cancelled)
    // and a database error pass as they are. The row's sync ends on every way out.
    QCoro::Task<QString> waitForEmailDraft(QString assetId, std::stop_token stop = {}) const;

    // This wait as a surface's draft waiter; it does nothing useful once the manager is gone.
    Waiter waiter() const;

private:
    QPointer<ShapeSyncManager> sync_;
    Options options_;
};

} // namespace keldra
