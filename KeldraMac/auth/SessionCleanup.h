#pragma once

#include <QCoroTask>
#include <QString>

namespace keldra {

// What the sign-in state clears in other parts of the program when an account leaves or another
// becomes active: the model cache, the HTTP cache and cookies, the e-mail recents, the crash log
// and the logs waiting to be sent. None of them fails towards the caller.
class SessionCleanup {
public:
    virtual ~SessionCleanup() = default;

    // Every cached bootstrap, memory detail and chat message; skipped when the cache cannot open.
    virtual QCoro::Task<void> clearModelCache() = 0;
    // Every stored HTTP response and every cookie.
    virtual void clearURLCacheAndCookies() = 0;
    // The recently opened e-mails and their stored entry.
    virtual void clearEmailRecents() = 0;
    virtual QCoro::Task<void> clearCrashLog() = 0;
    virtual QCoro::Task<void> clearPendingLogs() = 0;
    // Removes the stored cookie records whose name contains the host; gives how many went.
    virtual QCoro::Task<int> removeCookieRecords(QString host) = 0;
};

// The program's clean-up: the shared model cache, the shared session's cache and cookie jar and
// the shared crash reporter. The e-mail recents and the remote log's pending entries belong to
// parts that install their own clearing when they arrive; until then there is nothing to clear.
class ProgramSessionCleanup final : public SessionCleanup {
public:
    QCoro::Task<void> clearModelCache() override;
    void clearURLCacheAndCookies() override;
    void clearEmailRecents() override {}
    QCoro::Task<void> clearCrashLog() override;
    QCoro::Task<void> clearPendingLogs() override { co_return; }
    QCoro::Task<int> removeCookieRecords(QString host) override;
};

} // namespace keldra
