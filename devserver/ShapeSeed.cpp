#include "devserver/ShapeSeed.h"

#include "devserver/AdapterRoutes.h"
#include "devserver/CalendarRoutes.h"
#include "devserver/ChatSeed.h"
#include "devserver/DocumentRoutes.h"
#include "devserver/DocumentRunSeed.h"
#include "devserver/MemoryRoutes.h"
#include "devserver/MemoryRows.h"
#include "devserver/NotebookBuildSeed.h"
#include "devserver/PacketRoutes.h"
#include "devserver/NotebookDemoSeed.h"
#include "devserver/ShapeLog.h"
#include "devserver/ThreadRoutes.h"
#include "devserver/ThreadStore.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <map>

#include <nlohmann/json.hpp>

namespace keldra::devserver {

namespace {

constexpr int threadCount = 300;
constexpr int memoryCount = 200;
constexpr int taskCount = 200;
constexpr int conversationCount = 150;
constexpr int assetCount = 150;

constexpr std::array subjects = {"Quarterly planning", "Hiring a designer", "Board meeting prep", "Customer onboarding",
                                 "Pricing review", "Launch checklist", "Vendor contract", "Team offsite",
                                 "Security audit", "Roadmap feedback"};
// The sections the program files Threads under.
constexpr std::array sections = {"action", "other", "resolved"};
constexpr std::array assetTypes = {"document", "plan", "email_draft"};

// A day in the past, "days" before now, as an internet date-time.
std::string daysAgo(int days, int minutes = 0)
{
    using namespace std::chrono;
    const auto instant = floor<seconds>(system_clock::now()) - hours(24 * days) - std::chrono::minutes(minutes);
    const std::time_t time = system_clock::to_time_t(instant);
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &utc);
    return text;
}

std::string numbered(const char* prefix, int i)
{
    char text[48];
    std::snprintf(text, sizeof text, "%s-%04d", prefix, i);
    return text;
}

std::string pick(const auto& names, int i)
{
    return names[std::size_t(i) % names.size()];
}

using Row = ShapeLog::Row;

constexpr const char* seededWorkspaceId = "ws-seed-1";
constexpr const char* secondWorkspaceId = "ws-seed-2";
constexpr const char* slashedThreadId = "thr-seed/slash";
constexpr const char* seededIncomingMessageId = "in-demo-1";

ThreadStore::Thread seededThread(int i)
{
    ThreadStore::Thread thread;
    thread.id = numbered("thr-seed", i);
    thread.subject = pick(subjects, i) + " #" + std::to_string(i + 1);
    thread.createdAt = daysAgo(i / 3, i);
    thread.isFavorite = i % 9 == 0;
    thread.listSection = pick(sections, i);
    thread.userStatus = "unset";
    thread.ttsStatus = "none";
    return thread;
}

// A seeded Thread's row, with the list columns that only the seed knows.
Row seededThreadRow(const ThreadStore::Thread& thread, int i)
{
    Row row = threadShapeRow(thread, thread.createdAt);
    row["summary"] = "Notes and next steps for " + pick(subjects, i) + ".";
    row["messageCount"] = std::to_string(1 + i % 7);
    row["date"] = thread.createdAt;
    row["processingStatus"] = "completed";
    return row;
}

// A status line as the backend writes it into a Thread's data.
constexpr const char* seededStatus =
    R"({"state":"waiting","headline":"Waiting on the vendor's signed copy","asOf":"2025-01-03 10:30:00.000"})";

// The Threads that show the list's less common cases: an icon the program has no symbol for, a
// status line, a status line the user dismissed, one filed under each workspace, one archived.
void featureSeededRow(Row& row, int i)
{
    switch (i) {
    case 1:
        row["icon"] = "no.such.symbol";
        break;
    case 2:
        row["data"] = std::string(R"({"currentStatus":)") + seededStatus + "}";
        break;
    case 3:
        row["data"] = std::string(R"({"currentStatus":)") + seededStatus + R"(,"statusDismissal":)" + seededStatus + "}";
        break;
    case 4:
        row["workspaceId"] = seededWorkspaceId;
        break;
    case 8:
        row["workspaceId"] = secondWorkspaceId;
        break;
    default:
        break;
    }
}

void seedThreads(ShapeLog& log, ThreadStore& store, const std::string& userId)
{
    std::vector<Row> rows;
    // The program's thread table holds counts that may not be empty.
    const std::vector<ThreadStore::Thread> existing = store.all(userId);
    for (const ThreadStore::Thread& thread : existing) {
        rows.push_back(threadShapeRow(thread, thread.createdAt));
        rows.back()["messageCount"] = "0";
    }
    std::vector<ThreadStore::Thread> seeded;
    const std::size_t firstSeeded = rows.size();
    for (int i = 0; i < threadCount; ++i) {
        seeded.push_back(seededThread(i));
        rows.push_back(seededThreadRow(seeded.back(), i));
        featureSeededRow(rows.back(), i);
    }
    // An identifier that must travel as one encoded path segment.
    ThreadStore::Thread slashed = seededThread(threadCount);
    slashed.id = slashedThreadId;
    seeded.push_back(slashed);
    rows.push_back(seededThreadRow(slashed, threadCount));
    store.add(userId, seeded);
    // Every Thread's detail carries the demo reply; it is still new only on every fourth Thread.
    std::vector<std::pair<std::string, std::string>> seen;
    for (std::size_t i = 0; i < seeded.size(); ++i) {
        if (i % 4 != 0)
            seen.emplace_back(seeded[i].id, seededIncomingMessageId);
    }
    store.setMessageStates(seen, "seen");
    store.setWorkspace(userId, seeded[4].id, seededWorkspaceId);
    store.setWorkspace(userId, seeded[8].id, secondWorkspaceId);
    store.archive(userId, seeded[5].id, seeded[5].createdAt);
    rows[firstSeeded + 5]["deletedAt"] = seeded[5].createdAt;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& thread = i < firstSeeded ? existing[i] : seeded[i - firstSeeded];
        rows[i]["newEmailCount"] = std::to_string(threadNewEmailCount(store, thread));
    }
    log.upsertMany(userId, "Thread", rows);
}

std::vector<Row> workspaces()
{
    const std::string at = daysAgo(30);
    return {{{"id", seededWorkspaceId}, {"name", "Product launch"}, {"isFavorite", "false"}, {"createdAt", at},
                {"updatedAt", at}},
        {{"id", secondWorkspaceId}, {"name", "Hiring"}, {"isFavorite", "false"}, {"createdAt", at}, {"updatedAt", at}}};
}

// Context packs the generated memories are captured with; every fifth is a text note.
constexpr std::array captureTypes = {"meeting-notes", "1-1-notes", "standup", "user-interview", "text-note"};

std::vector<SeededMemory> generatedMemories(int count)
{
    std::vector<SeededMemory> memories;
    for (int i = 0; i < count; ++i) {
        const std::string captureType = pick(captureTypes, i);
        const bool note = captureType == "text-note";
        memories.push_back({numbered("mem-seed", i), (note ? "Notes on " : "Meeting about ") + pick(subjects, i),
            captureType, daysAgo(i / 2, i), "What was decided about " + pick(subjects, i) + ".",
            600 + 60 * (i % 50), i % 11 == 0});
    }
    return memories;
}

// The meeting JSON of a memory linked to yesterday's one-to-one, with the other linkable events of
// the demo calendar as its suggestions.
std::string linkedMeeting(const nlohmann::ordered_json& events)
{
    nlohmann::ordered_json link{{"event", nullptr}, {"suggestions", nlohmann::ordered_json::array()}};
    for (const auto& event : events) {
        if (!event.contains("calendarId"))
            continue;
        if (event["id"] == "ev-one-on-one") {
            link["event"] = {{"providerId", event["providerId"]}, {"calendarId", event["calendarId"]},
                {"eventId", event["id"]}, {"source", "auto"},
                {"snapshot", {{"title", event["title"]}, {"scheduledStart", event["start"]},
                                 {"scheduledEnd", event["end"]}, {"url", event["url"]}, {"invitees", event["invitees"]}}}};
        } else {
            link["suggestions"].push_back({{"providerId", event["providerId"]}, {"calendarId", event["calendarId"]},
                {"eventId", event["id"]}, {"title", event["title"]}, {"start", event["start"]}});
        }
    }
    return nlohmann::ordered_json{{"calendarLink", std::move(link)}}.dump();
}

// The memories that show the list's cases: one in each recency section (today, yesterday, the
// previous 7 and 30 days, an earlier month, an earlier year), an undated one and one in the trash.
std::vector<SeededMemory> featuredMemories()
{
    std::vector<SeededMemory> memories = {
        {"mem-today", "Morning priorities", "text-note", daysAgo(0, 5), "- Finish the launch plan\n- Call Dana"},
        {"mem-yesterday", "Customer call with Acme", "meeting-notes", daysAgo(1), "Acme wants the pilot in May.", 1500},
        {"mem-this-week", "Daily Standup", "standup", daysAgo(4), "Checkout work is on track.", 900},
        {"mem-this-month", "Interview with a new user", "user-interview", daysAgo(16),
            "Onboarding felt long; search was the favourite.", 2400, true},
        {"mem-earlier-month", "Quarterly planning kickoff", "meeting-notes", daysAgo(45), "Three goals for the quarter.", 3000},
        {"mem-earlier-year", "Annual review", "1-1-notes", daysAgo(400), "Growth areas agreed for the year.", 1800},
    };
    SeededMemory undated{"mem-undated", "Voice memo", "meeting-notes", daysAgo(2), "An idea for the onboarding emails.", 120};
    undated.undated = true;
    SeededMemory trashed{"mem-trashed", "Discarded test recording", "meeting-notes", daysAgo(3), "Testing the microphone.", 30};
    trashed.deletedAt = daysAgo(1);
    memories.push_back(std::move(undated));
    memories.push_back(std::move(trashed));
    return memories;
}

// A memory linked to the demo calendar's one-to-one of yesterday, with three suggestions.
SeededMemory linkedMemory(std::chrono::system_clock::time_point calendarNow)
{
    SeededMemory linked{"mem-linked", "Dana / Demo 1:1", "1-1-notes", daysAgo(1, 90), "Dana takes over the vendor contract.", 1800};
    linked.meeting = linkedMeeting(demoCalendarEvents(calendarNow));
    return linked;
}

std::vector<Row> tasks(int count)
{
    std::vector<Row> rows;
    for (int i = 0; i < count; ++i) {
        const std::string at = daysAgo(i / 4, i);
        rows.push_back({{"id", numbered("task-seed", i)},
                        {"name", "Follow up on " + pick(subjects, i)},
                        {"description", "Send the summary and agree on owners."},
                        {"status", i % 5 == 0 ? "done" : "todo"},
                        {"priority", i % 3 == 0 ? "high" : "medium"},
                        {"isFavorite", "false"},
                        {"generation", "1"},
                        {"createdAt", at},
                        {"updatedAt", at}});
    }
    return rows;
}

std::vector<Row> conversations()
{
    std::vector<Row> rows;
    for (int i = 0; i < conversationCount; ++i) {
        const std::string at = daysAgo(i / 2, i);
        rows.push_back({{"id", numbered("conv-seed", i)},
                        {"name", "Questions about " + pick(subjects, i)},
                        {"type", "chat"},
                        {"isFavorite", "false"},
                        {"createdAt", at},
                        {"updatedAt", at}});
    }
    return rows;
}

// Documents stored through the document routes, so that each listed one opens.
void storeGeneratedAssets(Store& store, const std::string& userId, int count)
{
    std::vector<NewAsset> assets;
    for (int i = 0; i < count; ++i) {
        const std::string id = numbered("asset-seed", i);
        assets.push_back({id, std::nullopt, std::nullopt, seededRunKind(id).value_or(pick(assetTypes, i)),
            pick(subjects, i) + " brief", "# " + pick(subjects, i) + "\n\nThe brief's text.",
            daysAgo(i / 2, i)});
    }
    storeAssets(store, userId, assets);
}

// The invitation is ready to send and waits for the user to confirm it.
std::string pendingInvitation()
{
    const nlohmann::ordered_json versions{{"schema", 1}, {"context", "ctx-1"}, {"registry", "reg-1"},
        {"providerState", "calendar-1"}, {"input", "input-1"}};
    return nlohmann::ordered_json{{"operationalizations",
        {{"act-invite-team", {{"versions", versions}, {"actionId", "act-invite-team"}, {"operationKind", "calendar.invite"},
                                 {"version", "1"}, {"effect", "external_write"}, {"capabilityId", "google-calendar"},
                                 {"support", "execute"}, {"availability", "ready"},
                                 {"blockingInputs", nlohmann::ordered_json::array()},
                                 {"intent", "Invite the team to Thursday's budget review"}}}}}}
        .dump();
}

// The tasks the document routes hold plans for; the Threads' demo action is the first, and the
// calendar invitation of the Thread filed under other is the last.
std::vector<Row> demoTasks()
{
    const std::string at = daysAgo(2);
    return {{{"id", "task-demo-1"}, {"name", "Draft the budget slides"}, {"status", "todo"}, {"priority", "high"},
                {"transcriptId", "mem-demo-1"}, {"isFavorite", "false"}, {"generation", "1"}, {"createdAt", at},
                {"updatedAt", at}},
        {{"id", "task-demo-2"}, {"name", "Redesign the checkout"}, {"status", "todo"}, {"priority", "medium"},
            {"isFavorite", "false"}, {"generation", "1"}, {"createdAt", at}, {"updatedAt", at}},
        {{"id", "task-demo/launch"}, {"name", "Plan the launch day"}, {"status", "todo"}, {"priority", "high"},
            {"transcriptId", "mem-demo-1"}, {"isFavorite", "false"}, {"generation", "1"}, {"createdAt", at},
            {"updatedAt", at}},
        {{"id", "task-demo-reply"}, {"name", "Reply to Sam about the contract"}, {"status", "todo"},
            {"priority", "medium"}, {"isFavorite", "false"}, {"generation", "1"}, {"createdAt", at},
            {"updatedAt", at}},
        {{"id", "task-demo-invite"}, {"name", "Invite the team to the budget review"}, {"status", "todo"},
            {"priority", "medium"}, {"isFavorite", "false"}, {"generation", "1"}, {"data", pendingInvitation()},
            {"createdAt", at}, {"updatedAt", at}}};
}

// The assets the document routes serve, the drafts among them filed under the first seeded Threads:
// two open ones and a sent one, then one draft in each other state.
std::vector<Row> demoAssets(Store& store, const std::string& userId)
{
    const std::map<std::string, std::pair<int, const char*>> drafts{{"asset-demo-email", {0, nullptr}},
        {"asset-demo-brief", {0, nullptr}}, {"asset-demo-design", {2, "sent"}}, {"asset-seed-0000", {1, "outdated"}},
        {"asset-seed-0003", {1, "sent_edited"}}, {"asset-seed-0006", {1, "archived"}}};
    std::vector<Row> rows = assetShapeRows(store, userId);
    for (Row& row : rows) {
        // A chat's output document.
        if (row.at("id") == numbered("asset-seed", 9))
            row["conversationId"] = numbered("conv-seed", 0);
        const auto draft = drafts.find(*row.at("id"));
        if (draft == drafts.end())
            continue;
        row["threadId"] = numbered("thr-seed", draft->second.first);
        row["draftState"] = draft->second.second ? std::optional<std::string>(draft->second.second) : std::nullopt;
    }
    markDocumentStates(rows);
    return rows;
}

// Generated rows fill the table up to `total`, after the served ones.
std::vector<Row> filledUp(std::vector<Row> served, int total, std::vector<Row> (*generate)(int))
{
    const std::vector<Row> generated = generate(std::max(0, total - static_cast<int>(served.size())));
    served.insert(served.end(), generated.begin(), generated.end());
    return served;
}

// The event a memory's meeting JSON links it to; none when it has no link.
std::optional<nlohmann::ordered_json> linkedCalendarEvent(const Row& row)
{
    const auto meeting = row.find("meeting");
    if (meeting == row.end() || !meeting->second)
        return std::nullopt;
    const auto json = nlohmann::ordered_json::parse(*meeting->second, nullptr, false);
    if (!json.is_object() || !json.contains("calendarLink") || !json["calendarLink"].is_object())
        return std::nullopt;
    const auto& event = json["calendarLink"].value("event", nlohmann::ordered_json());
    if (!event.is_object() || !event.contains("eventId") || !event["eventId"].is_string())
        return std::nullopt;
    return event;
}

// Older rows hold their deleted flag as the letters 't' and 'f': one memory deleted that way
// (without a deletedAt) and one kept.
void markedDeleted(Row& row)
{
    if (row.at("id") == numbered("mem-seed", 10))
        row["isDeleted"] = "t";
    if (row.at("id") == numbered("mem-seed", 12))
        row["isDeleted"] = "f";
}

void seedMemories(ShapeLog& log, Store& store, const std::string& userId,
    std::chrono::system_clock::time_point calendarNow)
{
    std::vector<SeededMemory> featured = featuredMemories();
    featured.push_back(linkedMemory(calendarNow));
    storeSeededMemories(store, userId, featured);
    const auto stored = static_cast<int>(memoryShapeRows(store, userId).size());
    storeSeededMemories(store, userId, generatedMemories(std::max(0, memoryCount - stored)));
    giveSeededMeetingsAudio(store, userId);
    // The calendar knows every link a meeting JSON holds, and the rows carry the linked event.
    std::vector<Row> rows = memoryShapeRows(store, userId);
    for (Row& row : rows) {
        markedDeleted(row);
        if (const auto event = linkedCalendarEvent(row)) {
            storeCalendarLink(store, *row.at("id"), *event);
            row["eventId"] = (*event)["eventId"].get<std::string>();
        }
    }
    log.upsertMany(userId, "Transcript", rows);
}

void seedTasks(ShapeLog& log, Store& store, const std::string& userId)
{
    const std::vector<Row> rows = filledUp(demoTasks(), taskCount, tasks);
    log.upsertMany(userId, "Task", rows);
    addAdapterItems(store, userId, "task", rows, "name");
    seedDemoPlans(log, userId);
}

void seedAssets(ShapeLog& log, Store& store, const std::string& userId)
{
    storeAssets(store, userId, seededDocuments());
    // A kind of asset no table of the program knows, which it leaves out of its lists.
    storeAssets(store, userId, {{"asset-demo-storyboard", std::nullopt, std::nullopt, "storyboard",
                                   "Storyboard for the launch video", "# Storyboard\n\nSix frames.", daysAgo(6)}});
    storeGeneratedAssets(store, userId, std::max(0, assetCount - static_cast<int>(demoAssets(store, userId).size())));
    const std::vector<Row> rows = demoAssets(store, userId);
    log.upsertMany(userId, "Asset", rows);
    addAdapterItems(store, userId, "asset", rows, "title");
}

} // namespace

// A work item of a folder linked to a Thread whose report says it shipped, so it can be marked done.
// The work list's other states are seeded with their rows: the checkout plan engaged with a report,
// the demo notebook running, the e-mail being written, the sent drafts and the archived document.
void seedShippedWorkItem(ShapeLog& log, Store& store, const std::string& userId)
{
    using nlohmann::ordered_json;
    const std::string shipped = daysAgo(0, 45);
    constexpr const char* workItemId = "work-demo-shipped";
    storeAssets(store, userId, {{workItemId, std::nullopt, std::nullopt, "work-item", "Checkout redesign",
                                    "# Checkout redesign\n\n- [x] Every task of the change is done.\n", shipped}});
    publishAsset(store, log, userId, workItemId,
        {{"summary", "The OpenSpec change for the new checkout."}, {"threadId", numbered("thr-seed", 3)},
            {"workSummary",
                ordered_json{{"state", "shipped"}, {"key", "openspec:checkout-redesign"}, {"engagedAt", daysAgo(3)},
                    {"done", 9}, {"total", 9}, {"finishedAt", shipped}}
                    .dump()}});
    addAdapterItems(store, userId, "asset", {{{"id", workItemId}, {"title", "Checkout redesign"}}}, "title");
}

void seedShapes(ShapeLog& log, Store& store, const std::string& userId,
    std::chrono::system_clock::time_point calendarNow)
{
    if (!log.read(ShapeLog::Query{userId, "Thread", std::nullopt, {"id"}}, -1, 1).operations.empty())
        return;
    ThreadStore threads(store);
    seedThreads(log, threads, userId);
    // One seed: every row is the item its routes serve, so each listed item opens and takes edits.
    seedMemories(log, store, userId, calendarNow);
    seedTasks(log, store, userId);
    std::vector<Row> conversationRows = conversations();
    seedChats(log, userId, conversationRows, std::chrono::system_clock::now());
    log.upsertMany(userId, "Conversation", conversationRows);
    addAdapterItems(store, userId, "conversation", conversationRows, "name");
    seedNotebookDemo(log, store, userId);
    seedAssets(log, store, userId);
    seedStoppedNotebookBuild(log, store, userId);
    seedPackets(log, store, userId);
    seedShippedWorkItem(log, store, userId);
    log.upsertMany(userId, "Workspace", workspaces());
}

} // namespace keldra::devserver
