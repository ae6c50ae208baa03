/*
 * Answers the Thread requests of the mobile API, along with re-index jobs and the work-link calls.
 * Fixed sample content lies under the state kept in ThreadStore, and detailJSON merges the two for
 * the detail view and the new-mail count. A handler checks the Thread and the body, often through
 * withThreadBody, changes the store and returns a Reply. addThreadRoutes wraps most handlers so
 * that a successful change is then copied to the Thread's row in ShapeLog; the copy reads the
 * store again, so it has to come after the change.
 */
#include "devserver/ThreadRoutes.h"

#include "devserver/AdapterRoutes.h"
#include "devserver/AssetShapeData.h"
#include "devserver/Crypto.h"
#include "devserver/DocumentRoutes.h"
#include "devserver/OperationalizationRoutes.h"
#include "devserver/RequestBody.h"
#include "devserver/Router.h"
#include "devserver/Store.h"
#include "devserver/ShapeLog.h"
#include "devserver/SpeechRoutes.h"
#include "devserver/ThreadStore.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <regex>
#include <set>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

constexpr std::int64_t defaultPageSize = 50;
constexpr std::int64_t largestPageSize = 100;
// A re-index job reports running on its first status reads and completed from this one on.
constexpr std::int64_t reindexCompletedAtPoll = 3;

// The detail of the demo Threads: fixed text in every member the detail view reads, in the
// backend's forms (internet date-times for dates the client decodes, server timestamps for those
// it parses itself). The Thread's identity and the state the user changes are laid over it.
constexpr const char* threadDetailSample = R"json({
  "summary": "Budget review moved to Thursday; the slides are due Wednesday.",
  "memoryCount": 2,
  "ttsStatus": "none",
  "isFavorite": false,
  "nodes": [
    {"id": "node-email-1", "text": "Can we move the budget review to Thursday?", "type": "email",
     "metadata": {"from": "Dana Reyes <dana@example.com>", "to": "demo@keldra.local",
                  "subject": "Budget review", "date": "Thu, 02 Jan 2025 09:12:00 +0000",
                  "threadId": "18c2f0a9b7d4e1f3"}},
    {"id": "node-transcript-1", "text": "We agreed to draft the slides by Wednesday.", "type": "transcript",
     "metadata": {"file_name": "mem-demo-1.m4a", "file_size": 5242880,
                  "content_type": "audio/mp4", "creation_date": "2025-01-03 10:00:00.000"}}
  ],
  "actions": [
    {"taskId": "task-demo-1", "title": "Draft the budget slides", "status": "TODO", "priority": "high",
     "dueDate": "2025-01-08T17:00:00Z", "updatedAt": "2025-01-03T10:30:00.000Z",
     "transcriptId": "mem-demo-1",
     "recommendation": {"id": "rec-demo-1", "section": "action", "rationale": "Due before the review.",
                        "reasoningTags": ["deadline"], "score": 0.82}}
  ],
  "currentStatus": {
    "state": "waiting", "headline": "Waiting on Dana to confirm Thursday",
    "explanation": "You proposed moving the budget review; Dana has not replied yet.",
    "likelyNextStep": {"text": "Dana confirms the new time", "actor": "other"},
    "evidence": [{"unitId": "node-email-1", "sourceId": "18c2f0a9b7d4e1f3", "nodeIds": ["node-email-1"]}],
    "asOf": "2025-01-03 10:30:00.000", "dismissed": false
  },
  "recommendedActions": [
    {"id": "ra-demo-1", "kind": "generated", "title": "Send Dana the draft agenda",
     "rationale": "A short agenda makes the Thursday slot easier to confirm.",
     "taskId": "task-demo-1", "status": "open", "priority": "medium", "role": "owner",
     "appliedPatterns": [{"patternId": "sp-agenda", "patternVersion": 3,
                          "explanation": "Agendas speed up scheduling replies."}]},
    {"id": "ra-demo-2", "kind": "generated", "title": "Book a room for Thursday",
     "rationale": "The review needs a room once the time is confirmed.",
     "status": "open", "priority": "low", "role": "alternative", "capabilityId": "cap-calendar"},
    {"id": "ra-demo-reply", "kind": "generated", "title": "Reply to Sam about the contract",
     "rationale": "Sam asked for an answer before Friday.", "taskId": "task-demo-reply",
     "status": "open", "priority": "medium", "role": "alternative", "capabilityId": "email-draft"},
    {"id": "ra-demo-gone", "kind": "generated", "title": "Ask Dana for the old slides",
     "rationale": "Someone already sent them.", "status": "open", "priority": "low", "role": "owner"}
  ],
  "timeline": [
    {"eventId": "ev-demo-1", "sourceType": "email", "occurredAt": "2025-01-02 09:12:00.000",
     "title": "Budget review", "excerpts": [{"unitId": "node-email-1", "text": "move the budget review to Thursday"}]},
    {"eventId": "ev-demo-2", "sourceType": "transcript", "occurredAt": "2025-01-03 10:00:00.000",
     "title": "Planning sync", "excerpts": [{"unitId": "node-transcript-1"}]}
  ],
  "userStatus": "unset",
  "listSection": "action",
  "archived": false,
  "workUpdates": [
    {"id": "wu-demo-1", "kind": "decision", "actor": "user", "text": "Slides will cover Q1 only.",
     "occurredAt": "2025-01-03 11:00:00.000", "host": "cli", "hostSource": "client"}
  ],
  "work": {
    "linked": [
      {"id": "work-demo-1", "title": "Budget slides", "source": "checklist",
       "progress": {"done": 2, "total": 5}, "state": "active",
       "action": {"id": "task-demo-1", "title": "Draft the budget slides"},
       "devices": [{"label": "Demo laptop", "lastSeenAt": "2025-01-03 11:05:00.000"}], "looksDone": false}
    ],
    "snapshots": [{"id": "snap-demo-1", "title": "Slides outline", "kind": "draft", "createdAt": "2025-01-03 11:10:00.000"}]
  },
  "incomingMessages": [
    {"id": "in-demo-1", "matchKind": "reply", "direction": "received", "state": "new",
     "fromName": "Dana Reyes", "fromAddress": "dana@example.com", "subject": "Re: Budget review",
     "snippet": "Thursday works for me.", "sentAt": "2025-01-03T12:00:00Z",
     "gmailMessageId": "18c2f0a9b7d4e2a0", "gmailThreadId": "18c2f0a9b7d4e1f3",
     "providerId": "google", "accountEmail": "demo@keldra.local"}
  ],
  "userUpdates": [],
  "latestItem": {"kind": "timeline-event", "ref": "ev-demo-2"}
})json";

// Parses the sample on first use and shares that one object between all requests. It is const for
// that reason: a caller that wants to change something, such as detailJSON, works on a copy.
const ordered_json& detailSample()
{
    static const ordered_json sample = ordered_json::parse(threadDetailSample);
    return sample;
}

// The suggestion that was taken elsewhere before the user opened it.
constexpr const char* goneSuggestionId = "ra-demo-gone";
// The task a suggestion without one opens into: a task the document routes plan and sync lists.
constexpr const char* openedSuggestionTaskId = "task-demo-2";
// A status refresh answers running on this many reads before it ends.
constexpr std::int64_t statusRefreshRunningReads = 1;

// The kinds of action the backend can start on a Thread, one of each availability the sheet shows.
constexpr const char* capabilityCatalog = R"json({"capabilities": [
  {"id": "cap-email-draft", "label": "Draft a reply", "description": "Writes a reply for you to review.",
   "availability": "ready"},
  {"id": "cap-calendar", "label": "Schedule a meeting", "description": "Finds a time that suits everyone.",
   "availability": "ready"},
  {"id": "cap-linear", "label": "File an issue", "description": "Opens an issue in your tracker.",
   "availability": "needs_connection"}
]})json";

// Formats the current UTC time with strftime and appends the milliseconds, which strftime can't
// print: a format ending in seconds gives "10:30:00" and then ".042". The result has to fit in the
// 40-character buffer. The clock is read once, so both parts come from the same instant.
std::string formatNow(const char* format)
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    // gmtime_r fills a local struct; plain gmtime returns a shared one that concurrent requests
    // could overwrite.
    gmtime_r(&seconds, &utc);
    char text[40];
    const std::size_t length = std::strftime(text, sizeof text, format, &utc);
    std::snprintf(text + length, sizeof text - length, ".%03d", static_cast<int>(millis));
    return text;
}

// Internet date-time with milliseconds, in UTC.
std::string nowDate()
{
    return formatNow("%Y-%m-%dT%H:%M:%S") + "Z";
}

// The server's own timestamp form, as in the status line's "asOf".
std::string nowServerTimestamp()
{
    return formatNow("%Y-%m-%d %H:%M:%S");
}

// Milliseconds since the epoch, as a double because the re-index replies do arithmetic on it and
// send it as a JSON number. Values of this size are far below 2^53, so whole milliseconds stay
// exact.
double nowMilliseconds()
{
    return static_cast<double>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

// A member that must be a string when present. The outer value is none when it is mistyped.
std::optional<std::optional<std::string>> optionalString(const ordered_json& body, const char* key)
{
    // There are three outcomes: "A" gives a value holding "A", an absent or null member gives a
    // value holding none, and a number gives none outright. Absent and null can't be told apart
    // here, so a caller that requires the key, like sendSignal, has to test contains as well.
    const auto it = body.find(key);
    if (it == body.end() || it->is_null())
        return std::optional<std::string>();
    if (!it->is_string())
        return std::nullopt;
    return std::optional<std::string>(it->get<std::string>());
}

// contains has to come first, because operator[] on a const object requires the key to exist. A
// true result lets the caller read the member as a string without another check.
bool hasString(const ordered_json& body, const char* key)
{
    return body.contains(key) && body[key].is_string();
}

// at throws when the route has no "{id}" part, so this is meant for handlers whose pattern
// includes one. The reference points into the request and lasts as long as it does.
const std::string& threadId(const RouteRequest& request)
{
    return request.params.at("id");
}

ordered_json successReply()
{
    return {{"success", true}};
}

// The date is taken when the reply is built, not read back from the store.
ordered_json mutationReply()
{
    return {{"success", true}, {"updatedAt", nowDate()}};
}

// Summary and memory count come from the sample and are the same for each Thread; the other
// members are the Thread's stored state.
ordered_json listRow(const ThreadStore::Thread& thread)
{
    const ordered_json& sample = detailSample();
    return {{"id", thread.id}, {"subject", thread.subject}, {"summary", sample["summary"]},
        {"memoryCount", sample["memoryCount"]}, {"ttsStatus", thread.ttsStatus}, {"isFavorite", thread.isFavorite},
        {"createdAt", thread.createdAt}, {"listSection", thread.listSection}, {"userStatus", thread.userStatus}};
}

// The "limit" of a list request: the default when absent, none when it is not a size we serve.
std::optional<std::int64_t> pageSize(const RouteRequest& request)
{
    // The whole text has to be a number from 1 to 100: "20" passes, while "", "0", "101", "+5" and
    // "20x" are refused. from_chars stops at the first character that doesn't fit, so comparing
    // end with the end of the text is what catches "20x".
    if (!request.http.has_param("limit"))
        return defaultPageSize;
    const std::string text = request.http.get_param_value("limit");
    std::int64_t limit = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
    if (error != std::errc() || end != text.data() + text.size() || limit < 1 || limit > largestPageSize)
        return std::nullopt;
    return limit;
}

Reply threadList(const ThreadStore& threads, const RouteRequest& request)
{
    const auto limit = pageSize(request);
    if (!limit)
        return errorReply(400, "Invalid limit", "BAD_REQUEST");
    // The cursor goes to the store as it came. An absent one starts at the first page, and one the
    // store doesn't accept brings back no page, which becomes a 400.
    std::optional<std::string> cursor;
    if (request.http.has_param("cursor"))
        cursor = request.http.get_param_value("cursor");
    const auto page = threads.activePage(request.userId, *limit, cursor);
    if (!page)
        return errorReply(400, "Invalid cursor", "BAD_REQUEST");
    ordered_json items = ordered_json::array();
    for (const auto& thread : page->threads)
        items.push_back(listRow(thread));
    ordered_json reply{{"items", std::move(items)}};
    // The member is left out when there is no further page; that is how a client knows to stop.
    if (page->nextCursor)
        reply["nextCursor"] = *page->nextCursor;
    return jsonReply(200, reply);
}

// Replies with a bare array, unlike threadList, which wraps its rows in "items". Each Thread must
// have an archive date here, as it is dereferenced without a test.
Reply archivedList(const ThreadStore& threads, const RouteRequest& request)
{
    ordered_json items = ordered_json::array();
    for (const auto& thread : threads.archived(request.userId)) {
        items.push_back({{"id", thread.id}, {"subject", thread.subject}, {"summary", detailSample()["summary"]},
            {"messageCount", detailSample()["incomingMessages"].size()}, {"deletedAt", *thread.archivedAt}});
    }
    return jsonReply(200, items);
}

// Gives a stored mail the same members as the sample's messages, so a client reads both through
// one form. The state is passed in because it is kept apart from the mail, in the map that
// messageStates returns.
ordered_json incomingMessageJSON(const ThreadStore::IncomingMail& mail, const std::string& state)
{
    return {{"id", mail.id}, {"matchKind", "reply"}, {"direction", "received"}, {"state", state},
        {"fromName", mail.fromName}, {"fromAddress", mail.fromAddress}, {"subject", mail.subject},
        {"snippet", mail.snippet}, {"sentAt", mail.sentAt}, {"gmailMessageId", mail.gmailMessageId},
        {"gmailThreadId", "gmail-" + mail.id}, {"providerId", "google"}, {"accountEmail", "demo@keldra.local"}};
}

// Builds the full detail in layers: the Thread's identity, the sample, then the stored state. The
// order matters, since a later layer replaces members of an earlier one. Lists are handled one by
// one: messages are filtered and extended, sample work items the user unlinked are removed, and
// stored links and started actions are appended.
ordered_json detailJSON(const ThreadStore& threads, const ThreadStore::Thread& thread)
{
    ordered_json detail{{"id", thread.id}, {"subject", thread.subject}, {"createdAt", thread.createdAt}};
    // Has to run before the stored values are set, or the sample would overwrite them. The
    // identity set above survives because the sample has no id, subject or creation date at its
    // top level.
    detail.update(detailSample());
    detail["isFavorite"] = thread.isFavorite;
    detail["ttsStatus"] = thread.ttsStatus;
    detail["userStatus"] = thread.userStatus;
    // Optional values are left out when unset instead of being sent as null.
    if (thread.userStatusNote)
        detail["userStatusNote"] = *thread.userStatusNote;
    detail["listSection"] = thread.listSection;
    detail["archived"] = thread.archivedAt.has_value();
    if (thread.workspaceId)
        detail["workspaceId"] = *thread.workspaceId;
    detail["currentStatus"]["dismissed"] = thread.statusDismissed;
    // Until a date is stored, the sample's own "asOf" remains.
    if (thread.statusAsOf)
        detail["currentStatus"]["asOf"] = *thread.statusAsOf;
    // A dismissed message leaves the Thread's list; the others carry the state the user gave them.
    const auto messageStates = threads.messageStates(thread.id);
    ordered_json messages = ordered_json::array();
    // Each message is taken by value, so a stored state can be written into the copy before it
    // moves to the new list. A message without a stored state keeps the one from the sample.
    for (ordered_json message : detail["incomingMessages"]) {
        const auto state = messageStates.find(message["id"].get<std::string>());
        if (state != messageStates.end() && state->second == "dismissed")
            continue;
        if (state != messageStates.end())
            message["state"] = state->second;
        messages.push_back(std::move(message));
    }
    // Stored mail follows the sample messages and obeys the same rule for dismissal; without a
    // stored state it counts as "new".
    for (const auto& mail : threads.incomingMail(thread.id)) {
        const auto state = messageStates.find(mail.id);
        if (state != messageStates.end() && state->second == "dismissed")
            continue;
        messages.push_back(incomingMessageJSON(mail, state == messageStates.end() ? "new" : state->second));
    }
    detail["incomingMessages"] = std::move(messages);
    // Sample work items exist in the fixed text and can't be deleted there, so an unlinked one is
    // remembered by id and filtered out on each read.
    const std::set<std::string> unlinked = threads.unlinkedSampleWork(thread.id);
    auto& linked = detail["work"]["linked"];
    linked.erase(std::remove_if(linked.begin(), linked.end(),
                     [&](const ordered_json& item) { return unlinked.contains(item["id"].get<std::string>()); }),
        linked.end());
    for (const auto& link : threads.workLinks(thread.id)) {
        detail["work"]["linked"].push_back({{"id", link.workItemId}, {"title", link.title}, {"source", link.source},
            {"state", "active"}, {"devices", ordered_json::array()}, {"looksDone", false}});
    }
    // Started actions join the sample's actions. They have no transcript, hence the empty id, and
    // their update date is the time of this read.
    for (const auto& action : threads.startedActions(thread.id)) {
        detail["actions"].push_back({{"taskId", action.taskId}, {"title", action.title}, {"status", "TODO"},
            {"transcriptId", ""}, {"updatedAt", nowDate()}});
    }
    // The signal is kept as the JSON text that sendSignal wrote, so it is parsed back into an
    // object here.
    if (const auto signal = threads.signal(thread.id))
        detail["signal"] = ordered_json::parse(*signal);
    return detail;
}

// The detail takes the summary the Thread's list row shows, when the row has one.
Reply threadDetail(const ThreadStore& threads, const ShapeLog& shapes, const RouteRequest& request)
{
    const auto thread = threads.thread(request.userId, threadId(request));
    if (!thread)
        return notFound();
    ordered_json detail = detailJSON(threads, *thread);
    // The shape row is looked up by the Thread's id, so the first row returned is enough. Without
    // a row, or with an absent or NULL summary, the sample's summary stays in the detail.
    const auto rows = shapes.read({request.userId, "Thread", std::pair{std::string("id"), thread->id}, {"id", "summary"}}, -1, 1);
    if (!rows.operations.empty()) {
        const auto& row = rows.operations.front().value;
        if (const auto summary = row.find("summary"); summary != row.end() && summary->second)
            detail["summary"] = *summary->second;
    }
    return jsonReply(200, detail);
}

// A change with a body: 404 for a Thread the user does not have, 400 for a body that does not fit.
template <class Apply>
Reply withThreadBody(const ThreadStore& threads, const RouteRequest& request, Apply apply)
{
    // The Thread is checked before the body, so an unknown id answers 404 even when the body is
    // malformed too. apply runs after both checks have passed, and its reply is returned
    // unchanged, which lets a handler add its own 400 or 404.
    if (!threads.thread(request.userId, threadId(request)))
        return notFound();
    const auto body = objectBody(request);
    if (!body)
        return badRequest();
    return apply(*body);
}

Reply updateSubject(ThreadStore& threads, const RouteRequest& request)
{
    return withThreadBody(threads, request, [&](const ordered_json& body) {
        // The type test has to come first, since get_ref throws when the member is not a string.
        // An empty subject is refused.
        if (!hasString(body, "subject") || body["subject"].get_ref<const std::string&>().empty())
            return badRequest();
        threads.setSubject(request.userId, threadId(request), body["subject"].get<std::string>());
        return jsonReply(200, mutationReply());
    });
}

Reply setFavorite(ThreadStore& threads, const RouteRequest& request)
{
    return withThreadBody(threads, request, [&](const ordered_json& body) {
        // Needs a real JSON boolean; 1 or "true" gives 400.
        if (!body.contains("isFavorite") || !body["isFavorite"].is_boolean())
            return badRequest();
        threads.setFavorite(request.userId, threadId(request), body["isFavorite"].get<bool>());
        return jsonReply(200, mutationReply());
    });
}

// Turns the last part of the path into a message state, for example "dismiss" into "dismissed".
// The message may come from the sample or from mail stored for this Thread, so both lists are
// searched. An unknown action or message answers 404 before the body is looked at.
Reply markIncomingMessage(ThreadStore& threads, const RouteRequest& request)
{
    static const std::map<std::string, std::string> states{{"seen", "seen"}, {"dismiss", "dismissed"}, {"restore", "new"}};
    const auto state = states.find(request.params.at("action"));
    const std::string& messageId = request.params.at("messageId");
    const auto& messages = detailSample()["incomingMessages"];
    const auto added = threads.incomingMail(threadId(request));
    const bool known = std::any_of(messages.begin(), messages.end(),
                           [&](const ordered_json& message) { return message["id"] == messageId; })
        || std::any_of(added.begin(), added.end(), [&](const auto& mail) { return mail.id == messageId; });
    if (state == states.end() || !known)
        return notFound();
    return withThreadBody(threads, request, [&](const ordered_json&) {
        // The state is stored per Thread and message, which leaves the shared sample untouched.
        // "restore" stores "new", and detailJSON then shows a dismissed message again.
        threads.setMessageState(threadId(request), messageId, state->second);
        return jsonReply(200, successReply());
    });
}

// A server timestamp "days" from now, at the full hour.
std::string serverTimestampInDays(int days, int hour)
{
    // Cuts the current time down to midnight UTC before adding the days and the hour, so the time
    // of the request has no influence. At 18:20 on 3 January, 1 day and hour 15 give "2025-01-04
    // 15:00:00.000" in that year.
    const auto now = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now + std::chrono::days(days) + std::chrono::hours(hour));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S.000", &utc);
    return text;
}

// The seeded Threads that have a meeting ahead, with a link only for the first.
Reply nextMeetings(ThreadStore& threads, const RouteRequest& request)
{
    // Thread ids with the number of days until their meeting. The reply is keyed by Thread id, and
    // an entry is skipped when the user doesn't have that Thread.
    static const std::array<std::pair<const char*, int>, 2> upcoming{{{"thr-seed-0000", 1}, {"thr-seed-0002", 3}}};
    ordered_json meetings = ordered_json::object();
    for (const auto& [id, days] : upcoming) {
        if (!threads.thread(request.userId, id))
            continue;
        ordered_json meeting{{"seriesId", std::string("series-") + id}, {"eventId", std::string("event-") + id},
            {"providerId", "google"}, {"calendarId", "primary"}, {"title", "Follow-up call"},
            {"start", serverTimestampInDays(days, 15)}, {"end", serverTimestampInDays(days, 16)}};
        // Tests for the first meeting added, not the first in the table: without "thr-seed-0000",
        // the meeting of "thr-seed-0002" gets the link.
        if (meetings.empty())
            meeting["url"] = "https://meet.example.com/follow-up";
        meetings[id] = std::move(meeting);
    }
    return jsonReply(200, ordered_json{{"meetings", std::move(meetings)}});
}

// Labels every active Thread on the first run; later runs find nothing left to label.
Reply labelIcons(ThreadStore& threads, const RouteRequest& request)
{
    // The run is counted before the comparison, so the first request sees 1 and reports the number
    // of active Threads, and later ones report 0.
    const std::int64_t runs = threads.countIconRun(request.userId);
    const std::int64_t labeled = runs == 1 ? threads.activeCount(request.userId) : 0;
    return jsonReply(200, ordered_json{{"labeled", labeled}, {"remaining", 0}});
}

Reply dismissStatus(ThreadStore& threads, const RouteRequest& request)
{
    // The body must be valid but its content isn't read; the path says all there is to know.
    return withThreadBody(threads, request, [&](const ordered_json&) {
        threads.setStatusDismissed(request.userId, threadId(request), true);
        return jsonReply(200, successReply());
    });
}

Reply showStatus(ThreadStore& threads, const RouteRequest& request)
{
    // Takes no body, so it can't use withThreadBody and relies on the store's result to tell that
    // the Thread doesn't exist.
    if (!threads.setStatusDismissed(request.userId, threadId(request), false))
        return notFound();
    return jsonReply(200, successReply());
}

// The real backend writes a new status line with a model; the stand-in shows the fixed one again,
// dated now, and reports the refresh running for a read before it ends.
Reply refreshStatus(ThreadStore& threads, const RouteRequest& request)
{
    return withThreadBody(threads, request, [&](const ordered_json&) {
        // The new date goes into the store at once; nothing runs in the background. The counter
        // set next makes the following read of statusRefreshState report running, and the read
        // after that report the end.
        threads.refreshStatus(request.userId, threadId(request), nowServerTimestamp());
        threads.startStatusRefresh(threadId(request), statusRefreshRunningReads);
        return jsonReply(200, ordered_json{{"queued", true}});
    });
}

Reply statusRefreshState(ThreadStore& threads, const RouteRequest& request)
{
    // The Thread is checked first, so a request for an unknown id doesn't use up one of the
    // counted reads.
    if (!threads.thread(request.userId, threadId(request)))
        return notFound();
    return jsonReply(200, ordered_json{{"running", threads.readStatusRefresh(threadId(request))}});
}

// The real backend creates the update's note; the stand-in confirms the note id it was given.
Reply createUpdate(const ThreadStore& threads, const RouteRequest& request)
{
    // Stores nothing: the reply echoes the note id. "operationId" has to be present as a string,
    // but its value has no effect on the answer.
    return withThreadBody(threads, request, [&](const ordered_json& body) {
        if (!hasString(body, "noteId") || body["noteId"].get_ref<const std::string&>().empty()
            || !hasString(body, "operationId"))
            return badRequest();
        return jsonReply(200, ordered_json{{"noteId", body["noteId"]}, {"created", true}});
    });
}

// Keeps the user's thumbs signal: every key of the body is required, direction and detail may be
// null (no thumb, no detail).
Reply sendSignal(ThreadStore& threads, const RouteRequest& request)
{
    return withThreadBody(threads, request, [&](const ordered_json& body) {
        static const std::set<std::string> kinds{"timeline-event", "action", "draft", "update"};
        const auto direction = optionalString(body, "direction");
        const auto detail = optionalString(body, "detail");
        // Two levels are tested for direction and detail: the outer optional says the type was
        // right, the inner one whether there is a value. A null direction passes, "sideways"
        // fails, and a missing key fails through contains, which optionalString alone would let
        // through.
        const bool fits = hasString(body, "itemRef") && !body["itemRef"].get_ref<const std::string&>().empty()
            && body.contains("direction") && direction && (!*direction || **direction == "up" || **direction == "down")
            && hasString(body, "targetKind") && kinds.count(body["targetKind"].get<std::string>())
            && hasString(body, "targetRef") && !body["targetRef"].get_ref<const std::string&>().empty()
            && body.contains("detail") && detail && hasString(body, "operationId");
        if (!fits)
            return badRequest();
        // Built member by member so that a null direction or detail is left out, both in the
        // stored text and in the reply.
        ordered_json signal{{"itemRef", body["itemRef"]}};
        if (*direction)
            signal["direction"] = **direction;
        signal["targetKind"] = body["targetKind"];
        signal["targetRef"] = body["targetRef"];
        if (*detail)
            signal["detail"] = **detail;
        threads.setSignal(threadId(request), signal.dump());
        return jsonReply(200, ordered_json{{"signal", signal}});
    });
}

// Answers with the task a suggestion opens into. "ra-demo-1" names its own, "task-demo-1";
// "ra-demo-2" has none and gets "task-demo-2". The store isn't changed.
Reply openRecommendedAction(const ThreadStore& threads, const RouteRequest& request)
{
    return withThreadBody(threads, request, [&](const ordered_json&) {
        const std::string& actionId = request.params.at("actionId");
        // Has to come before the search: this suggestion is in the sample too, and the loop would
        // otherwise answer it with a task.
        if (actionId == goneSuggestionId)
            return errorReply(409, "That suggestion is no longer available.", "CONFLICT");
        for (const auto& action : detailSample()["recommendedActions"]) {
            if (action["id"] == actionId)
                return jsonReply(200, ordered_json{{"taskId", action.value("taskId", openedSuggestionTaskId)}});
        }
        return notFound();
    });
}

ordered_json sectionReply(const ThreadStore::Filing& filing)
{
    return {{"listSection", filing.listSection}};
}

// Files a Thread in a way the route has fixed in advance, so the content of the body isn't read.
// The section in the reply comes from the filing itself, not from the store.
Reply fileThread(ThreadStore& threads, const RouteRequest& request, const ThreadStore::Filing& filing)
{
    return withThreadBody(threads, request, [&](const ordered_json&) {
        threads.file(request.userId, threadId(request), filing, nowDate());
        return jsonReply(200, sectionReply(filing));
    });
}

Reply unresolve(ThreadStore& threads, const RouteRequest& request)
{
    // Back among the actions with no user status, no note and not archived. There is no body to
    // check, so the result of file decides between 404 and 200.
    const ThreadStore::Filing filing{"action", "unset", std::nullopt, false};
    if (!threads.file(request.userId, threadId(request), filing, nowDate()))
        return notFound();
    return jsonReply(200, sectionReply(filing));
}

// Dismissing files the Thread away from the active list; later puts it back among the actions.
std::optional<ThreadStore::Filing> filingFor(const std::string& choice)
{
    // Of the three choices, "dismissed" is the one that also archives the Thread; "resolved"
    // changes section and status but leaves it unarchived. Any other text gives none, which
    // setUserState answers with 400.
    if (choice == "dismissed")
        return ThreadStore::Filing{"other", "dismissed", "Dismissed from your list", true};
    if (choice == "resolved")
        return ThreadStore::Filing{"resolved", "resolved", std::nullopt, false};
    if (choice == "later")
        return ThreadStore::Filing{"action", "action", "Back in your list for later", false};
    return std::nullopt;
}

Reply setUserState(ThreadStore& threads, const RouteRequest& request)
{
    return withThreadBody(threads, request, [&](const ordered_json& body) {
        // A missing, mistyped or unknown choice all end up as none here and share one 400.
        const auto filing = hasString(body, "choice") ? filingFor(body["choice"].get<std::string>()) : std::nullopt;
        if (!filing)
            return badRequest();
        threads.file(request.userId, threadId(request), *filing, nowDate());
        ordered_json reply = sectionReply(*filing);
        reply["userStatus"] = filing->userStatus;
        if (filing->note)
            reply["note"] = *filing->note;
        reply["archived"] = filing->archived;
        return jsonReply(200, reply);
    });
}

// The real backend names the task with a model; the stand-in uses the title given or fixed text.
// The task an action started on a Thread becomes, as the lists and the task screen read one.
ShapeLog::Row startedActionTask(const ThreadStore::StartedAction& action, const std::string& subject)
{
    // Row values are text or NULL, hence "false" and "1" as strings. Both dates use the same time
    // value, and the NULL deletion date marks the task as live.
    const std::string now = internetNow();
    return {{"id", action.taskId}, {"name", action.title}, {"description", "Started from the Thread " + subject + "."},
        {"status", "todo"}, {"priority", "medium"}, {"isFavorite", "false"}, {"generation", "1"}, {"createdAt", now},
        {"updatedAt", now}, {"deletedAt", std::nullopt}};
}

// The started action is a new task: its row reaches the Task shape with its plan, and one of the
// user's own words gets its one action.
Reply startAction(Store& store, ShapeLog& shapes, ThreadStore& threads, const RouteRequest& request)
{
    // Read ahead because the lambda needs the subject. The lambda uses it without a test and
    // relies on withThreadBody to answer 404 first when there is no such Thread.
    const auto thread = threads.thread(request.userId, threadId(request));
    // Set inside the lambda once the request has been accepted, so they tell the code after it
    // whether there is a task to publish.
    std::optional<ShapeLog::Row> task;
    std::optional<std::string> ownTitle;
    Reply reply = withThreadBody(threads, request, [&](const ordered_json& body) {
        const auto title = optionalString(body, "title");
        const auto capabilityId = optionalString(body, "capabilityId");
        // Either member may be missing or null, but not both, and a mistyped one is refused.
        // {"title": "Call Sam"} passes; an empty object gives 400.
        if (!title || !capabilityId || (!*title && !*capabilityId))
            return badRequest();
        // Without a title, the task is named after the Thread, as in "Follow up on Budget review".
        const ThreadStore::StartedAction action{crypto::newId("task-"), title->value_or("Follow up on " + thread->subject)};
        threads.addStartedAction(thread->id, action);
        task = startedActionTask(action, thread->subject);
        // No capability means the user described the action in their own words, and that title is
        // kept for addOwnAction below.
        if (!*capabilityId)
            ownTitle = action.title;
        return jsonReply(200, ordered_json{{"taskId", action.taskId}, {"title", action.title}});
    });
    // Skipped when the request was refused, so a 400 or 404 leaves no task row behind. The adapter
    // items are made from the same row, with its "name" column as the title.
    if (task) {
        shapes.upsert(request.userId, "Task", *task);
        addAdapterItems(store, request.userId, "task", {*task}, "name");
        if (ownTitle)
            addOwnAction(store, request.userId, *task->at("id"), *ownTitle);
    }
    return reply;
}

Reply restore(ThreadStore& threads, const RouteRequest& request)
{
    return withThreadBody(threads, request, [&](const ordered_json&) {
        // The same filing that unresolve uses, but this route insists on a valid body.
        threads.file(request.userId, threadId(request), ThreadStore::Filing{"action", "unset", std::nullopt, false},
            nowDate());
        return jsonReply(200, successReply());
    });
}

Reply archive(ThreadStore& threads, const RouteRequest& request)
{
    // archive reports whether the Thread was found, so no separate lookup is needed.
    if (!threads.archive(request.userId, threadId(request), nowDate()))
        return notFound();
    return jsonReply(200, successReply());
}

Reply moveToWorkspace(ThreadStore& threads, const RouteRequest& request)
{
    return withThreadBody(threads, request, [&](const ordered_json& body) {
        const auto workspaceId = optionalString(body, "workspaceId");
        if (!workspaceId)
            return badRequest();
        // An absent or null workspace id is passed on as none; a mistyped one has been refused
        // above.
        threads.setWorkspace(request.userId, threadId(request), *workspaceId);
        return jsonReply(200, mutationReply());
    });
}

Reply startReindex(ThreadStore& threads, const RouteRequest& request)
{
    // All three members are required with the right type, even though the job keeps just the kind
    // of refresh. No Thread is involved, so withThreadBody doesn't apply.
    const auto body = objectBody(request);
    if (!body || !body->contains("limit") || !(*body)["limit"].is_number_integer() || !body->contains("force")
        || !(*body)["force"].is_boolean() || !hasString(*body, "refresh"))
        return badRequest();
    const std::string refresh = (*body)["refresh"].get<std::string>();
    if (refresh != "latest" && refresh != "historical")
        return badRequest();
    // The job starts with zero polls; reindexStatus works out all progress from that count and the
    // start time.
    const ThreadStore::ReindexJob job{crypto::newId("reindex-"), refresh, 0, nowMilliseconds()};
    threads.startReindex(request.userId, job);
    return jsonReply(200, ordered_json{{"jobId", job.jobId}});
}

// The daily rebuild runs at 06:00 UTC: the next one at or after now, with milliseconds.
std::string nextScheduledRefresh()
{
    // Takes 06:00 UTC of the current day and moves to the next day if that has passed: at 05:00
    // the answer is today, at 07:00 tomorrow.
    const auto now = std::chrono::system_clock::now();
    auto next = std::chrono::floor<std::chrono::days>(now) + std::chrono::hours(6);
    if (next < now)
        next += std::chrono::days(1);
    const std::time_t seconds = std::chrono::system_clock::to_time_t(next);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &utc);
    return text;
}

// Each read of the status moves the user's job one step: running through the documents, then the
// Threads, then completed. Every reply carries the refresh record the confirmation shows.
Reply reindexStatus(ThreadStore& threads, const RouteRequest& request)
{
    // The job has no worker behind it: pollReindex advances it, so progress depends on how often a
    // client asks. A user without a job gets "idle" with an empty last run.
    const std::int64_t count = threads.activeCount(request.userId);
    const auto job = threads.pollReindex(request.userId);
    if (!job)
        return jsonReply(200, ordered_json{{"state", "idle"}, {"threads", {{"count", count}}},
                                  {"refresh", {{"lastRun", ordered_json::object()}, {"nextScheduledAt", nextScheduledRefresh()}}}});
    // Capped at 3 so that later reads don't exceed the total. One poll reports running in
    // "documents" with 1 of 3 batches, two report running in "threads" with 2 of 3, and three or
    // more report completed with 3 of 3.
    const std::int64_t step = std::min(job->polls, reindexCompletedAtPoll);
    ordered_json status{{"state", step < reindexCompletedAtPoll ? "running" : "completed"},
        {"phase", step < 2 ? "documents" : "threads"}, {"startedAt", job->startedAt},
        {"progress", {{"batchesTotal", reindexCompletedAtPoll}, {"batchesCompleted", step}}}};
    // A running job returns early: it names the current refresh and has no finish time, statistics
    // or last run yet.
    if (step < reindexCompletedAtPoll) {
        status["threads"] = {{"count", count}};
        status["refresh"] = {{"running", job->refresh}, {"lastRun", ordered_json::object()},
            {"nextScheduledAt", nextScheduledRefresh()}};
        return jsonReply(200, status);
    }
    // Derived from the start time, one second for each of the three polls, instead of read from
    // the clock. Each read after completion therefore gives the same finish time and a duration of
    // 3000 ms.
    const double finishedAt = job->startedAt + 1000.0 * static_cast<double>(reindexCompletedAtPoll);
    status["finishedAt"] = finishedAt;
    status["stats"] = {{"documentsSucceeded", 12}, {"documentsErrored", 0}, {"documentsSkipped", 3},
        {"tokensUsed", 0}, {"totalDocuments", 15}, {"documentsChanged", 2}};
    status["threadBuild"] = {{"ok", true}, {"published", true}, {"threadCount", count}, {"briefCount", count}};
    status["persistedCount"] = count;
    status["threads"] = {{"count", count}, {"updatedAt", finishedAt}};
    // The last run is keyed by the kind of refresh, so a "latest" job yields {"latest": {...}}.
    status["refresh"] = {{"lastRun", {{job->refresh, {{"durationMs", finishedAt - job->startedAt}, {"costUsd", 0.0},
                                                         {"recorded", true}}}}},
        {"lastRefreshedAt", finishedAt}, {"nextScheduledAt", nextScheduledRefresh()}};
    return jsonReply(200, status);
}

// The Thread's row of the shape service, new-mail count included.
void mirrorThread(const ThreadStore& threads, ShapeLog& shapes, const std::string& userId, const std::string& id)
{
    // Reads the Thread afresh, so it must be called after the store has changed. A Thread that
    // can't be found is skipped without an error.
    const auto thread = threads.thread(userId, id);
    if (!thread)
        return;
    ShapeLog::Row row = threadShapeRow(*thread, nowDate());
    // Added here because threadShapeRow sees just the Thread, while counting its mail needs the
    // store.
    row["newEmailCount"] = std::to_string(threadNewEmailCount(threads, *thread));
    shapes.upsert(userId, "Thread", row);
}

// The Thread's row of the shape service follows every change the program makes to it.
void mirrorToShape(const ThreadStore& threads, ShapeLog& shapes, const RouteRequest& request)
{
    // Routes without an "{id}", such as the icon run or the start of a re-index, name no Thread,
    // so there is nothing to copy.
    const auto id = request.params.find("id");
    if (id != request.params.end())
        mirrorThread(threads, shapes, request.userId, id->second);
}

Reply capabilities(const RouteRequest&)
{
    // Parsed on the first request and reused afterwards.
    static const ordered_json catalog = ordered_json::parse(capabilityCatalog);
    return jsonReply(200, catalog);
}

// The command-line API wraps each reply in {"data": ...}.
Reply workItemReply(const std::string& workItemId, const std::optional<std::string>& threadId)
{
    // The link starts as null and is filled when there is a Thread: linking gives {"threadId":
    // ...}, unlinking leaves the null, and the member is present both times.
    ordered_json item{{"id", workItemId}, {"link", nullptr}};
    if (threadId)
        item["link"] = {{"threadId", *threadId}};
    return jsonReply(200, ordered_json{{"data", {{"item", std::move(item)}}}});
}

// Every work API call names itself with a lower-case UUID.
bool hasRequestId(const RouteRequest& request)
{
    // The pattern is compiled once. A missing header reads as an empty string and fails the match,
    // as do capital letters.
    static const std::regex uuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    return std::regex_match(request.http.get_header_value("x-request-id"), uuid);
}

// A report as the work API takes it: a key, a known source, a title and a revision.
bool isWorkReport(const ordered_json& item)
{
    // The types are tested first, so the values can then be read as strings. Title and key must
    // not be empty; the revision just has to be a string.
    if (!item.is_object() || !hasString(item, "key") || !hasString(item, "title") || !hasString(item, "source")
        || !hasString(item, "revision"))
        return false;
    const std::string source = item["source"].get<std::string>();
    return (source == "openspec" || source == "checklist") && !item["title"].get<std::string>().empty()
        && !item["key"].get<std::string>().empty();
}

// The work item as the work list reads it: a "work-item" asset of the Thread, its progress in the summary.
void mirrorWorkItem(ShapeLog& shapes, const RouteRequest& request, const std::string& workItemId,
                    const std::string& threadId, const ordered_json& item)
{
    // Reads the key and title without a check, so the item must have passed isWorkReport. The
    // state defaults to "active", and progress is taken over when it is an object.
    ordered_json summary{{"state", item.value("state", std::string("active"))}, {"key", item["key"]}};
    if (item.contains("progress") && item["progress"].is_object())
        summary["progress"] = item["progress"];
    const std::string now = internetNow();
    // Decides whether this is the first report of the item: the creation date is sent then, and
    // left out of later writes.
    const bool known = liveShapeRow(shapes, request.userId, "Asset", workItemId).has_value();
    ShapeLog::Row row{{"id", workItemId}, {"assetType", "work-item"}, {"title", item["title"].get<std::string>()},
                      {"threadId", threadId}, {"workSummary", summary.dump()}, {"updatedAt", now}};
    if (!known)
        row["createdAt"] = now;
    shapes.upsert(request.userId, "Asset", row);
}

// Links a work item of the user's files to one of their Threads; the same key keeps its id.
Reply linkWork(ThreadStore& threads, ShapeLog& shapes, const RouteRequest& request)
{
    const auto body = objectBody(request);
    // hasRequestId and the body are tested before any member is read; the short-circuit order
    // protects the accesses that follow.
    if (!hasRequestId(request) || !body || !hasString(*body, "threadId") || !body->contains("item")
        || !isWorkReport((*body)["item"]))
        return badRequest();
    const ordered_json& item = (*body)["item"];
    const std::string threadId = (*body)["threadId"].get<std::string>();
    // The Thread has to belong to the user who sends the request, or a link could be made to one
    // they can't open.
    if (!threads.thread(request.userId, threadId))
        return notFound();
    const std::string key = item["key"].get<std::string>();
    // Looking up the key first makes a repeated request keep its work item id. A new id is drawn
    // for a key that has no link yet.
    const auto known = threads.workLinkOfKey(request.userId, key);
    const std::string workItemId = known ? known->workItemId : crypto::newId("work-");
    // The link is stored before the "Asset" row is written, and both use the same id.
    threads.linkWork({workItemId, threadId, key, item["title"].get<std::string>(), item["source"].get<std::string>()});
    mirrorWorkItem(shapes, request, workItemId, threadId, item);
    return workItemReply(workItemId, threadId);
}

// Every reported key with its linked item, or null for a key the user has no link of.
Reply syncWork(ThreadStore& threads, ShapeLog& shapes, const RouteRequest& request)
{
    const auto body = objectBody(request);
    if (!hasRequestId(request) || !body || !body->contains("items") || !(*body)["items"].is_array()
        || !hasString(*body, "localDate"))
        return badRequest();
    ordered_json items = ordered_json::array();
    // The reply holds one entry for each reported item, in the order they were sent. Syncing
    // refreshes the rows of linked items and creates no links.
    for (const ordered_json& item : (*body)["items"]) {
        if (!isWorkReport(item))
            return badRequest();
        const std::string key = item["key"].get<std::string>();
        const auto link = threads.workLinkOfKey(request.userId, key);
        // An unlinked key isn't an error: it is answered with a null item, and no row is written
        // for it.
        if (!link) {
            items.push_back({{"key", key}, {"item", nullptr}});
            continue;
        }
        mirrorWorkItem(shapes, request, link->workItemId, link->threadId, item);
        items.push_back({{"key", key}, {"item", {{"id", link->workItemId}, {"link", {{"threadId", link->threadId}}}}}});
    }
    return jsonReply(200, ordered_json{{"data", {{"items", std::move(items)}}}});
}

// Tells the fixed work items of the sample from unknown ids, since the sample's aren't stored
// links.
bool isSampleWork(const std::string& workItemId)
{
    const auto& linked = detailSample()["work"]["linked"];
    return std::any_of(linked.begin(), linked.end(), [&](const ordered_json& item) { return item["id"] == workItemId; });
}

Reply unlinkWork(ThreadStore& threads, const RouteRequest& request)
{
    const std::string& workItemId = request.params.at("id");
    // A stored link is tried first. If there is none, an id from the sample is recorded as
    // unlinked, which detailJSON then filters out. Testing isSampleWork first keeps unknown ids
    // from being recorded.
    const bool unlinked = threads.unlinkWork(request.userId, workItemId).has_value()
        || (isSampleWork(workItemId) && threads.unlinkSampleWork(request.userId, workItemId));
    if (!unlinked)
        return notFound();
    return workItemReply(workItemId, std::nullopt);
}

} // namespace

// Counts on the finished detail, so the number agrees with the messages the detail shows as "new".
// The sample's one message plus one stored mail give 2; marking either as seen or dismissed makes
// it 1.
std::int64_t threadNewEmailCount(const ThreadStore& threads, const ThreadStore::Thread& thread)
{
    const ordered_json detail = detailJSON(threads, thread);
    const auto& messages = detail["incomingMessages"];
    return std::count_if(messages.begin(), messages.end(), [](const ordered_json& m) { return m["state"] == "new"; });
}

// Adds a mail to a Thread from outside the routes, through a ThreadStore of its own on the same
// Store. It returns the new mail's id, or none when the user has no such Thread. The row is copied
// after the mail is stored, so that its new-mail count includes it.
std::optional<std::string> addIncomingMail(Store& store, ShapeLog& shapes, const std::string& userId,
    const std::string& threadId, const std::string& subject, const std::string& snippet)
{
    ThreadStore threads(store);
    if (!threads.thread(userId, threadId))
        return std::nullopt;
    const std::string id = crypto::newId("in-");
    threads.addIncomingMail(threadId,
        {id, "Dana Reyes", "dana@example.com", subject, snippet, nowDate(), crypto::newId("gm-")});
    mirrorThread(threads, shapes, userId, threadId);
    return id;
}

// The archive date becomes the row's deletion date, so an archived Thread reads as deleted to
// clients of the shape. The caller supplies the update date.
ShapeLog::Row threadShapeRow(const ThreadStore::Thread& thread, const std::string& updatedAt)
{
    return {{"id", thread.id}, {"subject", thread.subject}, {"isFavorite", thread.isFavorite ? "true" : "false"},
        {"listSection", thread.listSection}, {"workspaceId", thread.workspaceId}, {"ttsStatus", thread.ttsStatus},
        {"createdAt", thread.createdAt}, {"updatedAt", updatedAt}, {"deletedAt", thread.archivedAt}};
}

// The handlers keep references to store and shapes, so both must outlive the router. The
// ThreadStore is shared by the handlers through a shared_ptr.
void addThreadRoutes(Router& router, Store& store, ShapeLog& shapes)
{
    const auto threads = std::make_shared<ThreadStore>(store);
    // Registers a handler together with the copy to the shape row. It takes a plain function
    // pointer, so a lambda passed here can't capture anything.
    const auto add = [&router, &shapes, threads](
                         const char* method, const std::string& pattern, Reply (*handler)(ThreadStore&, const RouteRequest&)) {
        // method is captured as a pointer and read again on each request, so it has to be a string
        // literal or something that lives as long.
        router.add(method, pattern, true, [&shapes, threads, handler, method](const RouteRequest& request) {
            Reply reply = handler(*threads, request);
            // Reads and refused requests change nothing worth copying. The integer division
            // accepts any status from 200 to 299.
            if (std::string_view(method) != "GET" && reply.status / 100 == 2)
                mirrorToShape(*threads, shapes, request);
            return reply;
        });
    };
    const std::string thread = "/api/private/mobile/threads/{id}";
    // Handlers that take a const ThreadStore don't match the function pointer type, so a small
    // lambda adapts them.
    add("GET", "/api/private/mobile/threads", [](ThreadStore& s, const RouteRequest& r) { return threadList(s, r); });
    add("GET", "/api/private/mobile/threads/archived",
        [](ThreadStore& s, const RouteRequest& r) { return archivedList(s, r); });
    add("GET", "/api/private/mobile/threads/next-meetings", nextMeetings);
    add("POST", "/api/private/mobile/threads/icons", labelIcons);
    // Registered directly because the handler also needs the ShapeLog, which add doesn't pass on.
    router.add("GET", thread, true,
        [&shapes, threads](const RouteRequest& request) { return threadDetail(*threads, shapes, request); });
    add("PUT", thread, updateSubject);
    add("DELETE", thread, archive);
    add("PUT", thread + "/favorite", setFavorite);
    add("POST", thread + "/incoming/{messageId}/{action}", markIncomingMessage);
    // A status read that finds the render finished changes the Thread, so its row follows.
    router.add("GET", thread + "/tts", true, [&shapes, threads](const RouteRequest& request) {
        // The status is compared before and after the call, so the row is written just when the
        // read changed it. add would skip the copy here, since this is a GET.
        const auto before = threads->thread(request.userId, threadId(request));
        Reply reply = threadSpeech(*threads, request);
        const auto after = threads->thread(request.userId, threadId(request));
        if (before && after && before->ttsStatus != after->ttsStatus)
            mirrorToShape(*threads, shapes, request);
        return reply;
    });
    add("POST", thread + "/tts", requestThreadSpeech);
    add("POST", thread + "/status/dismiss", dismissStatus);
    add("DELETE", thread + "/status/dismiss", showStatus);
    add("POST", thread + "/status/refresh", refreshStatus);
    add("GET", thread + "/status/refresh", statusRefreshState);
    add("POST", thread + "/recommended-actions/{actionId}/open",
        [](ThreadStore& s, const RouteRequest& r) { return openRecommendedAction(s, r); });
    add("POST", thread + "/resolve", [](ThreadStore& s, const RouteRequest& r) {
        return fileThread(s, r, ThreadStore::Filing{"resolved", "resolved", std::nullopt, false});
    });
    add("DELETE", thread + "/resolve", unresolve);
    add("PUT", thread + "/user-state", setUserState);
    add("POST", thread + "/updates", [](ThreadStore& s, const RouteRequest& r) { return createUpdate(s, r); });
    add("PUT", thread + "/signal", sendSignal);
    // Needs the Store and the ShapeLog too, so it bypasses add and repeats the copy to the
    // Thread's row itself.
    router.add("POST", thread + "/actions", true, [&store, &shapes, threads](const RouteRequest& request) {
        Reply reply = startAction(store, shapes, *threads, request);
        if (reply.status / 100 == 2)
            mirrorToShape(*threads, shapes, request);
        return reply;
    });
    add("POST", thread + "/restore", restore);
    add("PATCH", "/api/private/threads/{id}", moveToWorkspace);
    // No "{id}" in this path, so the copy that add performs finds nothing to do.
    add("POST", "/api/private/threads", startReindex);
    add("GET", "/api/private/threads/status", reindexStatus);
    router.add("GET", "/api/private/mobile/actions/capabilities", true, capabilities);
    // The work routes write their own "Asset" rows and leave the Thread's row alone, so they don't
    // go through add.
    router.add("POST", "/api/private/cli/v1/work/link", true,
        [threads, &shapes](const RouteRequest& request) { return linkWork(*threads, shapes, request); });
    router.add("POST", "/api/private/cli/v1/work/sync", true,
        [threads, &shapes](const RouteRequest& request) { return syncWork(*threads, shapes, request); });
    // The id in this path is a work item, not a Thread; going through add would look it up as a
    // Thread.
    router.add("DELETE", "/api/private/cli/v1/work/items/{id}/link", true,
        [threads](const RouteRequest& request) { return unlinkWork(*threads, request); });
}

} // namespace keldra::devserver
