/*
 * Serves a fixed set of success patterns for each user and lets the user review them or switch the
 * feature off. The state sits in one in-memory PatternTable shared by the route handlers. A
 * handler locks the table's mutex, gets the user's entry from patternsOf, which fills it on first
 * use, and builds its reply before the lock is released. A review goes through findPattern, a
 * version check and applyReview, which edits the stored detail in place; summaryOf cuts the list
 * rows from those same details.
 */
#include "devserver/SuccessPatternRoutes.h"

#include "devserver/Reply.h"
#include "devserver/RequestBody.h"
#include "devserver/Router.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <mutex>

namespace keldra::devserver {

using nlohmann::ordered_json;

namespace {

const std::string patternsBase = "/api/private/mobile/profile/success-patterns";
// The members a list row shares with the full detail. summaryOf reads them from a const object,
// where nlohmann's operator[] requires the key to exist, so each seeded pattern must carry every
// one of them.
const char* summaryKeys[] = {"id", "version", "lifecycle", "statement", "applicability", "refined",
    "hasPendingRevision", "supportingMatters", "conflictingMatters", "supported"};

// One user's state. enablementRevision rises with each accepted PATCH of the switch,
// collectionRevision with each accepted review.
struct UserPatterns {
    bool enabled = true;
    int enablementRevision = 1;
    int collectionRevision = 1;
    std::vector<ordered_json> patterns; // details
};

// The mutex covers the map and everything inside its entries, so a reference or pointer into an
// entry must not be used after the lock is released.
struct PatternTable {
    std::mutex mutex;
    std::map<std::string, UserPatterns> byUser;
};

// A null label leaves the member out; the other text arguments must not be null.
ordered_json source(const char* type, const char* id, const char* quote, const char* speaker, int startMs,
                    const char* availability, const char* label)
{
    ordered_json value{{"sourceType", type}, {"sourceId", id}, {"quote", quote}, {"speaker", speaker},
        {"occurredAt", "2025-03-04T10:15:00.123Z"}, {"startMs", startMs}, {"availability", availability}};
    if (label)
        value["label"] = label;
    return value;
}

// A null subject becomes an explicit JSON null, so "threadSubject" is present either way.
ordered_json observation(const char* episode, const char* thread, const char* subject, const char* approach,
                         const char* development, const char* stance, ordered_json sources)
{
    return {{"episodeId", episode}, {"threadId", thread}, {"threadSubject", subject ? ordered_json(subject) : ordered_json()},
        {"approach", approach}, {"development", development}, {"developmentKind", "outcome"}, {"stance", stance},
        {"interpretation", "The recap kept everyone on the same plan."}, {"sources", std::move(sources)}};
}

// The counts 2 and 1 match the two supporting observations and the conflicting one.
// ordered_json::array is spelled out because a braced list of pairs that start with a string would
// turn into an object.
ordered_json seededRecap()
{
    return {{"id", "sp-recap"}, {"version", 1}, {"lifecycle", "proposed"},
        {"statement", "Send a short written recap within a day of each client call."},
        {"applicability", "Client calls with open decisions"}, {"refined", false}, {"hasPendingRevision", false},
        {"supportingMatters", 2}, {"conflictingMatters", 1}, {"supported", true},
        {"interpretation", {{"statement", "Send a short written recap within a day of each client call."},
            {"applicability", "Client calls with open decisions"},
            {"observations", ordered_json::array({
                observation("ep-1", "thr-seed-0001", "Quarterly review with Acme", "Sent a five-line recap the same afternoon.",
                    "Acme confirmed the scope change by email the next morning.", "supports",
                    ordered_json::array({source("memory", "mem-seed-0001", "I'll write it up today.", "You", 83000, "available", "Your words")})),
                observation("ep-2", "thr-seed-0002", "Kick-off with Borealis", "Listed the three decisions in a recap.",
                    "Borealis picked option two without another call.", "supports",
                    ordered_json::array({source("email", "msg-2", "Thanks for the summary.", "Dana", 0, "available", nullptr)})),
                observation("ep-3", "thr-gone", nullptr, "Skipped the recap after a short call.",
                    "The open question came back a week later.", "conflicts",
                    ordered_json::array({source("memory", "mem-gone", "", "You", 61000, "removed", nullptr)}))})}}},
        {"applications", ordered_json::array({
            {{"id", "app-1"}, {"threadId", "thr-seed-0003"}, {"workKind", "recommendation"},
                {"explanation", "Suggested a recap after the call with Cobalt."}, {"reportedBy", "keldra"}},
            {{"id", "app-2"}, {"workKind", "summary"}, {"explanation", "Drafted a recap outline."}, {"reportedBy", "host"},
                {"host", "Claude Code"}}})}};
}

// The one seeded pattern with a "pending" member, so the revision actions can succeed here until
// one of them removes it. "hasPendingRevision" has to agree with the presence of "pending".
ordered_json seededAgenda()
{
    return {{"id", "sp-agenda"}, {"version", 3}, {"lifecycle", "active"},
        {"statement", "Share an agenda the day before a meeting with more than three people."},
        {"applicability", ""}, {"refined", true}, {"hasPendingRevision", true},
        {"supportingMatters", 4}, {"conflictingMatters", 0}, {"supported", true},
        {"interpretation", {{"statement", "Send an agenda ahead of larger meetings."}, {"applicability", "Meetings of four or more"},
            {"observations", ordered_json::array({observation("ep-4", "thr-seed-0004", "Planning with the design team",
                "Shared the agenda the evening before.", "The meeting ended early with every item decided.", "supports",
                ordered_json::array({source("memory", "mem-seed-0004", "Agenda's in the doc.", "You", 3600000, "available", nullptr)}))})}}},
        {"pending", {{"statement", "Share an agenda two days before a meeting with more than three people."},
            {"applicability", ""}, {"reason", "People asked for more time to prepare in the last two Threads."},
            {"observations", ordered_json::array()}}},
        {"applications", ordered_json::array()}};
}

ordered_json seededDismissed()
{
    return {{"id", "sp-late"}, {"version", 2}, {"lifecycle", "dismissed"},
        {"statement", "Reply to invoices late in the day."}, {"applicability", ""}, {"refined", false},
        {"hasPendingRevision", false}, {"supportingMatters", 2}, {"conflictingMatters", 2}, {"supported", false},
        {"interpretation", {{"statement", "Reply to invoices late in the day."}, {"applicability", ""},
            {"observations", ordered_json::array()}}},
        {"applications", ordered_json::array()}};
}

// Finds the user's entry or creates it. The caller must hold table.mutex. std::map keeps its nodes
// in place, so the reference stays valid when entries for other users are added.
UserPatterns& patternsOf(PatternTable& table, const std::string& userId)
{
    auto [it, inserted] = table.byUser.try_emplace(userId);
    // Seeding is tied to insertion: doing it on each call would throw away the user's reviews.
    if (inserted)
        it->second.patterns = {seededRecap(), seededAgenda(), seededDismissed()};
    return it->second;
}

ordered_json summaryOf(const ordered_json& detail)
{
    ordered_json summary;
    for (const char* key : summaryKeys)
        summary[key] = detail[key];
    return summary;
}

Reply featureOff()
{
    return errorReply(403, "Success patterns are turned off for this account.", "feature_disabled");
}

// Returns a pointer into user.patterns, or null when no pattern has the id. applyReview edits the
// stored pattern through it.
ordered_json* findPattern(UserPatterns& user, const std::string& id)
{
    for (ordered_json& pattern : user.patterns) {
        if (pattern["id"] == id)
            return &pattern;
    }
    return nullptr;
}

// Returns false for an unknown action, an incomplete refine, or a revision action when nothing is
// pending. Each refusal comes before the first write, so false means the pattern is unchanged. The
// caller must have checked that "action" is a string. Accepting on sp-agenda, seeded at version 3,
// replaces its statement and applicability with the pending ones, drops "pending" and ends at
// version 4.
bool applyReview(ordered_json& pattern, const ordered_json& body)
{
    const std::string action = body["action"].get<std::string>();
    if (action == "keep") {
        pattern["lifecycle"] = "active";
    } else if (action == "dismiss") {
        pattern["lifecycle"] = "dismissed";
    } else if (action == "refine") {
        // Both texts must be strings but may be empty; an empty applicability also occurs in the
        // seeded data.
        if (!body.contains("statement") || !body["statement"].is_string() || !body.contains("applicability")
            || !body["applicability"].is_string())
            return false;
        pattern["statement"] = body["statement"];
        pattern["applicability"] = body["applicability"];
        pattern["refined"] = true;
        pattern["lifecycle"] = "active";
    } else if ((action == "accept_revision" || action == "reject_revision") && pattern.contains("pending")) {
        // Accepting differs from rejecting by this copy alone, and it has to come before "pending"
        // is erased. Neither action touches the lifecycle.
        if (action == "accept_revision") {
            pattern["statement"] = pattern["pending"]["statement"];
            pattern["applicability"] = pattern["pending"]["applicability"];
        }
        pattern.erase("pending");
        pattern["hasPendingRevision"] = false;
    } else {
        return false;
    }
    pattern["version"] = pattern["version"].get<int>() + 1;
    return true;
}

// The order of the checks decides the answer: malformed body 400, feature off 403, unknown id 404,
// outdated version 409, and last an action that does not apply, 400.
Reply reviewPattern(PatternTable& table, const RouteRequest& request)
{
    const auto body = objectBody(request);
    if (!body || !body->contains("action") || !(*body)["action"].is_string() || !body->contains("expectedVersion")
        || !(*body)["expectedVersion"].is_number_integer())
        return badRequest();
    // Held until the reply is built, so no other review can slip in between the version check and
    // the edit.
    std::lock_guard lock(table.mutex);
    UserPatterns& user = patternsOf(table, request.userId);
    if (!user.enabled)
        return featureOff();
    ordered_json* pattern = findPattern(user, request.params.at("id"));
    if (!pattern)
        return notFound();
    // If two clients both opened sp-recap at version 1, the first review makes it 2, and the
    // second, still expecting 1, gets 409 instead of overwriting the first.
    if ((*body)["expectedVersion"] != (*pattern)["version"])
        return errorReply(409, "This pattern changed since you opened it.", "stale_version");
    if (!applyReview(*pattern, *body))
        return badRequest();
    ++user.collectionRevision;
    return jsonReply(200, ordered_json{{"pattern", *pattern}});
}

ordered_json settingsReply(const UserPatterns& user)
{
    return {{"settings", {{"enabled", user.enabled}, {"enablementRevision", user.enablementRevision}}}};
}

} // namespace

void addSuccessPatternRoutes(Router& router)
{
    // Each handler captures its own shared_ptr copy, so the table lives as long as any of the
    // routes does.
    const auto table = std::make_shared<PatternTable>();
    router.add("GET", patternsBase, true, [table](const RouteRequest& request) {
        std::lock_guard lock(table->mutex);
        const UserPatterns& user = patternsOf(*table, request.userId);
        if (!user.enabled)
            return featureOff();
        ordered_json patterns = ordered_json::array();
        for (const ordered_json& pattern : user.patterns)
            patterns.push_back(summaryOf(pattern));
        return jsonReply(200, ordered_json{{"collectionRevision", user.collectionRevision},
            {"refresh", {{"status", "idle"}, {"lastRefreshedAt", "2025-03-05T08:00:00Z"}}}, {"patterns", patterns}});
    });
    // The two settings routes skip the enabled check: a user who turned the feature off must still
    // be able to read the switch and turn it on again.
    router.add("GET", patternsBase + "/settings", true, [table](const RouteRequest& request) {
        std::lock_guard lock(table->mutex);
        return jsonReply(200, settingsReply(patternsOf(*table, request.userId)));
    });
    router.add("PATCH", patternsBase + "/settings", true, [table](const RouteRequest& request) {
        const auto body = objectBody(request);
        if (!body || !body->contains("enabled") || !(*body)["enabled"].is_boolean())
            return badRequest();
        std::lock_guard lock(table->mutex);
        UserPatterns& user = patternsOf(*table, request.userId);
        user.enabled = (*body)["enabled"].get<bool>();
        // Counts writes, not changes: sending the current value again raises it too.
        ++user.enablementRevision;
        return jsonReply(200, settingsReply(user));
    });
    router.add("GET", patternsBase + "/{id}", true, [table](const RouteRequest& request) {
        std::lock_guard lock(table->mutex);
        UserPatterns& user = patternsOf(*table, request.userId);
        if (!user.enabled)
            return featureOff();
        const ordered_json* pattern = findPattern(user, request.params.at("id"));
        return pattern ? jsonReply(200, ordered_json{{"pattern", *pattern}}) : notFound();
    });
    router.add("POST", patternsBase + "/{id}/review", true,
        [table](const RouteRequest& request) { return reviewPattern(*table, request); });
}

} // namespace keldra::devserver
