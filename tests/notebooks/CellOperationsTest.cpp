/*
 * Follows a cell edit from the command that asks for it to the backend that applies it. The first
 * tests need no server: they turn a command, a selected id and a list of cells into one operation
 * or none, and compare its JSON. The fixture then sends such operations to a test backend holding
 * one cell. There the order of calls matters, because an accepted change raises the cell's
 * revision and the next one has to send the new number.
 */
#include "api/APIError.h"
#include "api/catalog/NotebookCellEndpoints.h"
#include "devserver/ShapeLog.h"
#include "notebooks/CellOpCommands.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include "core/JsonCoder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace keldra {
namespace {

using namespace keldra::test;
using nlohmann::ordered_json;

// Fills only the id and the revision, the two parts of a cell that show up in the expected
// operations.
NotebookCellRow opsCell(const char* id, qint64 revision)
{
    NotebookCellRow cell;
    cell.id = QString::fromLatin1(id);
    cell.revision = revision;
    return cell;
}

// An absent request stays JSON null, so "no operation" can stand in the same table as the others.
// Members of an ordered_json are compared in order, so the expected texts fix that too.
ordered_json encoded(const std::optional<CellOpRequest>& request)
{
    json::Json j;
    if (request)
        to_json(j, *request);
    return j;
}

TEST(CellOpCommandsTest, CommandsFormTheirOperations)
{
    // Each cell has its own revision, so an operation that took the number from a neighbour would
    // be noticed.
    const std::vector<NotebookCellRow> cells{opsCell("a", 1), opsCell("b", 2), opsCell("c", 3)};
    struct Case {
        NotebookCommand command;
        const char* selected;
        const char* expected;
    };
    // Insert and move name the cell to land behind, with null for the top. Moving c up therefore
    // gives "a", the cell two places above, and moving b up gives null. The first cell cannot go
    // up nor the last down, and an unknown id or a command that edits no cell gives nothing.
    const std::vector<Case> cases{
        {NotebookCommand::insertAbove, "a", R"({"op":"insert","afterId":null,"kind":"python","source":""})"},
        {NotebookCommand::insertAbove, "c", R"({"op":"insert","afterId":"b","kind":"python","source":""})"},
        {NotebookCommand::insertBelow, "c", R"({"op":"insert","afterId":"c","kind":"python","source":""})"},
        {NotebookCommand::deleteCell, "b", R"({"op":"delete","id":"b","revision":2})"},
        {NotebookCommand::moveUp, "a", "null"},
        {NotebookCommand::moveUp, "b", R"({"op":"move","id":"b","revision":2,"afterId":null})"},
        {NotebookCommand::moveUp, "c", R"({"op":"move","id":"c","revision":3,"afterId":"a"})"},
        {NotebookCommand::moveDown, "a", R"({"op":"move","id":"a","revision":1,"afterId":"b"})"},
        {NotebookCommand::moveDown, "c", "null"},
        {NotebookCommand::deleteCell, "gone", "null"},
        {NotebookCommand::run, "a", "null"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encoded(cellOpForCommand(c.command, QString::fromLatin1(c.selected), cells)), ordered_json::parse(c.expected))
            << c.selected << " " << int(c.command);
    }
    // With cells but no selection there is no place to insert at. An empty notebook has just one
    // place, so there both inserts work without a selection.
    EXPECT_FALSE(cellOpForCommand(NotebookCommand::insertBelow, std::nullopt, cells));
    for (const NotebookCommand insert : {NotebookCommand::insertAbove, NotebookCommand::insertBelow})
        EXPECT_EQ(encoded(cellOpForCommand(insert, std::nullopt, {})),
                  ordered_json::parse(R"({"op":"insert","afterId":null,"kind":"python","source":""})"));
    EXPECT_FALSE(cellOpForCommand(NotebookCommand::deleteCell, std::nullopt, {}));
}

TEST(CellOpCommandsTest, WireFormsKeepTheirTwoLevelsOfAbsence)
{
    // The last field is an optional within an optional. Here the outer one is set and the inner
    // one empty, which sends "collapsed":null; with the outer one empty, as in the update below,
    // no metadata is sent.
    CellOpRequest view{"view", "a", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::optional<QString>()};
    EXPECT_EQ(encoded(view), ordered_json::parse(R"({"op":"view","id":"a","metadata":{"collapsed":null}})"));
    view.collapsed = QStringLiteral("both");
    EXPECT_EQ(encoded(view), ordered_json::parse(R"({"op":"view","id":"a","metadata":{"collapsed":"both"}})"));
    // An empty QString is a value and is sent as "", which is how a cell's text is cleared. Fields
    // without a value are left out.
    const CellOpRequest update{"update", "a", 4, std::nullopt, std::nullopt, QString(), std::nullopt};
    EXPECT_EQ(encoded(update), ordered_json::parse(R"({"op":"update","id":"a","revision":4,"source":""})"));

    json::Json run;
    to_json(run, RunBody{"runAll", {}});
    EXPECT_EQ(run, ordered_json::parse(R"({"kind":"runAll","cellIds":[]})"));

    EXPECT_EQ(nextRevision(4), 5);
    // The largest revision stays as it is, since adding 1 would overflow a signed integer.
    EXPECT_EQ(nextRevision(std::numeric_limits<qint64>::max()), std::numeric_limits<qint64>::max());

    CellOpsResponse response;
    // Unknown members such as "extra" are ignored, while a missing id or a missing list throws.
    from_json(ordered_json::parse(R"({"written":[{"id":"x","extra":1}]})"), response);
    ASSERT_EQ(response.written.size(), 1u);
    EXPECT_EQ(response.written[0].id, QStringLiteral("x"));
    EXPECT_THROW(from_json(ordered_json::parse(R"({"written":[{}]})"), response), std::exception);
    EXPECT_THROW(from_json(ordered_json::parse(R"({})"), response), std::exception);
}

class CellOperationsTest : public ::testing::Test {
protected:
    CellOperationsTest()
    {
        // The stored row holds all its values as strings, the revision too. It starts at 2, which
        // the requests below build on.
        backend.server().shapeLog().upsert(
            "demo-user", "NotebookCell",
            {{"id", "c-1"}, {"assetId", "nb/1"}, {"orderKey", "a0"}, {"kind", "python"}, {"executable", "true"},
             {"source", "1"}, {"revision", "2"}, {"updatedBy", "u"}, {"createdAt", "c"}, {"updatedAt", "c"}});
    }

    // Must stay above the endpoints: members are initialised in the order of declaration, and the
    // endpoints take their client from it.
    TestBackend backend;
    NotebookCellEndpoints endpoints{backend.client()};
};

TEST_F(CellOperationsTest, OperationsReachTheBackendWithTheRevisionRule)
{
    // The asset id is one path segment, "/" and all.
    const QStringList written = runTask(endpoints.applyCellOps(
        "nb/1", {CellOpRequest{"insert", {}, {}, std::optional<QString>(), QStringLiteral("python"), QString(), {}},
                 CellOpRequest{"update", "c-1", 2, {}, {}, QStringLiteral("2"), {}}}));
    // One id comes back for each operation, in the order sent: a new one from the backend for the
    // insert, the cell's own for the update.
    ASSERT_EQ(written.size(), 2);
    EXPECT_TRUE(written[0].startsWith("cell_"));
    EXPECT_EQ(written[1], QStringLiteral("c-1"));

    // The update was accepted at revision 2 and moved the cell to 3, so a delete that still sends
    // 2 is out of date.
    try {
        runTask(endpoints.applyCellOps("nb/1", {CellOpRequest{"delete", "c-1", 2, {}, {}, {}, {}}}));
        ADD_FAILURE() << "a stale revision was accepted";
    } catch (const APIError& error) {
        EXPECT_EQ(error.statusCode(), 409);
        ASSERT_TRUE(error.payload());
        EXPECT_EQ(error.payload()->code, QStringLiteral("conflict"));
    }

    // These calls need no expectation, since a refusal would throw and fail the test. The delete
    // at 3 raises the revision once more, so the restore sends 4, and only then is the cell there
    // to be run.
    runTask(endpoints.applyCellOps("nb/1", {CellOpRequest{"delete", "c-1", 3, {}, {}, {}, {}}}));
    runTask(endpoints.restoreCell("nb/1", "c-1", 4));
    runTask(endpoints.startRun("nb/1", RunBody{"cell", {"c-1"}}));
    EXPECT_THROW(runTask(endpoints.startRun("nb/1", RunBody{"cell", {"missing"}})), APIError);
}

} // namespace
} // namespace keldra
