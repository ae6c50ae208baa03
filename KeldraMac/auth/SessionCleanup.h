#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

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

// The program's clean-up: the shared model cache, the shared session's cache and cookie jar, the
// shared crash reporter and the shared remote log. The e-mail recents install their own clearing.
class ProgramSessionCleanup final : public SessionCleanup {
public:
    QCoro::Task<void> clearModelCache() override;
    void clearURLCacheAndCookies() override;
    // The recents' own clearing once they exist; until then their stored entry is removed.
    void clearEmailRecents() override;
    static void setEmailRecentsClearing(std::function<void()> clearing);
    QCoro::Task<void> clearCrashLog() override;
    QCoro::Task<void> clearPendingLogs() override;
    QCoro::Task<int> removeCookieRecords(QString host) override;
};

} // namespace keldra
