/*
 * Opens a digest in the active tab and records the result of a digest load on the account.
 * openDigest() sets the pending date before showing the tab, so a screen that reads it on
 * appearing finds it.
 */
#include "home/HomeDigestActions.h"

#include "app/AccountState.h"
#include "app/AppState.h"

namespace keldra {

std::optional<QString>& pendingDigestListenDate()
{
    static std::optional<QString> date;
    return date;
}

void openDigest(AppState& state, const QString& date, bool listen)
{
    // Opening without listening clears a date left by an earlier request.
    pendingDigestListenDate() = listen ? std::optional(date) : std::nullopt;
    state.showInActiveTab(MacSection::read, QStringLiteral("digest:") + date, QStringLiteral("Daily digest"),
        MacViewHint::default_);
}

void recordTodayDigest(AccountState& account, const std::optional<APIDailyDigest>& digest)
{
    // A load that found no digest clears the date but still counts as checked.
    account.setTodayDigestDate(digest ? std::optional(digest->localDate) : std::nullopt);
    account.setTodayDigestChecked(true);
}

} // namespace keldra
