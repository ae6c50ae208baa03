#pragma once

#include "api/models/APIDailyDigest.h"

#include <QObject>
#include <QString>

#include <optional>

namespace keldra {

class AccountState;
class AppState;

// The date of a digest tab that is to start listening when it comes on screen; set by the home
// list's open action, taken by the digest screen. Main thread only.
std::optional<QString>& pendingDigestListenDate();

// The home list's open action for a digest: shows it in the active tab, listening when asked.
void openDigest(AppState& state, const QString& date, bool listen);

// What the home list keeps of each load of the digest card: today's date, and that it was looked up.
void recordTodayDigest(AccountState& account, const std::optional<APIDailyDigest>& digest);

} // namespace keldra
