/*
 * Checks how a reference such as #sales.total is parsed, resolved against a notebook snapshot and
 * described to the reader. Small builders make cells, executions and results, and salesSnapshot
 * joins them into one notebook where names clash, a cell is deleted and a run has failed. The
 * tests pass a reference and a chart to ResultRefState::resolve and look at which alternative
 * comes back and what it holds. The last two tests cover datasetFromResult and resultProvenance on
 * their own.
 */
#include "notebooks/ResultRef.h"
#include "notebooks/ResultRefState.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using namespace std::chrono_literals;

const Timestamp refT0 = Timestamp{} + 1000000s;
// Reads region and amount, the two columns refResult puts in its schema, so it resolves; a chart
// asking for another column gives FieldMissing.
const QString barChart =
    QStringLiteral(R"({"data": {"name": "#sales"}, "mark": "bar", "encoding": {"x": {"field": "region"}, "y": {"field": "amount"}}})");

NotebookCellRow refCell(const char* id, std::optional<QString> name, const char* kind = "python")
{
    NotebookCellRow cell;
    cell.id = QString::fromLatin1(id);
    cell.kind = QString::fromLatin1(kind);
    // The name a reference looks up; a cell without one is found by its cell id, as #c3 is.
    cell.attributes.id = std::move(name);
    return cell;
}

NotebookExecutionRow refExecution(const char* id, const char* runId, std::optional<QString> session,
                                  const char* status = "ok")
{
    NotebookExecutionRow execution;
    execution.id = QString::fromLatin1(id);
    execution.runId = QString::fromLatin1(runId);
    execution.sessionId = std::move(session);
    execution.status = QString::fromLatin1(status);
    return execution;
}

NotebookResultRow refResult(const char* executionId, const char* ref, Timestamp createdAt, qint64 rowCount = 10,
                            QString previewRows = QStringLiteral(R"([{"region": "north", "amount": 1}])"))
{
    NotebookResultRow row;
    row.executionId = QString::fromLatin1(executionId);
    row.ref = QString::fromLatin1(ref);
    row.schema = QStringLiteral(R"([{"name": "region"}, {"name": "amount"}])");
    row.rowCount = rowCount;
    row.previewRows = std::move(previewRows);
    row.createdAt = createdAt;
    return row;
}

NotebookSnapshot salesSnapshot()
{
    NotebookSnapshot snapshot;
    // c1 and c2 share a name, and the tests expect c2, the lower one in the notebook, to answer
    // for it.
    snapshot.cells = {refCell("c1", QStringLiteral("sales")), refCell("c2", QStringLiteral("sales")),
                      refCell("c3", std::nullopt), refCell("c4", QStringLiteral("gone"))};
    snapshot.cells[3].deleted = true;
    snapshot.executions = {refExecution("e1", "r1", QStringLiteral("s1")), refExecution("e2", "r2", QStringLiteral("s2")),
                           refExecution("e3", "r3", QStringLiteral("s2"), "error"),
                           refExecution("e4", "r4", std::nullopt)};
    // Both #sales results have the same time, so their counts, 1200 and 7, tell which was picked.
    // The #c3 result belongs to the failed execution e3 and the #gone result to a deleted cell, so
    // neither may resolve.
    snapshot.results = {refResult("e1", "#sales", refT0 + 20s, 1200), refResult("e2", "#sales", refT0 + 20s, 7),
                        refResult("e3", "#c3", refT0), refResult("e4", "#gone", refT0), refResult("e2", "#sales.total", refT0)};
    snapshot.sessions = {{QStringLiteral("s1"), true}, {QStringLiteral("s2"), false}};
    return snapshot;
}

template <class T>
const T* stateAs(const ResultRefState& state)
{
    // The pointer leads into state, so the state needs a variable of its own wherever the result
    // is read after the statement.
    return std::get_if<T>(&state.value);
}

TEST(ResultRefTest, ParsesTheThreePartsOfAReference)
{
    EXPECT_EQ(ResultRef::parse("#a"), (ResultRef{"a", std::nullopt, std::nullopt}));
    EXPECT_EQ(ResultRef::parse("#a-1.b_2@run-7"), (ResultRef{"a-1", "b_2", "run-7"}));
    EXPECT_EQ(ResultRef::parse("#sales@abc"), (ResultRef{"sales", std::nullopt, "abc"}));
    EXPECT_EQ(ResultRef::parse("#sales.total"), (ResultRef{"sales", "total", std::nullopt}));
    // Among these, "#a\n" catches a pattern that ends in a plain $, which would also match before
    // a final newline.
    for (const char* invalid : {"a", "#1a", "#a.", "#a.1b", "#a@", "#a b", "#a\n", ""})
        EXPECT_FALSE(ResultRef::parse(QString::fromLatin1(invalid))) << invalid;
}

TEST(ResultRefTest, ResolvesAgainstTheLowestNamedCellAndItsLatestSuccessfulResult)
{
    const NotebookSnapshot snapshot = salesSnapshot();
    const ResultRefState state = ResultRefState::resolve("#sales", barChart, snapshot, {});
    const auto* resolved = stateAs<ResultRefState::Resolved>(state);
    ASSERT_TRUE(resolved);
    // Equal creation times: the first listed wins; its session has ended.
    EXPECT_EQ(resolved->result.rowCount, 1200);
    EXPECT_TRUE(resolved->result.fromPreviousSession);
    EXPECT_EQ(resolved->result.dataset.columns, (QStringList{"region", "amount"}));
    EXPECT_EQ(resolved->result.provenance, "Python #sales");

    // Run r2 belongs to e2, whose session s2 is still live, so the pin brings up the other of the
    // two equally old results: 7 rows, not from an earlier session.
    const ResultRefState pinnedState = ResultRefState::resolve("#sales@r2", barChart, snapshot, {});
    const auto* pinned = stateAs<ResultRefState::Resolved>(pinnedState);
    ASSERT_TRUE(pinned);
    EXPECT_EQ(pinned->result.rowCount, 7);
    EXPECT_FALSE(pinned->result.fromPreviousSession);

    const ResultRefState fieldState = ResultRefState::resolve(
        "#sales", QStringLiteral(R"({"data": {"name": "#sales"}, "mark": "bar", "encoding": {"x": {"field": "region"}, "y": {"field": "total"}}})"),
        snapshot, {});
    const auto* field = stateAs<ResultRefState::FieldMissing>(fieldState);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->field, "total");
    // A chart that can't be read names no fields to check, so the result still resolves.
    EXPECT_TRUE(stateAs<ResultRefState::Resolved>(ResultRefState::resolve("#sales", "{not a chart", snapshot, {})));
}

TEST(ResultRefTest, NamesWhyAReferenceFindsNothing)
{
    const NotebookSnapshot snapshot = salesSnapshot();
    const auto resolve = [&](const char* ref) { return ResultRefState::resolve(ref, barChart, snapshot, {}); };
    EXPECT_EQ(resolve("#gone"), (ResultRefState{ResultRefState::CellDeleted{"#gone", "c4"}}));
    EXPECT_EQ(resolve("#c3"), (ResultRefState{ResultRefState::NotRun{"#c3", "c3"}}));
    // A pinned run that isn't there counts as not run, and the answer names c2, the lower of the
    // two cells called sales.
    EXPECT_EQ(resolve("#sales@r9"), (ResultRefState{ResultRefState::NotRun{"#sales@r9", "c2"}}));
    EXPECT_EQ(resolve("#nobody"), (ResultRefState{ResultRefState::Unknown{"#nobody"}}));
    EXPECT_EQ(resolve("sales"), (ResultRefState{ResultRefState::Unknown{"sales"}}));
}

TEST(ResultRefTest, DataCellsResolveToTheirBlocks)
{
    NotebookSnapshot snapshot;
    snapshot.cells = {refCell("d1", QStringLiteral("orders"), "data")};
    ScientificDataset dataset;
    dataset.columns = {"region", "amount"};
    dataset.rows.resize(3);
    const std::map<QString, DataBlock> blocks{{"orders", DataBlock{"orders", QStringLiteral("orders.csv"), std::nullopt, dataset, std::nullopt}}};
    const ResultRefState state = ResultRefState::resolve("#orders", barChart, snapshot, blocks);
    const auto* resolved = stateAs<ResultRefState::Resolved>(state);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->result.rowCount, 3);
    EXPECT_EQ(resolved->result.provenance, "orders.csv");
    EXPECT_FALSE(resolved->result.fromPreviousSession);
    // A part after the dot isn't found in a data block; the answer is NotRun and not Unknown,
    // because the cell itself exists.
    EXPECT_TRUE(stateAs<ResultRefState::NotRun>(ResultRefState::resolve("#orders.x", barChart, snapshot, blocks)));
}

TEST(ResultRefTest, UnreadablePreviewsKeepTheStoredCountAndSchemaNames)
{
    const ScientificDataset dataset = datasetFromResult(refResult("e", "#a", refT0, 99, QStringLiteral("{oops")));
    EXPECT_EQ(dataset.columns, (QStringList{"region", "amount"}));
    EXPECT_TRUE(dataset.rows.empty());
    NotebookResultRow bare = refResult("e", "#a", refT0, 1, QStringLiteral(R"([{"b": 1, "a": 2}])"));
    // A schema that isn't an array gives no names, so the columns come from the preview row's
    // keys, in sorted order.
    bare.schema = QStringLiteral("{}");
    EXPECT_EQ(datasetFromResult(bare).columns, (QStringList{"a", "b"}));
}

TEST(ResultRefTest, ProvenanceListsInputsInOrder)
{
    NotebookResultRow row = refResult("e", "#totals", refT0);
    row.inputs = QStringLiteral(R"({"files": [{"path": "/data/a.csv"}], "results": [{"ref": "#prices"}, {}],
                                   "data": [{"id": "orders", "source": "orders.csv"}, {"id": "extra"}, {"id": "raw"}]})");
    const std::map<QString, DataBlock> blocks{{"raw", DataBlock{"raw", QStringLiteral("raw.json"), std::nullopt, std::nullopt, std::nullopt}}};
    // Data comes first, then results, then files, whatever their order in the JSON. The source is
    // taken from the input itself (orders), else from the block of that id (raw), else left out
    // (extra); a result without a ref is skipped.
    EXPECT_EQ(resultProvenance(row, refCell("c", QStringLiteral("totals"), "sql"), blocks),
              "SQL over #orders (orders.csv), #extra, #raw (raw.json), #prices, /data/a.csv");
    // An object where an array is expected counts as no inputs, and the nameless cell is shown by
    // its id.
    row.inputs = QStringLiteral(R"({"data": {"id": "x"}})");
    EXPECT_EQ(resultProvenance(row, refCell("c9", std::nullopt), {}), "Python #c9");
}

} // namespace
} // namespace keldra
