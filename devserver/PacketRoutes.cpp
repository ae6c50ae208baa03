/*
 * Keeps each design packet as one JSON document per user and asset in SQLite, and serves it over
 * HTTP routes that read it, edit its pull request list, save a file or tick a task. The edit
 * routes share one path: read the document, let a small callback change the copy in memory,
 * recompute what is derived from the files, store it, then update the asset's row. Validation,
 * structure and task progress are derived from the file texts, so they must be refreshed after a
 * change to the files and before the document is stored or summarised. Seeding builds its sample
 * packets through the same helpers, so they have the same shape as edited ones.
 */
#include "devserver/PacketRoutes.h"

#include "devserver/AdapterRoutes.h"
#include "devserver/Crypto.h"
#include "devserver/DocumentRoutes.h"
#include "devserver/Reply.h"
#include "devserver/RequestBody.h"
#include "devserver/Router.h"
#include "devserver/ShapeLog.h"
#include "devserver/Store.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <regex>
#include <sstream>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

// The whole packet sits in one JSON column, so a change rewrites the full document. The composite
// key gives a user at most one packet per asset and lets two users hold packets for the same asset
// id.
constexpr const char* packetSchema = R"sql(
CREATE TABLE IF NOT EXISTS packets (
    user_id TEXT NOT NULL,
    asset_id TEXT NOT NULL,
    document TEXT NOT NULL,
    PRIMARY KEY (user_id, asset_id)
);
)sql";

// Fixes the order in which present, missing and structure are reported, whatever order the
// document's own files array has. A file with another name still sits in the packet but gets no
// structure and counts as neither present nor missing.
const std::vector<std::string> packetFileOrder{"proposal.md", "design.md", "requirements.md", "tasks.md"};

// The headings a file should have, in the order in which missing ones are listed. For
// requirements.md and tasks.md the list is empty, so none of their sections is marked required.
std::vector<std::string> expectedHeadings(const std::string& path)
{
    if (path == "proposal.md")
        return {"Why", "What changes"};
    if (path == "design.md")
        return {"Context", "Decisions", "Risks"};
    return {};
}

std::string lowered(std::string text)
{
    // The cast matters: std::tolower has undefined behaviour for a negative char, which the bytes
    // of non-ASCII UTF-8 text can be.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Turns a heading into a key of letters, digits and single dashes: "What changes" becomes
// "what-changes" and "1. Store" becomes "1-store".
std::string sectionKey(const std::string& title)
{
    std::string key;
    for (const char c : lowered(title)) {
        // A run of other characters adds one dash, because a second is skipped while the key
        // already ends in one; here the dot and the space after "1" give a single dash. The empty
        // check keeps a dash from coming first.
        if (std::isalnum(static_cast<unsigned char>(c)))
            key += c;
        else if (!key.empty() && key.back() != '-')
            key += '-';
    }
    // Punctuation at the end of a title, as in "Why?", would otherwise leave "why-".
    while (!key.empty() && key.back() == '-')
        key.pop_back();
    return key;
}

// Splits at "\n" and drops it. A last line with or without its newline gives the same result, so
// text rebuilt from these lines does not show which it was.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        result.push_back(line);
    return result;
}

// The lines as one text without the blank lines around it.
std::string joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const std::string& part : parts)
        text += part + "\n";
    // Only newlines are skipped at the front, so the indentation of the first line with text
    // survives; at the end spaces go too. The parts "", "Drafts get lost." and "" give "Drafts get
    // lost."
    const auto first = text.find_first_not_of("\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \n") + 1 - first);
}

// The hash covers the trimmed body, so adding or removing blank lines around a section leaves its
// bodyHash alone, while the file's contentHash, taken over the raw text, does change.
ordered_json textBlock(const std::vector<std::string>& body)
{
    const std::string text = joined(body);
    return {{"body", text}, {"bodyHash", crypto::sha256Hex(text)}};
}

// Reads the group number from a title such as "1. Store", which gives 1; "Store" or "1 Store"
// gives nothing. The limit of nine digits keeps std::stoll within range, so it cannot throw here.
std::optional<std::int64_t> leadingNumber(const std::string& title)
{
    static const std::regex numbered(R"(^(\d{1,9})\..*)");
    std::smatch match;
    if (!std::regex_match(title, match, numbered))
        return std::nullopt;
    return std::stoll(match[1]);
}

// The file's preamble and "## " sections, the expected headings it lacks and, for the tasks file,
// its checklist items.
ordered_json fileStructure(const std::string& path, const std::string& content)
{
    // Groups are the box mark, an optional id and the title. "- [x] T-1 Add the Thread id to
    // drafts" gives "x", "T-1" and the rest; without an id of that form the second group stays
    // unmatched and the text after the box is the title.
    static const std::regex taskLine(R"(^\s*- \[( |x|X)\] (?:(T-\d+) )?(.*)$)");
    std::vector<std::string> preamble;
    ordered_json sections = ordered_json::array();
    ordered_json tasks = ordered_json::array();
    std::optional<std::string> title;
    std::vector<std::string> body;
    const std::vector<std::string> expected = expectedHeadings(path);
    // Turns the lines gathered so far into a section. It does nothing until a heading has been
    // seen, which keeps the preamble from becoming a section without a title. The comparison with
    // the expected headings ignores case, so "## why" counts as "Why".
    const auto closeSection = [&] {
        if (!title)
            return;
        ordered_json block = textBlock(body);
        const bool required = std::any_of(expected.begin(), expected.end(),
                                          [&](const std::string& heading) { return lowered(heading) == lowered(*title); });
        sections.push_back({{"key", sectionKey(*title)}, {"title", *title}, {"body", block["body"]},
                            {"bodyHash", block["bodyHash"]}, {"required", required}});
    };
    for (const std::string& line : lines(content)) {
        std::smatch match;
        // Matches only at the start of the line and only with the space, so "### Detail" stays in
        // the body of its section. The previous section has to be closed before title and body are
        // overwritten.
        if (line.rfind("## ", 0) == 0) {
            closeSection();
            title = line.substr(3);
            body.clear();
            continue;
        }
        // A checklist line is recorded as a task and still goes into the section's body below, so
        // the body text stays complete.
        if (path == "tasks.md" && std::regex_match(line, match, taskLine)) {
            ordered_json task{{"title", match[3].str()}, {"done", match[1] != " "}};
            if (match[2].matched)
                task["id"] = match[2].str();
            // The group comes from the section the task stands in: tasks under "## 2. List" get 2.
            // Before the first heading, or under a heading without a number, the task has no group
            // field.
            if (const auto group = title ? leadingNumber(*title) : std::nullopt)
                task["group"] = *group;
            tasks.push_back(task);
        }
        (title ? body : preamble).push_back(line);
    }
    // A section is otherwise closed only by the next heading, so without this call the last one
    // would be lost.
    closeSection();
    ordered_json missing = ordered_json::array();
    for (const std::string& heading : expected)
        if (std::none_of(sections.begin(), sections.end(),
                         [&](const ordered_json& section) { return lowered(section["title"]) == lowered(heading); }))
            missing.push_back(heading);
    ordered_json structure{{"path", path}, {"editable", path != "tasks.md"}, {"preamble", textBlock(preamble)},
                           {"sections", sections}};
    // The tasks file carries its tasks, the others their missing headings, so a reader of the
    // structure must look at the path to know which field is there.
    if (path == "tasks.md")
        structure["tasks"] = tasks;
    else
        structure["missingHeadings"] = missing;
    return structure;
}

// Builds the whole entry at once so that contentHash cannot fall out of step with content. Replace
// an entry through this function rather than setting its content alone, since a later save is
// checked against that hash.
ordered_json packetFile(const std::string& path, const std::string& content, const std::string& updatedBy)
{
    return {{"path", path}, {"content", content}, {"contentHash", crypto::sha256Hex(content)}, {"updatedBy", updatedBy}};
}

// Validation, structure and task counts follow the files.
void refreshDerived(ordered_json& document)
{
    // These arrays are rebuilt from the file texts on each call, so calling it again on an
    // unchanged document gives the same result.
    ordered_json present = ordered_json::array();
    ordered_json missing = ordered_json::array();
    ordered_json structure = ordered_json::array();
    for (const std::string& path : packetFileOrder) {
        const auto file = std::find_if(document["files"].begin(), document["files"].end(),
                                       [&](const ordered_json& f) { return f["path"] == path; });
        if (file == document["files"].end()) {
            missing.push_back(path);
            continue;
        }
        present.push_back(path);
        structure.push_back(fileStructure(path, (*file)["content"]));
    }
    document["validation"] = {{"valid", true}, {"issues", ordered_json::array()}, {"present", present}, {"missing", missing}};
    document["structure"] = structure;
    for (const ordered_json& file : structure)
        if (file["path"] == "tasks.md") {
            // Progress is written only when the packet has a tasks.md; otherwise the field is left
            // as it was, which for a new packet means absent. Two ticked tasks out of three give a
            // total of 3 and a done of 2.
            const auto done = std::count_if(file["tasks"].begin(), file["tasks"].end(),
                                            [](const ordered_json& task) { return task["done"].get<bool>(); });
            document["packet"]["progress"] = {{"total", file["tasks"].size()}, {"done", done}};
        }
}

std::optional<ordered_json> readPacket(SQLite::Database& db, const std::string& userId, const std::string& assetId)
{
    // The table must exist before the statement is prepared, as SQLite reports an unknown table at
    // that point. With it, a read on a fresh database finds no packet instead of failing.
    db.exec(packetSchema);
    SQLite::Statement query(db, "SELECT document FROM packets WHERE user_id = ? AND asset_id = ?");
    query.bind(1, userId);
    query.bind(2, assetId);
    if (!query.executeStep())
        return std::nullopt;
    return ordered_json::parse(query.getColumn(0).getString());
}

// Replaces the user's earlier document for the same asset, if there is one. It writes the packet
// alone; the asset's row is the caller's task.
void storePacket(Store& store, const std::string& userId, const ordered_json& document)
{
    store.withDatabase([&](SQLite::Database& db) {
        db.exec(packetSchema);
        SQLite::Statement insert(db, "INSERT OR REPLACE INTO packets (user_id, asset_id, document) VALUES (?, ?, ?)");
        insert.bind(1, userId);
        insert.bind(2, document["packet"]["assetId"].get<std::string>());
        insert.bind(3, document.dump());
        insert.exec();
    });
}

// The asset row's "packetSummary" column.
std::string rowSummary(const ordered_json& document)
{
    // A packet without a tasks.md has no progress field, and the default makes its row say 0 of 0.
    const ordered_json progress = document["packet"].value("progress", ordered_json{{"total", 0}, {"done", 0}});
    return ordered_json{{"name", document["packet"]["name"]}, {"state", document["packet"]["state"]},
                        {"done", progress["done"]}, {"total", progress["total"]}}
        .dump();
}

// A change of the packet is a change of its asset: the row's summary and update time follow.
void writePacket(Store& store, ShapeLog& shapes, const std::string& userId, const ordered_json& document)
{
    // The packet is stored before the row's update goes to the shape log, so whatever reacts to
    // the row can already read the new packet.
    storePacket(store, userId, document);
    shapes.update(userId, "Asset", {{"id", document["packet"]["assetId"].get<std::string>()},
                                    {"packetSummary", rowSummary(document)}, {"updatedAt", internetNow()}});
}

using PacketChange = std::function<std::optional<Reply>(ordered_json& document, const ordered_json& body)>;

// Reads the packet, refuses an archived one, applies the change and answers with the packet.
Reply changePacket(Store& store, ShapeLog& shapes, const RouteRequest& request, const PacketChange& change)
{
    // The checks run in a fixed order: a malformed body gives 400 before the database is read,
    // then an unknown packet 404, then an archived one 409. The callbacks can therefore rely on a
    // body that is an object and a packet that is open to change.
    const std::optional<ordered_json> body = objectBody(request);
    if (!body)
        return badRequest();
    std::optional<ordered_json> document = store.withDatabase(
        [&](SQLite::Database& db) { return readPacket(db, request.userId, request.params.at("id")); });
    if (!document)
        return notFound();
    if ((*document)["packet"]["state"] == "archived")
        return errorReply(409, "This packet is archived", "archived");
    // A callback returns a reply to refuse and nothing to accept. It works on a copy in memory, so
    // a refusal halfway through leaves the stored packet as it was.
    if (std::optional<Reply> refused = change(*document, *body))
        return *refused;
    // Has to come before the write: the stored document holds the derived fields, and the row's
    // summary takes its counts from the progress computed here.
    refreshDerived(*document);
    writePacket(store, shapes, request.userId, *document);
    return jsonReply(200, *document);
}

// Adds, confirms or removes one pull request, found by its url. The link's form is checked only
// for "add"; the other actions need an entry that is already listed, and an unknown action on a
// listed url gives 400.
std::optional<Reply> editPullRequests(ordered_json& document, const ordered_json& body)
{
    // Accepts a link with or without a final slash and captures the number, held to nine digits so
    // that std::stoll stays in range: ".../pull/42" gives 42.
    static const std::regex pullLink(R"(^https://github\.com/[^/\s]+/[^/\s]+/pull/(\d{1,9})/?$)");
    if (!body.contains("action") || !body["action"].is_string() || !body.contains("url") || !body["url"].is_string())
        return badRequest();
    const std::string action = body["action"];
    const std::string url = body["url"];
    ordered_json& list = document["packet"]["pullRequests"];
    // Reading a key that is not there creates a null, so a packet without pull requests arrives
    // here as null. It must become an array before the search and the push.
    if (!list.is_array())
        list = ordered_json::array();
    // Urls are compared as exact strings, so confirm and remove have to send the url just as it is
    // stored.
    const auto found = std::find_if(list.begin(), list.end(), [&](const ordered_json& pr) { return pr["url"] == url; });
    if (action == "add") {
        std::smatch match;
        if (!std::regex_match(url, match, pullLink))
            return errorReply(422, "That is not a GitHub pull request link", "INVALID_PULL_REQUEST");
        // Adding a url that is already listed changes nothing in its entry, not even its confirmed
        // flag, and still answers with the packet. A link added by the user counts as confirmed
        // from the start.
        if (found == list.end())
            list.push_back({{"url", url}, {"number", std::stoll(match[1])}, {"title", nullptr}, {"state", "open"},
                            {"source", "user"}, {"confirmed", true}, {"addedAt", internetNow()}});
        return std::nullopt;
    }
    if (found == list.end())
        return notFound();
    if (action == "confirm") {
        (*found)["confirmed"] = true;
        // The reason explains why an unconfirmed pull request was suggested, so it goes once the
        // user has confirmed it. Erasing a key that is absent does nothing, and confirming twice
        // is harmless.
        found->erase("reason");
    } else if (action == "remove") {
        list.erase(found);
    } else {
        return badRequest();
    }
    return std::nullopt;
}

// Replaces the text of a file the packet already has; a path it lacks gives 404 rather than a new
// file.
std::optional<Reply> saveFile(ordered_json& document, const ordered_json& body)
{
    for (const char* key : {"path", "content", "baseHash"})
        if (!body.contains(key) || !body[key].is_string())
            return badRequest();
    auto& files = document["files"];
    const auto file = std::find_if(files.begin(), files.end(), [&](const ordered_json& f) { return f["path"] == body["path"]; });
    if (file == files.end())
        return notFound();
    // The client sends the hash of the text it started from. If the stored hash differs, someone
    // saved in between, and the 409 keeps that text from being overwritten.
    if ((*file)["contentHash"] != body["baseHash"])
        return errorReply(409, "The file changed since it was read", "conflict");
    *file = packetFile(body["path"], body["content"], "user");
    return std::nullopt;
}

// Ticks or unticks one task by rewriting a single character of tasks.md. It needs no base hash,
// since it edits the current text rather than replacing it with the client's.
std::optional<Reply> setTask(ordered_json& document, const ordered_json& body)
{
    if (!body.contains("taskId") || !body["taskId"].is_string() || !body.contains("done") || !body["done"].is_boolean())
        return badRequest();
    auto& files = document["files"];
    const auto file = std::find_if(files.begin(), files.end(), [](const ordered_json& f) { return f["path"] == "tasks.md"; });
    if (file == files.end())
        return notFound();
    // The bracket before and the space after the id make the match exact: "] T-1 " is not found in
    // the line of T-10.
    const std::string marker = std::string("] ") + body["taskId"].get<std::string>() + " ";
    std::vector<std::string> text = lines((*file)["content"]);
    const auto line = std::find_if(text.begin(), text.end(), [&](const std::string& l) {
        return l.find(marker) != std::string::npos && l.find("- [") != std::string::npos;
    });
    if (line == text.end())
        return notFound();
    // Three characters past the start of "- [" is the mark itself: in "- [ ] T-3 Show a draft's
    // state" that is index 3, the blank between the brackets.
    const auto box = line->find("- [") + 3;
    (*line)[box] = body["done"].get<bool>() ? 'x' : ' ';
    // Blank lines come back from the split as empty strings and are kept. The text always ends
    // with a newline afterwards, even if it had none before.
    std::string content;
    for (const std::string& l : text)
        content += l + "\n";
    *file = packetFile("tasks.md", content, "user");
    return std::nullopt;
}

// Leaves out validation, structure and progress, so the result must go through refreshDerived
// before it is stored. The files are marked as written by "keldra", while later edits mark them
// "user".
ordered_json newPacket(const std::string& assetId, const std::string& title, const std::string& name,
                       const std::string& state, const std::vector<std::pair<std::string, std::string>>& files)
{
    ordered_json document{{"packet",
                           {{"id", "packet-" + assetId}, {"assetId", assetId}, {"title", title}, {"name", name},
                            {"state", state}, {"repo", {{"identity", "github.com/keldra/threads"}}}}},
                          {"files", ordered_json::array()}};
    for (const auto& [path, content] : files)
        document["files"].push_back(packetFile(path, content, "keldra"));
    return document;
}

// A packet that is still open to edits and has gaps to show: requirements.md and tasks.md are
// missing, so it has no progress, and design.md lacks the "Risks" heading. Its pull request is
// unconfirmed and carries a reason, which gives "confirm" something to act on.
ordered_json handedOffPacket()
{
    ordered_json document = newPacket(handedOffPacketAssetId, "Drafts by Thread", "threads-drafts", "handed-off",
        {{"proposal.md", "Drafts written for a Thread are kept with it, so a reply can be picked up where it was left.\n\n"
                         "## Why\n\nDrafts get lost when a Thread is closed.\n\n"
                         "## What changes\n\n- Each Thread keeps its drafts.\n- The list shows a draft's state.\n"},
         {"design.md", "## Context\n\nThreads hold messages; drafts live in the document store.\n\n"
                       "## Decisions\n\n1. A draft carries its Thread's id.\n2. The Thread's list reads drafts by that id.\n"}});
    document["packet"]["pullRequests"] = ordered_json::array(
        {{{"url", "https://github.com/keldra/threads/pull/42"}, {"number", 42}, {"title", "Keep drafts with their Thread"},
          {"state", "open"}, {"source", "branch"}, {"confirmed", false},
          {"reason", "Opened from the branch threads-drafts."}, {"addedAt", "2025-01-11T09:00:00.000Z"}}});
    return document;
}

// A packet with all four files and the expected headings, two of its three tasks done. Its state
// makes the edit routes answer 409, while reading it still works.
ordered_json archivedPacket()
{
    ordered_json document = newPacket(archivedPacketAssetId, "Drafts by Thread (first cut)", "threads-drafts-v1", "archived",
        {{"proposal.md", "## Why\n\nA first cut of drafts kept with their Thread.\n\n## What changes\n\n- Drafts list.\n"},
         {"design.md", "## Context\n\nThe first cut.\n\n## Decisions\n\n1. Drafts by Thread id.\n\n## Risks\n\nNone known.\n"},
         {"requirements.md", "## Requirements\n\n- A draft belongs to one Thread.\n"},
         {"tasks.md", "## 1. Store\n\n- [x] T-1 Add the Thread id to drafts\n- [x] T-2 Read drafts by Thread\n\n"
                      "## 2. List\n\n- [ ] T-3 Show a draft's state\n"}});
    // The open task named here is T-3 in the tasks file above. It is written out by hand, so the
    // two must be changed together.
    document["packet"]["archive"] = {{"archivedAt", "2025-01-08T17:00:00.000Z"}, {"startCommit", "4be1f0c"},
                                     {"endCommit", "9d02e7a"},
                                     {"changedFiles", {"threads/ThreadDrafts.cpp", "threads/ThreadDrafts.h"}},
                                     {"openTasks", {"Show a draft's state"}}};
    document["packet"]["sessions"] = ordered_json::array(
        {{{"id", "session-1"}, {"agent", "claude"}, {"device", {{"id", "device-1"}, {"label", "Workstation"}}},
          {"branch", "threads-drafts-v1"}, {"prUrl", "https://github.com/keldra/threads/pull/17"},
          {"sessionUrl", "https://claude.ai/code/session-1"}, {"lastActiveAt", "2025-01-08T16:40:00.000Z"}}});
    document["packet"]["pullRequests"] = ordered_json::array(
        {{{"url", "https://github.com/keldra/threads/pull/17"}, {"number", 17}, {"title", "Drafts by Thread"},
          {"state", "merged"}, {"mergedAt", "2025-01-08T16:55:00.000Z"}, {"source", "session"}, {"confirmed", true},
          {"addedAt", "2025-01-08T12:00:00.000Z"}}});
    return document;
}

// Two computers that run designs for the user: one ready on the demo repository, one paused.
ordered_json codebaseWorkers()
{
    // Derives the fingerprint from the commit, so "9d02e7a" gives "tree-9d02e7a" and different
    // commits give different fingerprints.
    const auto reading = [](const char* commit) {
        return ordered_json{{"identity", "github.com/keldra/threads"}, {"branch", "main"}, {"commit", commit},
                            {"treeFingerprint", std::string("tree-") + commit}};
    };
    return {{"workers",
             {{{"id", "worker-studio"}, {"label", "Keldra on studio"}, {"status", "online"}, {"pauseReason", nullptr},
               {"repository", {{"identity", "github.com/keldra/threads"}, {"branch", "main"}}},
               {"currentReading", reading("9d02e7a")}, {"lastHeartbeatAt", "2025-01-11T09:28:00.000Z"}, {"ready", true}},
              {{"id", "worker-laptop"}, {"label", "Keldra on laptop"}, {"status", "paused"},
               {"pauseReason", "The checkout has uncommitted changes."},
               {"repository", {{"identity", "github.com/keldra/threads"}}}, {"currentReading", reading("4be1f0c")},
               {"lastHeartbeatAt", "2025-01-10T18:02:00.000Z"}, {"ready", false}}}}};
}

} // namespace

// The handlers hold the store and the shape log by reference, so both must outlive the router.
void addPacketRoutes(Router& router, Store& store, ShapeLog& shapes)
{
    router.add("GET", "/api/private/mobile/codebase/workers", true,
               [](const RouteRequest&) { return jsonReply(200, codebaseWorkers()); });
    const std::string packet = "/api/private/mobile/assets/{id}/packet";
    // Answers with the document as stored, derived fields included, without recomputing them. The
    // lookup includes the user's id, so another user's packet gives 404 like one that does not
    // exist.
    router.add("GET", packet, true, [&store](const RouteRequest& request) {
        const std::optional<ordered_json> document = store.withDatabase(
            [&](SQLite::Database& db) { return readPacket(db, request.userId, request.params.at("id")); });
        return document ? jsonReply(200, *document) : notFound();
    });
    router.add("PUT", packet + "/pull-requests", true, [&store, &shapes](const RouteRequest& request) {
        return changePacket(store, shapes, request, editPullRequests);
    });
    router.add("PUT", packet + "/file", true, [&store, &shapes](const RouteRequest& request) {
        return changePacket(store, shapes, request, saveFile);
    });
    router.add("PUT", packet + "/task", true, [&store, &shapes](const RouteRequest& request) {
        return changePacket(store, shapes, request, setTask);
    });
}

// Seeds three design assets, of which the first two get packets. The third has none, so asking for
// its packet gives 404.
void seedPackets(ShapeLog& shapes, Store& store, const std::string& userId)
{
    storeAssets(store, userId,
                {{handedOffPacketAssetId, std::nullopt, std::nullopt, "design-doc", "Drafts by Thread",
                  "Drafts written for a Thread are kept with it.", "2025-01-11T09:30:00.000Z"},
                 {archivedPacketAssetId, std::nullopt, std::nullopt, "design-doc", "Drafts by Thread (first cut)",
                  "The first cut of drafts kept with their Thread.", "2025-01-08T17:00:00.000Z"},
                 {packetlessDesignAssetId, std::nullopt, std::nullopt, "design-doc", "Search ranking notes",
                  "# Search ranking notes\n\nRecent Threads rank above older ones with the same words.",
                  "2025-01-07T10:00:00.000Z"}});
    // Each document is copied out of the list because the elements of an initializer list are
    // const and refreshDerived changes its argument.
    for (ordered_json document : {handedOffPacket(), archivedPacket()}) {
        // Must come first: a new packet has no progress yet, so without this the archived one's
        // row would say 0 of 0 instead of 2 of 3, and the stored document would lack its
        // structure.
        refreshDerived(document);
        storePacket(store, userId, document);
        publishAsset(store, shapes, userId, document["packet"]["assetId"], {{"packetSummary", rowSummary(document)}});
    }
    // Published without a packetSummary, since there is no packet to sum up.
    publishAsset(store, shapes, userId, packetlessDesignAssetId);
    addAdapterItems(store, userId, "asset",
                    {{{"id", handedOffPacketAssetId}, {"title", "Drafts by Thread"}},
                     {{"id", archivedPacketAssetId}, {"title", "Drafts by Thread (first cut)"}},
                     {{"id", packetlessDesignAssetId}, {"title", "Search ranking notes"}}},
                    "title");
}

} // namespace keldra::devserver
