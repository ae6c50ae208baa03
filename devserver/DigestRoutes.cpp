/*
 * Serves the daily digest for a user: a JSON report built on each read from the user's newest
 * Threads, the time zone setting that decides which day is current, and the audio of its spoken
 * parts. A digest read takes the zone from the database and the day from the state's clock, then
 * lets the state's script choose between no digest, a short one and a full one. Reading the
 * current day also pushes an announcement. Part addresses are signed with the state's secret and
 * checked against it when the audio is fetched, so the secret has to be set before any address is
 * handed out.
 */
#include "devserver/DigestRoutes.h"

#include "devserver/Crypto.h"
#include "devserver/DigestScript.h"
#include "devserver/PushRoutes.h"
#include "devserver/Router.h"
#include "devserver/SpeechRoutes.h"
#include "devserver/Store.h"
#include "devserver/ThreadStore.h"

#include <SQLiteCpp/Statement.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <unicode/calendar.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <regex>
#include <set>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

// Used both for the audio route and for the addresses partsOf writes, so the two cannot drift
// apart.
constexpr const char* digestAudioPrefix = "/media/digest/";

// Run at each registration; IF NOT EXISTS keeps rows already stored. The primary key is what the
// upsert in changeSettings conflicts on.
constexpr const char* digestSchema = R"sql(
CREATE TABLE IF NOT EXISTS digest_settings (
    user_id TEXT PRIMARY KEY,
    time_zone TEXT NOT NULL
);
)sql";

ordered_json settingsOf(Store& store, const std::string& userId)
{
    // Stays null when the user has no row, so clients always find the key and readDigest can tell
    // that no zone was chosen.
    ordered_json settings{{"timeZone", nullptr}};
    // The callback fills a local by reference, so it has to finish before withDatabase returns.
    store.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement read(db, "SELECT time_zone FROM digest_settings WHERE user_id = ?");
        read.bind(1, userId);
        if (read.executeStep())
            settings["timeZone"] = read.getColumn(0).getString();
    });
    return settings;
}

Reply readSettings(Store& store, const RouteRequest& request)
{
    return jsonReply(200, settingsOf(store, request.userId));
}

// Only region zones of the form area/location are taken, as the backend composes digests in them.
Reply changeSettings(Store& store, const RouteRequest& request)
{
    // With exceptions turned off, malformed JSON gives a discarded value, which fails the
    // is_object test below and is answered with 400.
    const auto body = ordered_json::parse(request.http.body, nullptr, false);
    // The order matters: operator[] on a const object requires the key to exist, so contains has
    // to come first.
    if (!body.is_object() || !body.contains("timeZone") || !body["timeZone"].is_string())
        return errorReply(400, "Invalid request body", "BAD_REQUEST");
    const std::string zone = body["timeZone"].get<std::string>();
    // A test of form and length alone: "Europe/Paris" passes, "UTC" has no slash and is refused.
    if (zone.find('/') == std::string::npos || zone.size() > 64)
        return errorReply(400, "Invalid time zone", "BAD_REQUEST");
    store.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement write(db,
            "INSERT INTO digest_settings (user_id, time_zone) VALUES (?, ?) "
            "ON CONFLICT(user_id) DO UPDATE SET time_zone = excluded.time_zone");
        write.bind(1, request.userId);
        write.bind(2, zone);
        write.exec();
    });
    // Reads the row back, so the reply is what a following GET would show.
    return jsonReply(200, settingsOf(store, request.userId));
}

// Accepts the fixed-width shape alone, so "2024-3-5" fails. Four, two and two digits make string
// order equal date order, which readDigest relies on when it compares days.
bool isDay(const std::string& text)
{
    static const std::regex day(R"(\d{4}-\d{2}-\d{2})");
    return std::regex_match(text, day);
}

// The day the instant falls on in the zone, by ICU's calendar; UTC for a zone ICU does not know.
std::string dayIn(const std::string& zone, std::chrono::system_clock::time_point instant)
{
    // One status runs through the ICU calls: once it holds a failure, later calls leave it so, and
    // a single test at the end is enough.
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString zoneId = icu::UnicodeString::fromUTF8(zone);
    // createInstance adopts the TimeZone, so only the calendar needs an owner here.
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icu::TimeZone::createTimeZone(zoneId), icu::Locale::getUS(), status));
    // UDate counts milliseconds since the epoch, hence the conversion from the clock's own unit.
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch()).count();
    calendar->setTime(static_cast<UDate>(millis), status);
    char text[48];
    // ICU months start at 0. For 2024-03-01 02:00 UTC in America/New_York the local time is 21:00
    // the day before, the month field is 1, and the text becomes "2024-02-29".
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", calendar->get(UCAL_YEAR, status),
        calendar->get(UCAL_MONTH, status) + 1, calendar->get(UCAL_DATE, status));
    return U_SUCCESS(status) ? std::string(text) : std::string();
}

// Also the key under which a Thread's entries stand in "changes", so clients can match it with the
// "threadRef" of other sections.
std::string threadRef(const ThreadStore::Thread& thread)
{
    return "thread:" + thread.id;
}

// Built from the Host header, so an address leads back to the server by the name the client used.
std::string baseURL(const RouteRequest& request)
{
    return "http://" + request.http.get_header_value("Host");
}

ordered_json change(const std::string& kind, const std::string& title, const std::string& at)
{
    return {{"kind", kind}, {"title", title}, {"snippet", "Deterministic text from the stand-in."}, {"at", at}};
}

// Every kind of entry, over the user's newest Threads.
void fillSections(ordered_json& sections, const std::vector<ThreadStore::Thread>& newest, const std::string& day)
{
    // The index wraps, so the fixed entries below work with fewer than four Threads: with two,
    // ref(3) is 3 % 2, the second one. An empty list would divide by zero; digestOf checks for
    // that first.
    const auto ref = [&newest](std::size_t i) { return threadRef(newest[i % newest.size()]); };
    const auto subject = [&newest](std::size_t i) { return newest[i % newest.size()].subject; };
    // The third entry leaves out "due" and has an empty subject, so the report also shows a client
    // the sparse form of an entry.
    sections["owed"] = ordered_json::array({
        {{"ref", "owed-1"}, {"title", "Send the renewal quote"}, {"threadRef", ref(0)}, {"threadSubject", subject(0)},
            {"due", "overdue"}},
        {{"ref", "owed-2"}, {"title", "Book the venue"}, {"threadRef", ref(1)}, {"threadSubject", subject(1)}, {"due", "today"}},
        {{"ref", "owed-3"}, {"title", "Reply to Dana"}, {"threadRef", ref(2)}, {"threadSubject", ""}},
    });
    // array() is spelled out so that a list with a single entry stays a list.
    sections["waiting"] = ordered_json::array({{{"threadRef", ref(3)}, {"threadSubject", subject(3)},
        {"nextStep", "They send the signed contract"}, {"days", 9}}});
    // The two entries show the two forms of work: shipped with a list of finished items, and under
    // way with 4 of 9 done.
    sections["work"] = ordered_json::array({
        {{"workItemRef", "work-1"}, {"title", "Billing revamp"}, {"threadRef", ref(0)}, {"threadSubject", subject(0)},
            {"shipped", true}, {"finished", {"Invoice export", "Fix: Retry rules (second pass)", "the audit log"}}},
        {{"workItemRef", "work-2"}, {"title", "Search index"}, {"threadRef", ref(1)}, {"threadSubject", subject(1)},
            {"progress", {{"done", 4}, {"total", 9}}}, {"doneDelta", 2}, {"shipped", false}},
    });
    sections["stale"] = ordered_json::array({{{"workItemRef", "work-3"}, {"title", "Onboarding emails"},
        {"threadRef", ref(3)}, {"threadSubject", subject(3)}, {"lastMoved", day}}});
    // The second entry refers to an email instead of a Thread, so a client meets a "threadRef"
    // without the "thread:" prefix.
    sections["confirm"] = ordered_json::array({
        {{"kind", "shipped"}, {"workItemRef", "work-1"}, {"title", "Ship the beta"}, {"threadRef", ref(0)},
            {"threadSubject", subject(0)}},
        {{"kind", "link"}, {"workItemRef", "work-4"}, {"title", "the design notes"}, {"threadRef", "email:42"},
            {"threadSubject", ""}},
    });
    sections["unlinkedCount"] = 2;
    const std::string at = day + "T07:00:00.000Z";
    // An object keyed by Thread reference, here with one Thread that has a change of each of the
    // four kinds.
    sections["changes"] = {{ref(3), ordered_json::array({change("email", "New reply", at), change("meeting", "Call with the team", at),
                                        change("update", "You wrote an update", at), change("work", "A task moved", at)})}};
}

// Covers the key with its "part-" prefix but without ".wav"; partsOf and digestAudio must pass the
// same string or no address verifies.
std::string signature(const DigestState& state, const std::string& key)
{
    return crypto::hmacSha256Hex(state.secret(), key);
}

// One spoken part per Thread, as the script's audio says.
ordered_json partsOf(const DigestState& state, const DigestScript& script, const RouteRequest& request,
    const std::vector<ThreadStore::Thread>& newest, const std::string& at)
{
    // Starts as an array so that a user without Threads gets [] instead of null.
    ordered_json parts = ordered_json::array();
    for (std::size_t i = 0; i < newest.size(); ++i) {
        const std::string key = "part-" + newest[i].id;
        // The plain tone is the default, kept for ready audio and for the first unsafe part.
        // Signed audio replaces it: Thread "7" gets "/media/digest/part-7.wav?sig=..." on this
        // host. In the unsafe script index 1 gets the file: address, index 2 the smb: one, and so
        // on in turn.
        std::string url = speechToneURL(request);
        if (script.audio == DigestAudio::signedParts)
            url = baseURL(request) + digestAudioPrefix + key + ".wav?sig=" + signature(state, key);
        else if (script.audio == DigestAudio::unsafeParts && i > 0)
            url = i % 2 ? "file:///etc/passwd" : "smb://files.example/share/part.wav";
        parts.push_back({{"key", key}, {"title", newest[i].subject}, {"threadRef", threadRef(newest[i])},
            {"status", "ready"}, {"url", url}, {"renderedAt", at}});
    }
    return parts;
}

// The day's report over the user's newest Threads: by default one owed entry, one Thread waiting on
// someone, one change, and a spoken part per Thread.
ordered_json digestOf(const ThreadStore& threads, const DigestState& state, const RouteRequest& request,
    const std::string& day, const std::string& zone)
{
    // One copy for the whole report, so a script changed meanwhile cannot mix two scripts in one
    // digest.
    const DigestScript script = state.script();
    // Four Threads match the indexes 0 to 3 in fillSections; the short report uses just the first
    // two. No page is treated like an empty one.
    const auto page = threads.activePage(request.userId, script.fullSections ? 4 : 2, std::nullopt);
    const std::vector<ThreadStore::Thread> newest = page ? page->threads : std::vector<ThreadStore::Thread>{};
    const std::string at = day + " 07:00:00.000";
    char revised[32];
    // Revision 1 gives 07:00 and revision 3 gives 07:02. The clamp keeps the minutes valid, so
    // from revision 60 on the time stays at 07:59 while "version" goes on counting.
    std::snprintf(revised, sizeof revised, "%sT07:%02d:00Z", day.c_str(), std::clamp(script.revision - 1, 0, 59));
    // Each section is present even when empty, so clients need not tell a missing key from an
    // empty list.
    ordered_json sections{{"owed", ordered_json::array()}, {"waiting", ordered_json::array()},
        {"work", ordered_json::array()}, {"stale", ordered_json::array()}, {"confirm", ordered_json::array()},
        {"unlinkedCount", 0}, {"changes", ordered_json::object()}};
    // A full report without Threads takes the other branch, which then adds nothing.
    if (script.fullSections && !newest.empty()) {
        fillSections(sections, newest, day);
    } else {
        if (!newest.empty()) {
            sections["owed"].push_back({{"ref", "owed-1"}, {"title", "Reply with the revised figures"},
                {"threadRef", threadRef(newest[0])}, {"threadSubject", newest[0].subject}, {"due", "today"},
                {"reason", "changed"}, {"moved", "They sent new numbers."}, {"needed", "Confirm the figures"}});
            sections["changes"][threadRef(newest[0])] = ordered_json::array(
                {{{"kind", "email"}, {"title", "New reply"}, {"snippet", "Here are the numbers."}, {"at", at}}});
        }
        if (newest.size() > 1) {
            sections["waiting"].push_back({{"threadRef", threadRef(newest[1])}, {"threadSubject", newest[1].subject},
                {"nextStep", "They confirm the date"}, {"days", 2}});
        }
    }
    // While pending, "url" and "parts" are left out altogether, not sent empty.
    const bool pending = script.audio == DigestAudio::pending;
    ordered_json audio{{"status", pending ? "pending" : "ready"}};
    if (!pending) {
        audio["url"] = speechToneURL(request);
        audio["parts"] = partsOf(state, script, request, newest, at);
    }
    // "quiet" is a flag beside the sections: the script's quiet does not empty them, and a user
    // without Threads is quiet in any case.
    return {{"id", "digest-" + day}, {"localDate", day}, {"timeZone", zone}, {"version", script.revision},
        {"generatedAt", at}, {"revisedAt", revised}, {"summary", "Two Threads moved since yesterday."},
        {"quiet", script.quiet || newest.empty()}, {"sections", std::move(sections)}, {"audio", std::move(audio)},
        {"url", "https://keldra.local/digest/" + day}};
}

// The current digest in the account's digest zone on the server's clock, or the one of the day
// asked; days still ahead have none yet.
// The days whose digest each user was told about.
struct DigestAnnouncements {
    explicit DigestAnnouncements(PushTable& table) : pushes(table) {}

    // Held by reference: the table has to outlive the routes.
    PushTable& pushes;
    std::mutex mutex;
    // Pairs of user and day, kept in memory for as long as the routes hold this object.
    std::set<std::pair<std::string, std::string>> told;

    // Told once a device of the user heard it: digests are made as they are read here, often before
    // the device registers.
    void made(const std::string& userId, const std::string& day, const ordered_json& digest)
    {
        // Held across the send, so two reads at the same moment cannot both announce the day.
        std::lock_guard lock(mutex);
        if (told.contains({userId, day}))
            return;
        const int reached = pushes.send(userId, {{"title", "Your daily digest is ready"},
            {"body", digest.value("summary", std::string())}, {"category", "DAILY_DIGEST_LISTEN"},
            {"userInfo", {{"digestDate", day}, {"url", digest.value("url", std::string())}, {"accountUserId", userId}}}});
        // With no device reached nothing is noted, and the next read of that day tries again.
        if (reached > 0)
            told.emplace(userId, day);
    }
};

Reply readDigest(Store& store, const ThreadStore& threads, const DigestState& state, const RouteRequest& request,
                 DigestAnnouncements& announcements)
{
    const ordered_json settings = settingsOf(store, request.userId);
    // A user who has not chosen a zone gets UTC, and the digest names it as its "timeZone".
    const std::string zone = settings["timeZone"].is_string() ? settings["timeZone"].get<std::string>() : "Etc/UTC";
    const std::string today = dayIn(zone, state.now());
    const std::string day = request.http.has_param("date") ? request.http.get_param_value("date") : today;
    if (!isDay(day))
        return errorReply(400, "Invalid date", "BAD_REQUEST");
    // Plain string comparison, valid since isDay has fixed the shape: "2024-10-01" sorts after
    // "2024-09-30".
    if (day > today)
        return jsonReply(200, ordered_json{{"data", {{"digest", nullptr}, {"reason", "not_generated"}}}});
    if (const auto reason = state.script().missingReason)
        return jsonReply(200, ordered_json{{"data", {{"digest", nullptr}, {"reason", *reason}}}});
    ordered_json digest = digestOf(threads, state, request, day, zone);
    // Past days are not announced. This comes before the reply, which moves the digest away.
    if (day == today)
        announcements.made(request.userId, day, digest);
    return jsonReply(200, ordered_json{{"data", {{"digest", std::move(digest)}}}});
}

// The signed audio of one part: a wrong or missing signature, or an unknown part, answers 404.
Reply digestAudio(const DigestState& state, const RouteRequest& request)
{
    const std::string& file = request.params.at("file");
    if (!file.ends_with(".wav") || !request.http.has_param("sig"))
        return notFound();
    // Drops the four characters of ".wav", known to be there from the test above: "part-7.wav"
    // gives "part-7".
    const std::string key = file.substr(0, file.size() - 4);
    // No Thread is looked up: a key counts as known when its signature matches. Each refusal gives
    // the same 404, so the answer does not tell which test failed.
    if (!key.starts_with("part-") || !crypto::constantTimeEquals(request.http.get_param_value("sig"), signature(state, key)))
        return notFound();
    return Reply{200, "audio/wav", speechTone()};
}

} // namespace

void addDigestRoutes(Router& router, Store& store, DigestState& state, PushTable& pushes)
{
    // Shared so that it lives on in the handler after this function returns; the store and the
    // state are captured by reference and must outlive the router.
    const auto announcements = std::make_shared<DigestAnnouncements>(pushes);
    store.withDatabase([](SQLite::Database& db) { db.exec(digestSchema); });
    // Set before the routes are added, so each address is signed with it. Calling this again
    // replaces the secret, and addresses signed earlier stop matching.
    state.setSecret(crypto::randomBytes(32));
    const auto threads = std::make_shared<ThreadStore>(store);
    router.add("GET", "/api/private/cli/v1/digest", true,
        [&store, threads, &state, announcements](const RouteRequest& request) {
            return readDigest(store, *threads, state, request, *announcements);
        });
    // The handler uses no user id; the signature in the address is what admits the request.
    router.add("GET", std::string(digestAudioPrefix) + "{file}", false,
        [&state](const RouteRequest& request) { return digestAudio(state, request); });
    router.add("GET", "/api/private/cli/v1/digest/settings", true,
        [&store](const RouteRequest& request) { return readSettings(store, request); });
    router.add("PATCH", "/api/private/cli/v1/digest/settings", true,
        [&store](const RouteRequest& request) { return changeSettings(store, request); });
}

} // namespace keldra::devserver
