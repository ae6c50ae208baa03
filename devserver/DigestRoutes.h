#pragma once

namespace keldra::devserver {

class DigestState;
class PushTable;
class Router;
class Store;

// The daily digest of the command-line API: "/api/private/cli/v1/digest" (GET, with an optional
// "date" of the form YYYY-MM-DD; the reply wrapped in {"data": ...}) over the user's newest
// Threads, and its settings "/api/private/cli/v1/digest/settings" (GET, and PATCH with
// {"timeZone": "<area>/<location>"}), kept per user. The current day is the day in that zone on the
// state's clock; the state's script shapes the digest. Signed part audio is under "/media/digest/".
// The first time a user's digest of the current day is made while the user has a device registered,
// "DAILY_DIGEST_LISTEN" is pushed to it.
void addDigestRoutes(Router& router, Store& store, DigestState& state, PushTable& pushes);

} // namespace keldra::devserver
