/*
 * Builds the demo documents to be stored and, separately, lays fixed states over shape rows that
 * already exist. The two halves are tied together by asset id: seededDocuments gives text, tasks
 * and headers, while markDocumentStates looks up each row's id in a table and changes the row's
 * columns and data. Marking adds no rows, so a document must already be in the list it is handed
 * for its state to show. An id renamed in one half has to be renamed in the other.
 */
#include "devserver/DocumentRunSeed.h"

#include "devserver/Reply.h"

#include <nlohmann/json.hpp>

#include <map>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

// Headings count towards this number: 5,000 entries are 100 headings and 4,900 text paragraphs.
constexpr int longDocumentParagraphs = 5000;

std::string longDocumentText()
{
    std::string text;
    for (int i = 0; i < longDocumentParagraphs; ++i) {
        // The line break goes before each entry but the first, so the text neither starts nor ends
        // with an empty line.
        if (i > 0)
            text += '\n';
        // Every 50th entry is a heading: i = 0 gives "## Part 1", i = 50 gives "## Part 2", and
        // the last one, i = 4950, gives "## Part 100".
        if (i % 50 == 0)
            text += "## Part " + std::to_string(i / 50 + 1);
        else
            text += "Paragraph " + std::to_string(i) + " of the handbook, with **bold** words and `code` in it.";
    }
    return text;
}

// Editor state whose text the row's Markdown does not carry.
std::string historyOnlyState()
{
    const auto text = [](const char* value, int format = 0) {
        return ordered_json{{"type", "text"}, {"text", value}, {"format", format}};
    };
    // The JSON library reads a brace list as an object when each of its items is a pair starting
    // with a string, and as an array otherwise. Adding or dropping one level of braces here can
    // therefore turn a list of children into an object without a compile error.
    const ordered_json root{{"root",
        {{"type", "root"},
            {"children",
                {{{"type", "heading"}, {"tag", "h1"}, {"children", {text("Interview notes")}}},
                    {{"type", "paragraph"}, {"children", {text("Kept only as "), text("editor state", 1), text(".")}}},
                    {{"type", "list"}, {"listType", "bullet"},
                        {"children",
                            {{{"type", "listitem"}, {"children", {text("Strong on systems design")}}},
                                {{"type", "listitem"}, {"children", {text("Asks good questions")}}}}}}}}}}};
    return root.dump();
}

const ordered_json emailHeaders{{"subject", "Offsite venue"}, {"to", "sam@example.com"}};

// The flag changes both the message id and the editedInGmail member, so the two agree within one
// outcome. The thread id, times and body are the same for either value.
ordered_json sentOutcome(bool editedInGmail)
{
    return {{"state", "sent"}, {"at", "2025-01-07T16:00:00.000Z"}, {"by", "user"},
        {"sent", {{"gmailMessageId", editedInGmail ? "msg-sent-edited" : "msg-sent"}, {"gmailThreadId", "gth-offsite"},
                     {"sentAt", "2025-01-07T16:00:00.000Z"}, {"editedInGmail", editedInGmail},
                     {"body", "Hi Sam, the lake house is booked for the 14th."}}}};
}

// Each seeded row's changes: its shape columns, and members merged into its data.
struct DocumentState {
    // These replace the row's values outright, and hold JSON as text where a column carries JSON.
    ShapeLog::Row columns;
    // Members given here replace those of the same name and leave the others. An empty value means
    // that the row's data stays untouched.
    ordered_json data = ordered_json::object();
};

// Returned by value and built anew on each call, because some entries take the current time. Kept
// in a static, the runs that are going on would keep the time of the first call and look older and
// older.
std::map<std::string, DocumentState> documentStates()
{
    return {
        {"asset-seed-0010",
            {{{"processingStatus", "processing"}, {"progress", R"({"phase":"writing","pct":40})"}},
                {{"taskId", "task-demo-1"}, {"actionId", "act-demo-summary"}, {"actionType", "summary"}}}},
        {"asset-demo-notebook",
            {{{"workSummary", nlohmann::ordered_json{{"notebookRun", {{"status", "running"}, {"at", internetNow()}}}}.dump()}},
                {}}},
        // An e-mail reply being written, and the demo notebook's run going on, both since the seed.
        {"asset-seed-0014",
            {{{"processingStatus", "processing"}, {"progress", R"({"phase":"writing","pct":60})"},
                 {"updatedAt", internetNow()}},
                {}}},
        {"asset-seed-0011",
            {{{"processingStatus", "failed"}, {"progress", R"({"phase":"stopped"})"}},
                {{"taskId", "task-demo-1"}, {"actionId", "act-demo-rewrite"}, {"actionType", "brief"}}}},
        {"asset-seed-0000",
            {{},
                {{"outdated", {{"kind", "reply"}, {"gmailMessageId", "msg-dana-2"}, {"sentAt", "2025-01-09T09:00:00.000Z"},
                                  {"fromName", "Dana Reyes"}, {"snippet", "Actually, can we move it to Friday?"}}}}}},
        {"asset-seed-0003", {{}, {{"draftOutcome", sentOutcome(true)}}}},
        {"asset-seed-0006", {{}, {{"draftOutcome", {{"state", "archived"}, {"at", "2025-01-08T10:00:00.000Z"}, {"by", "user"}}}}}},
        {"asset-demo-design", {{}, {{"draftOutcome", sentOutcome(false)}}}},
        {"asset-demo-history", {{{"contentHistory", historyOnlyState()}}, {}}},
        {"asset-demo-email-gmail",
            {{},
                {{"gmailDraft", {{"draftId", "r-offsite-1"}, {"threaded", false},
                                    {"url", "https://mail.google.com/mail/u/0/#drafts?compose=r-offsite-1"},
                                    {"savedAt", "2025-01-09T12:00:00.000Z"}}}}}},
        {"asset-demo-email-sent", {{{"draftState", "sent"}}, {{"draftOutcome", sentOutcome(false)}}}},
        {"asset-demo-email-edited", {{{"draftState", "sent_edited"}}, {{"draftOutcome", sentOutcome(true)}}}},
    };
}

// Applies the columns first and the data second, so a "data" column among the former would be the
// base for the merge.
void applyDocumentState(ShapeLog::Row& row, const DocumentState& state)
{
    for (const auto& [column, value] : state.columns)
        row[column] = value;
    // Entries written with {} hold a JSON null here, which also counts as empty.
    if (state.data.empty())
        return;
    const auto stored = row.find("data");
    // Parsing is told not to throw: malformed text gives a discarded value, which the object check
    // below turns into an empty object. A missing column and one without a value start from an
    // empty object too.
    ordered_json data = stored != row.end() && stored->second ? ordered_json::parse(*stored->second, nullptr, false)
                                                              : ordered_json::object();
    if (!data.is_object())
        data = ordered_json::object();
    // The merge is one level deep. Stored {"taskId":"x","kind":"y"} updated with
    // {"taskId":"task-demo-1"} keeps kind and takes the new taskId, while a nested member such as
    // draftOutcome is replaced whole.
    data.update(state.data);
    row["data"] = data.dump();
}

} // namespace

std::vector<NewAsset> seededDocuments()
{
    const std::string headers = emailHeaders.dump();
    // Fields left out at the end take the defaults of NewAsset: status "ready" and no e-mail
    // headers. The history document has empty content on purpose of its state, since its text
    // comes with the contentHistory column set in documentStates.
    std::vector<NewAsset> documents{
        {"asset-demo-long", std::nullopt, std::nullopt, "document", "Team handbook", longDocumentText(),
            "2025-01-06T09:00:00.000Z"},
        {"asset-demo-history", std::nullopt, std::nullopt, "document", "Interview notes", "", "2025-01-06T10:00:00.000Z"},
        // A document of no task, untouched for a year.
        {"asset-demo-loose", std::nullopt, std::nullopt, "document", "Notes on the old vendor",
            "The old vendor's contract ended in November.", "2023-11-02T09:00:00.000Z"},
        {"asset-demo-work-item", "task-demo-1", "act-demo-brief", "work-item", "Collect the hiring numbers",
            "Headcount by team for the review brief.", "2025-01-09T09:30:00.000Z"},
    };
    for (const auto& [id, title] : {std::pair{"asset-demo-email-gmail", "Book the offsite venue"},
             std::pair{"asset-demo-email-sent", "Confirm the offsite venue"},
             std::pair{"asset-demo-email-edited", "Share the offsite agenda"}}) {
        // The first 11 characters are "asset-demo-", so "asset-demo-email-gmail" gets the action
        // "act-demo-email-gmail". An id shorter than that would make substr throw. The status is
        // spelled out because the headers come after it in the struct.
        documents.push_back({id, "task-demo-1", "act-demo-" + std::string(id).substr(11), "email", title,
            "Hi Sam,\n\nThe lake house is booked for the 14th.\n\nBest regards", "2025-01-07T15:00:00.000Z", "ready",
            headers});
    }
    return documents;
}

std::optional<std::string> seededRunKind(const std::string& assetId)
{
    // For the first two ids the kind repeats the actionType that documentStates puts in the row's
    // data, so change both together.
    static const std::map<std::string, std::string> kinds{
        {"asset-seed-0010", "summary"}, {"asset-seed-0011", "brief"}, {"asset-seed-0014", "email"}};
    const auto found = kinds.find(assetId);
    return found == kinds.end() ? std::nullopt : std::optional(found->second);
}

// Marking the same rows again gives the same result apart from the current times, as columns are
// overwritten and data members replaced.
void markDocumentStates(std::vector<ShapeLog::Row>& rows)
{
    const std::map<std::string, DocumentState> states = documentStates();
    for (ShapeLog::Row& row : rows) {
        const auto id = row.find("id");
        // A row without an id, or with an id that has no value, cannot be looked up and is left as
        // it is.
        if (id == row.end() || !id->second)
            continue;
        if (const auto state = states.find(*id->second); state != states.end())
            applyDocumentState(row, state->second);
    }
}

} // namespace keldra::devserver
