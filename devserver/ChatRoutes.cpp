/*
 * Keeps one coding-agent session row per user and target in SQLite and serves the routes that
 * report, end and list it. A report is parsed first, then folded into the stored session and saved
 * inside one withDatabase callback, and the reply is built from the resulting session. Ending a
 * session rewrites the same row instead of deleting it, so its run counter survives. The skills
 * route reads that row to decide whether the coding skill is ready. applyChatAskReport feeds a
 * report from code through the same path as the POST route.
 */
#include "devserver/ChatRoutes.h"

#include "devserver/RequestBody.h"
#include "devserver/Router.h"
#include "devserver/Store.h"

#include <SQLiteCpp/Statement.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <array>
#include <optional>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

// One coding-agent session per chat or asset and user: the worker that holds it, what it read, and
// how many runs it has started (a run number only grows, so a new attachment is a new run).
constexpr const char* chatSchema = R"sql(
CREATE TABLE IF NOT EXISTS agent_sessions (
    user_id TEXT NOT NULL,
    target_kind TEXT NOT NULL,
    target_id TEXT NOT NULL,
    state TEXT NOT NULL,
    worker_id TEXT,
    reading TEXT,
    why TEXT,
    runs INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (user_id, target_kind, target_id)
);
)sql";

// Mirrors the non-key columns of agent_sessions. A default Session, with zero runs and no worker,
// stands for a target that has no row yet.
struct Session {
    std::string state;
    std::optional<std::string> workerId;
    // Compared as text in applyReport, so the same members in another order count as a different
    // reading, because ordered_json keeps insertion order.
    std::optional<std::string> reading; // JSON text
    std::optional<std::string> why;
    std::int64_t runs = 0;
};

// The kind is part of the primary key, so a chat and an asset with the same id keep separate
// sessions.
struct Target {
    std::string kind; // "chat" or "asset"
    std::string id;
};

// A checked request body. Unlike Session it holds the reading as parsed JSON, which applyReport
// dumps to text for comparing and storing.
struct SessionReport {
    std::string state;
    std::optional<std::string> workerId;
    std::optional<ordered_json> reading;
    std::optional<std::string> why;
};

std::optional<Session> loadSession(SQLite::Database& db, const std::string& userId, const Target& target)
{
    SQLite::Statement query(db,
        "SELECT state, worker_id, reading, why, runs FROM agent_sessions "
        "WHERE user_id = ? AND target_kind = ? AND target_id = ?");
    query.bind(1, userId);
    query.bind(2, target.kind);
    query.bind(3, target.id);
    // No row gives nullopt, which callers can tell apart from a stored session whose state is
    // "ended".
    if (!query.executeStep())
        return std::nullopt;
    return Session{query.getColumn(0).getString(), optionalText(query.getColumn(1)), optionalText(query.getColumn(2)),
        optionalText(query.getColumn(3)), query.getColumn(4).getInt64()};
}

void saveSession(SQLite::Database& db, const std::string& userId, const Target& target, const Session& session)
{
    // The conflict target repeats the table's primary key, so a second save for the same user and
    // target overwrites each non-key column. An empty optional therefore clears what was stored
    // before.
    SQLite::Statement upsert(db,
        "INSERT INTO agent_sessions (user_id, target_kind, target_id, state, worker_id, reading, why, runs) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (user_id, target_kind, target_id) DO UPDATE SET "
        "state = excluded.state, worker_id = excluded.worker_id, reading = excluded.reading, "
        "why = excluded.why, runs = excluded.runs");
    upsert.bind(1, userId);
    upsert.bind(2, target.kind);
    upsert.bind(3, target.id);
    upsert.bind(4, session.state);
    bindOptional(upsert, 5, session.workerId);
    bindOptional(upsert, 6, session.reading);
    bindOptional(upsert, 7, session.why);
    upsert.bind(8, session.runs);
    upsert.exec();
}

bool isOptionalString(const ordered_json& object, const char* key)
{
    // An absent key and an explicit null both pass. The contains check has to come first, since
    // operator[] on a const object must not be given a missing key.
    return !object.contains(key) || object[key].is_null() || object[key].is_string();
}

std::optional<std::string> memberText(const ordered_json& object, const char* key)
{
    if (!object.contains(key) || object[key].is_null())
        return std::nullopt;
    // get throws when the value is not a string, so parseReport runs isOptionalString on the key
    // before calling this.
    return object[key].get<std::string>();
}

// An attached session needs the worker that holds it and what that worker read.
std::optional<SessionReport> parseReport(const std::string& body)
{
    // With exceptions turned off, malformed text yields a discarded value. That value is not an
    // object, so the next check rejects it.
    const auto json = ordered_json::parse(body, nullptr, false);
    if (!json.is_object() || !json.contains("state") || !json["state"].is_string() || !isOptionalString(json, "workerId")
        || !isOptionalString(json, "why"))
        return std::nullopt;
    SessionReport report{json["state"].get<std::string>(), memberText(json, "workerId"), std::nullopt,
        memberText(json, "why")};
    if (json.contains("reading") && !json["reading"].is_null()) {
        // A reading of the wrong form rejects the whole report, even when the state is not
        // "attached" and the reading would not be stored.
        if (!isRepositoryReading(json["reading"]))
            return std::nullopt;
        report.reading = json["reading"];
    }
    // "attached" is the one state with extra requirements; other state strings pass as they are.
    // runReply relies on the worker id being present here.
    if (report.state == "attached" && (!report.workerId || !report.reading))
        return std::nullopt;
    return report;
}

// Dereferences workerId, so call it for attached sessions only. A chat session with runs at 3
// gives runId "chat-run-3" and revision "3".
ordered_json runReply(const Target& target, const Session& session)
{
    return {{"state", "attached"}, {"workerId", *session.workerId},
        {"runId", target.kind + "-run-" + std::to_string(session.runs)}, {"revision", std::to_string(session.runs)}};
}

// The same worker reporting the same reading again keeps its run; anything else attached starts
// a new one. Other states release the session.
ordered_json applyReport(Session& session, const Target& target, const SessionReport& report)
{
    const std::optional<std::string> reading = report.reading ? std::optional(report.reading->dump()) : std::nullopt;
    if (report.state != "attached") {
        // Drops the worker and the reading but carries the run count over. If run 3 is released,
        // the next attach becomes run 4 and its runId is not reused.
        session = Session{report.state, std::nullopt, std::nullopt, report.why, session.runs};
        ordered_json reply{{"state", report.state}};
        // The reply echoes the reporting worker although the stored session no longer names one.
        if (report.workerId)
            reply["workerId"] = *report.workerId;
        return reply;
    }
    // The state has to match too, because a release clears worker and reading: the same worker
    // coming back after one gets a new run.
    const bool sameRun = session.state == "attached" && session.workerId == report.workerId && session.reading == reading;
    // From an empty session, worker A with reading R gives run 1. A repeat of A and R stays at 1,
    // and worker B with R moves to 2. Attaching also clears an earlier why.
    if (!sameRun)
        session = Session{"attached", report.workerId, reading, std::nullopt, session.runs + 1};
    return runReply(target, session);
}

Reply reportSession(Store& store, const RouteRequest& request, const Target& target)
{
    const auto report = parseReport(request.http.body);
    if (!report)
        return badRequest();
    // Loading, applying and saving share one callback because the new run number is computed from
    // the row just read. A target without a row starts at zero runs, so its first attach is run 1.
    const ordered_json reply = store.withDatabase([&](SQLite::Database& db) {
        Session session = loadSession(db, request.userId, target).value_or(Session{});
        ordered_json answer = applyReport(session, target, *report);
        saveSession(db, request.userId, target, session);
        return answer;
    });
    return jsonReply(200, reply);
}

// Only the holding worker may end a session; without a worker id the session ends whoever holds it.
Reply endSession(Store& store, const RouteRequest& request, const Target& target)
{
    // An absent parameter must stay distinct from a given one, since absence means ending the
    // session regardless of its holder.
    const std::optional<std::string> workerId = request.http.has_param("workerId")
        ? std::optional(request.http.get_param_value("workerId"))
        : std::nullopt;
    const bool ended = store.withDatabase([&](SQLite::Database& db) {
        auto session = loadSession(db, request.userId, target);
        // A released session has no worker, so a request that names one does not match it and
        // changes nothing. A missing row or an already ended session also reports false.
        if (!session || session->state == "ended" || (workerId && session->workerId != workerId))
            return false;
        // Saving an "ended" row rather than deleting it keeps runs growing across sessions.
        saveSession(db, request.userId, target, Session{"ended", std::nullopt, std::nullopt, std::nullopt, session->runs});
        return true;
    });
    return jsonReply(200, ordered_json{{"ended", ended}});
}

// The command also serves as the skill's id in the reply.
struct PromptSkill {
    const char* command;
    const char* title;
    const char* description;
    const char* argumentHint; // null when none
};

// The size must equal the number of entries. A larger size would leave trailing entries with null
// pointers, which skill would then turn into strings.
constexpr std::array<PromptSkill, 8> chatPrompts{{
    {"catchup", "Catch up", "What moved, what is owed and by whom, for a thread, a person or everything",
        "Acme, or a person"},
    {"owed", "What I owe", "What is on your plate now, in one list", nullptr},
    {"prep", "Prepare for a meeting", "A short brief before a meeting: last conversations, open commitments, recent email",
        "Dana tomorrow"},
    {"recap", "Recap a meeting", "The decisions and action items of a meeting, each with who said it and when",
        "yesterday\u2019s standup"},
    {"find", "Find", "Find where something was said, with the sources, not a summary", "the pricing we quoted Acme"},
    {"draft", "Draft a document", "Write a document in the background: a proposal, a brief, a summary",
        "a proposal for the Acme pilot"},
    {"email", "Draft an email", "Draft an email from what you have discussed with them", "Dana about the contract"},
    {"research", "Research", "Gather and synthesize what your record holds on a question, in the background",
        "what have customers said about onboarding?"},
}};

constexpr std::array<PromptSkill, 3> documentPrompts{{
    {"tighten", "Tighten", "Make the open document shorter and clearer without losing anything", "the second section"},
    {"critique", "Critique", "What a careful reader would question in the open document", nullptr},
    {"summarize", "Summarize", "The open document in a few lines", nullptr},
}};

// ordered_json writes keys in the order they are added, so argumentHint sits between description
// and kind, and is left out altogether when null.
ordered_json skill(const std::string& id, const std::string& title, const std::string& description,
    const char* argumentHint, const std::string& kind, const std::string& status)
{
    ordered_json item{{"id", id}, {"command", id}, {"title", title}, {"description", description}};
    if (argumentHint)
        item["argumentHint"] = argumentHint;
    item["kind"] = kind;
    item["status"] = status;
    return item;
}

// The coding skill follows the session of the chat or asset the box belongs to: ready while a
// worker holds it, otherwise what the last report said.
ordered_json codingSkill(const std::string& platform, const std::optional<Session>& session)
{
    // Starts as "needs_setup", which the last branch below keeps; the other two overwrite it.
    ordered_json item = skill("coding", "Ask Codex",
        "Ask Codex a question about your codebase, answered from the code with file and line citations",
        "where is billing computed?", "coding", "needs_setup");
    // Tested before the session, so the phone gets "not_here" even while a worker is attached.
    if (platform == "iphone") {
        item["status"] = "not_here";
        item["reason"] = "needs_mac";
        item["fix"] = "Asking Codex needs Keldra on the Mac that has your codebase connected.";
        item["action"] = "open-mac";
    } else if (session && session->state == "attached") {
        item["status"] = "ready";
        // The worker id is present because applyReport stores "attached" together with the id that
        // parseReport required.
        item["device"] = *session->workerId;
    } else {
        // The reported why wins, then the bare state, then "no_session". A session that endSession
        // closed has no why and so gives "ended".
        item["reason"] = session && session->why ? *session->why : session ? session->state : "no_session";
        item["fix"] = "Connect your codebase in Keldra on this Mac.";
        item["action"] = "settings/codebase";
    }
    return item;
}

template <std::size_t N>
void appendPrompts(ordered_json& skills, const std::array<PromptSkill, N>& prompts)
{
    for (const PromptSkill& prompt : prompts)
        skills.push_back(skill(prompt.command, prompt.title, prompt.description, prompt.argumentHint, "prompt", "ready"));
}

std::optional<std::string> queryParam(const RouteRequest& request, const char* name)
{
    if (!request.http.has_param(name))
        return std::nullopt;
    return request.http.get_param_value(name);
}

Reply chatSkills(Store& store, const RouteRequest& request)
{
    const std::string surface = request.http.get_param_value("surface");
    const std::string platform = request.http.get_param_value("platform");
    // Both parameters are required: a missing one reads as an empty string, which matches none of
    // the accepted values.
    if ((surface != "chat" && surface != "document") || (platform != "mac" && platform != "iphone"))
        return errorReply(400, "Invalid skills query", "BAD_REQUEST");
    std::optional<Target> target;
    // A conversation id counts on the chat surface only and wins over an asset id there. On the
    // document surface it is ignored and assetId decides. With neither, no session is looked up.
    if (auto conversationId = queryParam(request, "conversationId"); conversationId && surface == "chat")
        target = Target{"chat", *conversationId};
    else if (auto assetId = queryParam(request, "assetId"))
        target = Target{"asset", *assetId};
    const std::optional<Session> session = target
        ? store.withDatabase([&](SQLite::Database& db) { return loadSession(db, request.userId, *target); })
        : std::nullopt;

    ordered_json skills = ordered_json::array();
    skills.push_back(skill("skills", "Skills", "What Keldra chat can do here, and how to fix what is not ready", nullptr,
        "status", "ready"));
    skills.push_back(codingSkill(platform, session));
    ordered_json python = skill("python", "Python", "Analyze data with Python in a notebook on your Mac",
        "chart the stock prices in my data", "python", "ready");
    // Python stays "ready" on the phone, unlike the coding skill; the note just says where it
    // runs.
    if (platform == "iphone")
        python["note"] = "Runs on your Mac";
    skills.push_back(std::move(python));
    if (surface == "chat")
        appendPrompts(skills, chatPrompts);
    else
        appendPrompts(skills, documentPrompts);
    return jsonReply(200, ordered_json{{"skills", std::move(skills)}});
}

// The handlers hold store by reference, so it must outlive the router's use of them, while kind
// and known are copied.
void addSessionRoutes(Router& router, Store& store, const std::string& pattern, const std::string& kind, ChatKnown known)
{
    router.add("POST", pattern, true, [&store, kind, known](const RouteRequest& request) {
        const std::string& id = request.params.at("id");
        // An empty known skips the check, as for assets. DELETE has no such check: a target
        // without a session gets "ended" false.
        if (known && !known(request.userId, id))
            return errorReply(404, "Chat not found", "not_found");
        return reportSession(store, request, Target{kind, id});
    });
    router.add("DELETE", pattern, true, [&store, kind](const RouteRequest& request) {
        return endSession(store, request, Target{kind, request.params.at("id")});
    });
}

} // namespace

std::optional<std::string> applyChatAskReport(
    Store& store, const std::string& userId, const std::string& conversationId, const std::string& report)
{
    // reportSession reads just the body and the user id, so a request built in memory with no path
    // parameters is enough. The known check lives in the route handler and does not apply here.
    httplib::Request http;
    http.method = "POST";
    http.body = report;
    const Reply reply = reportSession(store, RouteRequest{http, {}, userId}, Target{"chat", conversationId});
    if (reply.status != 200)
        return std::nullopt;
    return reply.body;
}

void addChatRoutes(Router& router, Store& store, ChatKnown known)
{
    // Creates the table before any handler can query it. Rows from an existing table are kept, run
    // counts included.
    store.withDatabase([](SQLite::Database& db) { db.exec(chatSchema); });
    router.add("GET", "/api/private/mobile/chat/skills", true,
        [&store](const RouteRequest& request) { return chatSkills(store, request); });
    addSessionRoutes(router, store, "/api/private/mobile/chat/{id}/ask-session", "chat", std::move(known));
    addSessionRoutes(router, store, "/api/private/mobile/assets/{id}/coding-agent-session", "asset", nullptr);
}

} // namespace keldra::devserver
