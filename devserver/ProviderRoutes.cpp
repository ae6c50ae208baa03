/*
 * Keeps each user's connected Google and Linear accounts in memory and serves them to the program
 * and to the browser. The handlers reach a user's entry through ProviderTable::withUser, which
 * seeds it on first use and holds the table's lock while they work. The connect pages run in the
 * browser: the first visit shows a consent page, its links come back to the same address with a
 * decision, and Allow changes the entry before the browser is sent on to the program's own scheme.
 * The calendar and status routes then read the same entry, so a new connection shows there at
 * once.
 */
#include "devserver/ProviderRoutes.h"

#include "devserver/OperationalizationRoutes.h"
#include "devserver/Reply.h"
#include "devserver/RequestBody.h"
#include "devserver/Router.h"
#include "devserver/Store.h"

#include <httplib.h>

namespace keldra::devserver {

using nlohmann::ordered_json;

namespace {

// A connect request must name exactly this scheme, and the address the browser is sent back to is
// built from this constant, not from the request's text.
const char programScheme[] = "ai.keldraapp.mac";

// Mind the order of the three flags: false, true, false is a calendar that is owned but neither
// primary nor enabled. "chosen" starts false and turns true only through changeCalendarChoice.
ordered_json calendarChoice(const std::string& id, const std::string& name, const char* color, bool primary,
                            bool owned, bool enabled)
{
    return {{"calendarId", id}, {"name", name}, {"color", color}, {"primary", primary}, {"owned", owned},
        {"enabled", enabled}, {"chosen", false}};
}

ordered_json demoGoogleAccount()
{
    return {{"providerId", "google-demo"}, {"email", "demo@keldra.local"},
        {"calendars", ordered_json::array({calendarChoice("primary", "Demo User", "#4285F4", true, true, true),
                          calendarChoice("holidays", "Holidays", "#0B8043", false, false, false)})}};
}

// The account a consent's Allow adds: its primary calendar, a shared one and a subscription.
ordered_json connectedGoogleAccount(int number)
{
    // The number goes into every id, so the second connection gives "google-2" with "work-2",
    // "family-2" and "rota-2". Changing and disconnecting find accounts by these ids, so they must
    // differ.
    const std::string n = std::to_string(number);
    return {{"providerId", "google-" + n}, {"email", "connected" + n + "@keldra.local"},
        {"calendars", ordered_json::array({calendarChoice("work-" + n, "Work", "#1A73E8", true, true, true),
                          calendarChoice("family-" + n, "Family", "#D50000", false, true, false),
                          calendarChoice("rota-" + n, "Team rota", "#F4511E", false, false, false)})}};
}

Reply calendarAccountsReply(const ordered_json& google)
{
    return jsonReply(200, ordered_json{{"accounts", google}});
}

Reply changeCalendarChoice(ProviderTable& providers, const RouteRequest& request)
{
    const auto body = objectBody(request);
    // Also false when there is no body at all. The condition below relies on that: its first test
    // already fails then, so the later uses of the body are not reached.
    const auto text = [&](const char* key) { return body && body->contains(key) && (*body)[key].is_string(); };
    if (!text("providerId") || !text("calendarId") || !text("name") || !body->contains("enabled")
        || !(*body)["enabled"].is_boolean())
        return badRequest();
    return providers.withUser(request.userId, [&](ProviderTable::UserProviders& user) {
        // The loops go by reference, since the change must land in the stored entry and not in a
        // copy.
        for (ordered_json& account : user.google) {
            if (account["providerId"] != (*body)["providerId"])
                continue;
            for (ordered_json& calendar : account["calendars"]) {
                if (calendar["calendarId"] != (*body)["calendarId"])
                    continue;
                calendar["enabled"] = (*body)["enabled"];
                // Set on every successful change, even when "enabled" already had the value sent.
                calendar["chosen"] = true;
                return calendarAccountsReply(user.google);
            }
        }
        // Reached when the account is unknown and also when the account exists but has no such
        // calendar.
        return notFound();
    });
}

Reply disconnectCalendars(ProviderTable& providers, const RouteRequest& request)
{
    // A missing parameter reads as empty text, which matches no account's id, so it ends in the
    // 404 below.
    const std::string providerId = request.http.get_param_value("providerId");
    return providers.withUser(request.userId, [&](ProviderTable::UserProviders& user) {
        ordered_json remaining = ordered_json::array();
        for (const ordered_json& account : user.google) {
            if (account["providerId"] != providerId)
                remaining.push_back(account);
        }
        // Equal sizes mean that nothing was left out: with two accounts and an unknown id, both
        // remain. The stored list is replaced only after this check.
        if (remaining.size() == user.google.size())
            return notFound();
        user.google = std::move(remaining);
        return jsonReply(200, ordered_json{{"success", true}});
    });
}

Reply backBrowser(const std::string& location)
{
    Reply reply;
    reply.status = 302;
    reply.headers.emplace_back("Location", location);
    // Keeps the browser from storing the answer, so each connect reaches the server again.
    reply.headers.emplace_back("Cache-Control", "no-store");
    return reply;
}

// Percent-encodes everything but letters, digits and "-_.~", byte by byte: "&" is 0x26 and becomes
// "%26", a space becomes "%20".
std::string escapedForQuery(const std::string& text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string escaped;
    // The bytes must be unsigned: a negative char would index outside the hex digits below and is
    // not a valid argument for isalnum.
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            escaped += char(c);
        } else {
            escaped += '%';
            escaped += hex[c >> 4];
            escaped += hex[c & 15];
        }
    }
    return escaped;
}

// The page itself with its two answers as links, each the same address with a "decision".
Reply consentPage(const httplib::Request& http, const std::string& providerName)
{
    // The parameters arrive decoded, so they are encoded again here. Each is followed by "&amp;",
    // the separator as HTML writes it in an attribute, so that "decision=allow" can be appended
    // directly. The links thus carry the token, the scheme and the rest back to the same checks.
    std::string address = http.path + "?";
    for (const auto& [name, value] : http.params)
        address += escapedForQuery(name) + "=" + escapedForQuery(value) + "&amp;";
    const std::string page = "<!doctype html><html><head><title>Connect " + providerName
        + "</title></head><body><h1>Connect " + providerName + " to Keldra</h1>"
        + "<p>Keldra asks to read your " + providerName + " account.</p>"
        + "<p><a id=\"allow\" href=\"" + address + "decision=allow\">Allow</a> "
        + "<a id=\"deny\" href=\"" + address + "decision=deny\">Deny</a></p></body></html>";
    return Reply{200, "text/html; charset=utf-8", page};
}

Reply providerConnect(Store& store, ProviderTable& providers, const RouteRequest& request, bool google)
{
    const httplib::Request& http = request.http;
    // Checked on every pass, the visit from a consent link included, as that is a new request with
    // the token in its query.
    const auto user = store.userForToken(http.get_param_value("access_token"));
    if (!user)
        return errorReply(401, "Sign in to continue.", "unauthorized");
    // Only Google has to name scopes; a Linear request passes without them.
    if (http.get_param_value("scheme") != programScheme || http.get_param_value("mobile") != "1"
        || (google && http.get_param_value("scopes").empty()))
        return errorReply(400, "The connect request is incomplete.", "invalid_request");
    const std::string complete = std::string(programScheme) + "://oauth/complete";
    const std::string decision = http.get_param_value("decision");
    // Comes before the automatic allow, so an explicit Deny holds even with autoAllow on, and it
    // leaves the table unchanged.
    if (decision == "deny")
        return backBrowser(complete);
    // A first visit carries no decision and gets the page, unless autoAllow lets it fall through
    // as if Allow had been followed.
    if (decision != "allow" && !providers.autoAllow)
        return consentPage(http, google ? "Google" : "Linear");
    providers.withUser(*user, [&](ProviderTable::UserProviders& entry) {
        if (google)
            entry.google.push_back(connectedGoogleAccount(++entry.connectedGoogle));
        else
            entry.linear = true;
    });
    return backBrowser(complete + (google ? "?provider=google" : "?provider=linear"));
}

// A disconnected account is absent from the list instead of carrying another status.
ordered_json googleStatuses(const ordered_json& google)
{
    ordered_json statuses = ordered_json::array();
    for (const ordered_json& account : google)
        statuses.push_back({{"id", account["providerId"]}, {"email", account["email"]}, {"status", "active"}});
    return statuses;
}

// Answers a list like Google's, though it holds one entry at most, because Linear is only a flag
// in the table.
ordered_json linearStatuses(bool connected)
{
    if (!connected)
        return ordered_json::array();
    return ordered_json::array({{{"id", "linear-demo"}, {"email", "demo@keldra.local"},
        {"data", {{"userId", "lin-user-1"}, {"userEmail", "demo@keldra.local"}, {"organizationName", "Keldra Demo"}}}}});
}

} // namespace

// The caller must hold mutex_, as withUser does; the reference returned is meant for use under
// that lock.
ProviderTable::UserProviders& ProviderTable::entry(const std::string& userId)
{
    auto [it, inserted] = byUser_.try_emplace(userId);
    // The demo account is given only when the entry is made, so a user who disconnects it does not
    // get it back on the next request.
    if (inserted)
        it->second.google.push_back(demoGoogleAccount());
    return it->second;
}

// Asking creates the entry if needed, so a user not seen before answers true, thanks to the demo
// account. It takes the lock itself and must not be called from inside withUser's work.
bool ProviderTable::googleConnected(const std::string& userId)
{
    return withUser(userId, [](UserProviders& user) { return !user.google.empty(); });
}

void addProviderRoutes(Router& router, Store& store, ProviderTable& providers, ConnectScript& connects)
{
    using User = ProviderTable::UserProviders;
    router.add("GET", "/api/private/mobile/calendars", true, [&providers](const RouteRequest& request) {
        return providers.withUser(request.userId, [](User& user) { return calendarAccountsReply(user.google); });
    });
    router.add("PATCH", "/api/private/mobile/calendars", true,
        [&providers](const RouteRequest& request) { return changeCalendarChoice(providers, request); });
    router.add("POST", "/api/private/mobile/calendars/backfill", true, [&providers](const RouteRequest& request) {
        return providers.withUser(request.userId, [](User& user) {
            // Compares the count before raising it, so 0 gives 3 and 1 gives 0. The count belongs
            // to the user's entry, so each user has a first time.
            const int queued = user.backfills++ == 0 ? 3 : 0;
            return jsonReply(200, ordered_json{{"queued", queued}, {"days", 30}});
        });
    });
    router.add("GET", "/api/private/providers/calendars", true, [&providers](const RouteRequest& request) {
        return providers.withUser(request.userId, [](User& user) { return jsonReply(200, googleStatuses(user.google)); });
    });
    router.add("DELETE", "/api/private/providers/calendars", true,
        [&providers](const RouteRequest& request) { return disconnectCalendars(providers, request); });
    router.add("GET", "/api/private/providers/linear", true, [&providers](const RouteRequest& request) {
        return providers.withUser(request.userId, [](User& user) { return jsonReply(200, linearStatuses(user.linear)); });
    });
    // Reached by the browser: the access token travels in the query, not in a header.
    router.add("GET", "/calendar/redirect/google", false, [&](const RouteRequest& request) {
        // The mere presence of "resume" decides, even with an empty value, and it does so before
        // providerConnect checks the token and the scheme.
        if (request.http.has_param("resume"))
            return actionGateConnectPage(store, request, connects);
        return providerConnect(store, providers, request, true);
    });
    router.add("GET", "/tracker/linear/redirect", false,
        [&store, &providers](const RouteRequest& request) { return providerConnect(store, providers, request, false); });
}

} // namespace keldra::devserver
