/*
 * Builds a large, repeatable set of shape rows in memory and writes it through
 * ShapeLog::upsertMany(), one call per shape name. The row builders depend on their index alone,
 * so rows of the same number share a topic, an instant and a workspace, and can name each other by
 * id without a lookup. rows() runs a builder over 0 to count - 1. Documents and plans are
 * collected in one list because both are "Asset" rows.
 */
#include "devserver/LargeSeed.h"

#include "devserver/ShapeLog.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace keldra::devserver {

namespace {

using Row = ShapeLog::Row;

// workspaces() writes the ids 0 to 3 and workspaceOf() picks among the same four, so a reference
// to a workspace has its row.
constexpr int workspaceCount = 4;
// 2026-01-01T00:00:00Z: the rows are dated back from here, a row every 37 minutes.
constexpr std::time_t newestInstant = 1767225600;
constexpr std::time_t rowSpacing = 37 * 60;

// The lists hold 13, 7 and 5 texts, which share no factor, so a topic meets the same capture type
// again only after 65 rows and the same document type after 91.
constexpr std::array topics = {"Quarterly planning", "Hiring a designer", "Board meeting prep", "Customer onboarding",
                               "Pricing review", "Launch checklist", "Vendor contract", "Team offsite",
                               "Security audit", "Roadmap feedback", "Budget q3", "Support backlog", "Data migration"};
constexpr std::array documentTypes = {"document", "brief", "summary", "proposal", "report", "email", "minutes"};
constexpr std::array captureTypes = {"meeting-notes", "1-1-notes", "standup", "user-interview", "text-note"};

std::string numbered(const char* prefix, int i)
{
    char text[48];
    // Six padded digits make the ids sort as text in the order of their numbers, up to 999999.
    // snprintf cuts a longer text to the buffer.
    std::snprintf(text, sizeof text, "%s-%06d", prefix, i);
    return text;
}

std::string topic(int i)
{
    return topics[std::size_t(i) % topics.size()];
}

std::string dated(int i)
{
    // The product is computed as time_t, not int, so a large index does not overflow. Row 1 is
    // dated 2025-12-31T23:23:00.000Z, and 1000 rows reach back a little under 26 days.
    const std::time_t time = newestInstant - rowSpacing * i;
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &utc);
    return text;
}

std::optional<std::string> workspaceOf(int i)
{
    // Every third row belongs to a workspace and the others hold null. Rows 0, 3, 6 and 9 get
    // workspaces 0 to 3, and row 12 starts again at 0.
    return i % 3 == 0 ? std::optional(numbered("ws-large", i / 3 % workspaceCount)) : std::nullopt;
}

const char* flag(bool on)
{
    return on ? "true" : "false";
}

std::vector<Row> workspaces()
{
    std::vector<Row> rows;
    for (int i = 0; i < workspaceCount; ++i) {
        rows.push_back({{"id", numbered("ws-large", i)}, {"name", "Team " + std::to_string(i + 1)},
            {"isFavorite", "false"}, {"createdAt", dated(0)}, {"updatedAt", dated(0)}});
    }
    return rows;
}

Row thread(int i)
{
    const std::string at = dated(i);
    return {{"id", numbered("thr-large", i)}, {"subject", topic(i) + " #" + std::to_string(i + 1)},
        {"summary", "Notes and next steps for " + topic(i) + "."}, {"messageCount", std::to_string(1 + i % 7)},
        {"listSection", i % 2 == 0 ? "action" : "other"}, {"ttsStatus", "none"}, {"newEmailCount", "0"},
        {"date", at}, {"isFavorite", flag(i % 9 == 0)}, {"workspaceId", workspaceOf(i)},
        {"processingStatus", "completed"}, {"createdAt", at}, {"updatedAt", at}, {"deletedAt", std::nullopt}};
}

Row memory(int i)
{
    const std::string at = dated(i);
    const std::string captureType = captureTypes[std::size_t(i) % captureTypes.size()];
    // The duration runs from 600 to 3540 seconds and repeats after 50 rows. Even rows spell the
    // false of "isDeleted" as "f" and odd rows as "false", so a reader meets both forms.
    return {{"id", numbered("mem-large", i)}, {"name", "Meeting about " + topic(i)}, {"date", at},
        {"status", "completed"}, {"summary", "What was decided about " + topic(i) + "."},
        {"duration", std::to_string(600 + 60 * (i % 50))}, {"fileExists", flag(captureType != "text-note")},
        {"isDeleted", i % 2 == 0 ? "f" : "false"}, {"isFavorite", flag(i % 11 == 0)}, {"captureType", captureType},
        {"captureInputs", "{}"}, {"workspaceId", workspaceOf(i)}, {"processingStatus", "completed"},
        {"createdAt", at}, {"updatedAt", at}, {"deletedAt", std::nullopt}};
}

Row chat(int i)
{
    const std::string at = dated(i);
    return {{"id", numbered("conv-large", i)}, {"name", "Questions about " + topic(i)}, {"type", "chat"},
        {"isFavorite", "false"}, {"workspaceId", workspaceOf(i)}, {"createdAt", at}, {"updatedAt", at},
        {"deletedAt", std::nullopt}};
}

Row task(int i)
{
    const std::string at = dated(i);
    return {{"id", numbered("task-large", i)}, {"name", "Follow up on " + topic(i)},
        {"description", "Send the summary and agree on owners."}, {"status", i % 5 == 0 ? "done" : "todo"},
        {"priority", i % 3 == 0 ? "high" : "medium"}, {"isFavorite", "false"}, {"generation", "1"},
        {"workspaceId", workspaceOf(i)}, {"createdAt", at}, {"updatedAt", at}, {"deletedAt", std::nullopt}};
}

// A document of a Thread, of a task's action or of a chat, by turns.
Row document(int i)
{
    const std::string at = dated(i);
    Row row{{"id", numbered("asset-large", i)}, {"assetType", documentTypes[std::size_t(i) % documentTypes.size()]},
        {"title", topic(i) + " notes " + std::to_string(i + 1)}, {"summary", "Where " + topic(i) + " stands."},
        {"isFavorite", "false"}, {"workspaceId", workspaceOf(i)}, {"createdAt", at}, {"updatedAt", at},
        {"deletedAt", std::nullopt}};
    // The owner has the document's own number. It is below count, so the Thread, task or chat
    // named here is seeded too.
    if (i % 3 == 0)
        row["threadId"] = numbered("thr-large", i);
    else if (i % 3 == 1)
        row.insert({{"taskId", numbered("task-large", i)}, {"actionId", numbered("act-large", i)}});
    else
        row["conversationId"] = numbered("conv-large", i);
    // Rows 5, 45 and 85 are "sent", rows 25 and 65 "archived"; the other documents have no
    // "draftState" column at all.
    if (i % 20 == 5)
        row["draftState"] = i % 40 == 5 ? "sent" : "archived";
    return row;
}

Row plan(int i)
{
    const std::string at = dated(i);
    return {{"id", numbered("plan-large", i)}, {"assetType", "taskplan"}, {"title", "Plan: follow up on " + topic(i)},
        {"taskId", numbered("task-large", i)}, {"isFavorite", "false"}, {"workspaceId", workspaceOf(i)},
        {"workSummary", R"({"engagedAt":")" + at + R"(","done":1,"total":4})"}, {"createdAt", at},
        {"updatedAt", at}, {"deletedAt", std::nullopt}};
}

std::vector<Row> rows(int count, Row (*make)(int))
{
    // The count must not be negative, since the cast would turn it into an enormous reservation.
    std::vector<Row> made;
    made.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        made.push_back(make(i));
    return made;
}

} // namespace

void seedLargeShapes(ShapeLog& log, const std::string& userId, int count)
{
    log.upsertMany(userId, "Workspace", workspaces());
    log.upsertMany(userId, "Thread", rows(count, thread));
    log.upsertMany(userId, "Transcript", rows(count, memory));
    log.upsertMany(userId, "Conversation", rows(count, chat));
    log.upsertMany(userId, "Task", rows(count, task));
    std::vector<Row> assets = rows(count, document);
    // A count of 25 adds plans 0, 10 and 20. Their "plan-large" ids keep them apart from the
    // documents in the same shape.
    for (int i = 0; i < count; i += 10)
        assets.push_back(plan(i));
    log.upsertMany(userId, "Asset", assets);
}

} // namespace keldra::devserver
