/*
 * Checks how a task plan is put together from an asset row: its JSON data gives the actions and
 * step edits, while the title, summary and content JSON give the header. Bad input must still
 * yield a plan, so the decode tests compare both the result and the diagnostic lines caught by an
 * output capture. The last test runs the query against a real database to pin down which row is
 * taken when several exist.
 */
#include "tasks/LocalTaskPlan.h"

#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "support/OutputCapture.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace keldra {
namespace {

constexpr char contentJSON[] = R"({"context":"Ctx","importance":"Imp","costOfInaction":"Cost"})";

// Matches on the start of a line only, so a test can name the fixed part of a report and leave out
// the parser's own wording after it.
QStringList lines(const test::OutputCapture& output, const char* lead)
{
    return output.linesStartingWith(QString::fromUtf8(lead));
}

// Fixes the id, title and summary so that a test can expect an exact header. Passing nullopt as
// content stands for a row without any, which is not the same case as an empty string.
TaskPlan decodeData(const QString& data, std::optional<QString> content = QString::fromUtf8(contentJSON))
{
    return decodePlan("t1", "Title", QStringLiteral("Summary"), content, data);
}

TEST(LocalTaskPlanTest, DataIsReadAsAnObjectOrAStringHoldingOne)
{
    // The data names task t9 while the call passes t1, and the data's id wins. Its header must
    // lose: the title comes from the row and the other fields from the content.
    const QString object = R"({"taskId":"t9","generatedAt":"g","actions":[{"id":"a1","type":"email","title":"Reply"}],
        "actionPrompts":{"a1":{"actionId":"a1"}},"stepEdits":{"a1":{"instruction":"Mine"}},"actionAssets":{"a1":"x"},
        "header":{"title":"ignored","context":"ignored","importance":"ignored"}})";
    // Dumping a JSON string quotes and escapes it, which gives a string literal whose value is the
    // object's text.
    const QString twice = QString::fromStdString(nlohmann::json(object.toStdString()).dump());
    for (const QString& data : {object, twice}) {
        test::OutputCapture output;
        const TaskPlan plan = decodeData(data);
        EXPECT_EQ(plan.taskId, "t9");
        EXPECT_EQ(plan.generatedAt, "g");
        EXPECT_EQ(plan.header, (TaskPlanHeader{"Title", "Ctx", "Imp", "Cost"}));
        ASSERT_EQ(plan.actions.size(), 1u);
        EXPECT_EQ(plan.actions[0].type, TaskActionType::email);
        EXPECT_EQ(plan.actionPrompts->at("a1").actionId, "a1");
        EXPECT_EQ(plan.stepEdits->at("a1").instruction, "Mine");
        EXPECT_FALSE(plan.actionAssets) << "the data's assets are not read";
        EXPECT_TRUE(lines(output, "[SafeDecode]").isEmpty());
    }
}

TEST(LocalTaskPlanTest, BadDataStillGivesAPlanWithItsHeader)
{
    // Holds the data, the number of actions expected and the start of the one line reported; a
    // null line means that nothing starting with a bracket may be printed.
    struct Case {
        const char* data;
        std::size_t actions;
        const char* line;
    };
    // One element that is not an object costs the whole list, so {"id":"a"} followed by 5 gives 0
    // actions, whereas an empty object is accepted and gives 2. Null or a plain string in place of
    // the list counts as no actions and is not reported.
    for (const Case& c : {Case{"{}", 0, nullptr},
                          Case{"[]", 0, "[TaskPlanVM] decodePlan — data JSON is not an object for task t1; preview=[]"},
                          Case{"{not json", 0, "[TaskPlanVM] decodePlan — data JSON is not an object for task t1; preview={not json"},
                          Case{R"({"actions":[{"id":"a"},5]})", 0, "[SafeDecode] TaskPlanVM.decodePlan.actions — Not a JSON array of objects: "},
                          Case{R"({"actions":null})", 0, nullptr},
                          Case{R"({"actions":"x"})", 0, nullptr},
                          Case{R"({"actions":[{"id":"a"},{}]})", 2, nullptr},
                          Case{R"({"stepEdits":{"a":{"requirements":"x"}}})", 0,
                               "[SafeDecode] TaskPlanVM.decodePlan.stepEdits — Failed to decode Dictionary<String, PlanStepEdits>: "}}) {
        SCOPED_TRACE(c.data);
        test::OutputCapture output;
        const TaskPlan plan = decodeData(c.data);
        // None of these cases carries a taskId, so the id passed by the caller is used.
        EXPECT_EQ(plan.taskId, "t1");
        EXPECT_EQ(plan.generatedAt, "");
        EXPECT_EQ(plan.actions.size(), c.actions);
        EXPECT_FALSE(plan.stepEdits);
        EXPECT_EQ(plan.header.context, "Ctx");
        if (c.line)
            EXPECT_EQ(lines(output, c.line).size(), 1);
        else
            EXPECT_TRUE(lines(output, "[").isEmpty()) << lines(output, "[").join('\n').toStdString();
    }
}

TEST(LocalTaskPlanTest, HeaderFallsBackToTheSummary)
{
    struct Case {
        std::optional<QString> content;
        TaskPlanHeader header;
        bool contentEmptyLine;
    };
    // Content is decoded as a whole: in the fourth case the number in importance also discards the
    // good context and cost. The last case shows that an empty cost stays an empty string and does
    // not turn into nullopt.
    for (const Case& c : {Case{std::nullopt, {"Title", "Summary", "", std::nullopt}, true},
                          Case{"", {"Title", "Summary", "", std::nullopt}, false},
                          Case{R"({"context":"","importance":""})", {"Title", "Summary", "", std::nullopt}, false},
                          Case{R"({"context":"C","importance":5,"costOfInaction":"K"})", {"Title", "Summary", "", std::nullopt}, false},
                          Case{R"({"costOfInaction":""})", {"Title", "Summary", "", ""}, false}}) {
        SCOPED_TRACE(c.content.value_or("<absent>").toStdString());
        test::OutputCapture output;
        EXPECT_EQ(decodeData("{}", c.content).header, c.header);
        EXPECT_EQ(lines(output, "[TaskPlanVM] decodePlan — content empty for task t1; using summary fallback").size(),
                  c.contentEmptyLine ? 1 : 0);
        // An unreadable content names the type as the report of it is read.
        const bool unreadable = c.content && (c.content->isEmpty() || c.content->contains(QLatin1String(":5")));
        EXPECT_EQ(lines(output, "[SafeDecode] TaskPlanVM.content — Failed to decode ContentFields: ").size(), unreadable ? 1 : 0)
            << qPrintable(output.lines().join(u'\n'));
    }
}

TEST(LocalTaskPlanTest, TheLatestLivePlanRowIsRead)
{
    const QString folder = QStringLiteral("tasks.test/local-plan");
    // Rows left by an earlier run would change which plan is the latest. On a first run there may
    // be nothing to remove, so a throw is ignored.
    try {
        AppDatabase::removeDatabase(folder);
    } catch (const std::exception&) {
    }
    AppDatabase database(folder);
    const auto insert = [&](const char* id, const char* updatedAt, const char* title, const char* data,
                            const char* deletedAt = nullptr) {
        database.dbQueue()->write([&](SQLite::Database& db) {
            SQLite::Statement statement(db, "INSERT INTO asset (id, assetType, title, createdAt, updatedAt, taskId, data, "
                                            "deletedAt) VALUES (?, 'taskplan', ?, 'c', ?, 't1', ?, ?)");
            statement.bind(1, id);
            statement.bind(2, title);
            statement.bind(3, updatedAt);
            statement.bind(4, data);
            // Binding an index without a value stores NULL, which marks the row as live.
            if (deletedAt)
                statement.bind(5, deletedAt);
            else
                statement.bind(5);
            statement.exec();
        });
    };
    const auto title = [&]() -> std::optional<QString> {
        return database.dbQueue()->read([](SQLite::Database& db) -> std::optional<QString> {
            const auto plan = fetchLocalTaskPlan(db, "t1");
            return plan ? std::optional(plan->header.title) : std::nullopt;
        });
    };
    EXPECT_EQ(title(), std::nullopt);
    insert("p-empty", "2025-12-01", "Empty", "");
    EXPECT_EQ(title(), std::nullopt) << "a row without data is no plan";
    // Ids and times are set against each other: p-b has the higher id but the older time, so
    // "Newer" can only win by updatedAt. The deleted p-c is the newest of all and must still be
    // passed over.
    insert("p-b", "2026-01-01", "Older", "{}");
    insert("p-a", "2026-02-01", "Newer", "{}");
    insert("p-c", "2026-04-01", "Deleted", "{}", "2026-04-02");
    for (int read = 0; read < 3; ++read)
        EXPECT_EQ(title(), "Newer") << "the same plan on every read";
    // With equal times the higher id decides, p-z over p-a, which keeps the choice stable between
    // reads.
    insert("p-z", "2026-02-01", "Same time, higher id", "{}");
    EXPECT_EQ(title(), "Same time, higher id");
}

} // namespace
} // namespace keldra
