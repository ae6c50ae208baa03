/*
 * Checks how a cell's output is judged from the cells, their executions and the state of the
 * sessions. One part picks the latest finished execution of a cell, another gives each live cell a
 * verdict, and a code point comparison orders keys. Two helpers build rows around a fixed time, so
 * a test spells out just the fields its case depends on.
 */
#include "notebooks/OutputValidity.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using namespace std::chrono_literals;

const Timestamp validityT0 = Timestamp{} + 1000000s;

// The defaults agree with those of validityRun: both are at revision 1, and the edit time is the
// base time, so a run that finishes later counts as made from the present text.
NotebookCellRow validityCell(const char* id, const char* orderKey, qint64 revision = 1, Timestamp updatedAt = validityT0)
{
    NotebookCellRow cell;
    cell.id = QString::fromLatin1(id);
    cell.orderKey = QString::fromLatin1(orderKey);
    cell.kind = QStringLiteral("python");
    cell.revision = revision;
    cell.updatedAt = updatedAt;
    return cell;
}

NotebookExecutionRow validityRun(const char* id, const char* cellId, std::optional<QString> session,
                                 std::optional<qint64> seq, Timestamp finishedAt, const char* status = "ok",
                                 qint64 revision = 1)
{
    NotebookExecutionRow execution;
    execution.id = QString::fromLatin1(id);
    execution.cellId = QString::fromLatin1(cellId);
    execution.sessionId = std::move(session);
    execution.executionSeq = seq;
    execution.finishedAt = finishedAt;
    execution.status = QString::fromLatin1(status);
    execution.revision = revision;
    return execution;
}

const QString s1 = QStringLiteral("s1");
const QString s2 = QStringLiteral("s2");

TEST(OutputValidityTest, RawValuesReadBackExactly)
{
    for (OutputValidity v : {OutputValidity::none, OutputValidity::current, OutputValidity::mayBeOutOfDate,
                             OutputValidity::stale, OutputValidity::previousSession})
        EXPECT_EQ(outputValidityFromRaw(toRaw(v)), v);
    EXPECT_EQ(toRaw(OutputValidity::mayBeOutOfDate), "may_be_out_of_date");
    // Raw text is matched with its case, and a form that isn't known gives no value.
    EXPECT_FALSE(outputValidityFromRaw(QStringLiteral("Stale")));
}

TEST(OutputValidityTest, LatestFinishedExecutionIgnoresUnfinishedAndKeepsTheFirstOfEqualTimes)
{
    // A run needs both a finish time and a finished status: e3 and e4 have the latest times but
    // are "running" and "skipped". An "error" run does count. Then e1 and e2 tie at 10 s and the
    // first in the input wins, despite the higher sequence number of e2.
    NotebookExecutionRow unfinished = validityRun("e0", "a", s1, 9, validityT0 + 50s);
    unfinished.finishedAt.reset();
    const auto latest = latestExecutions({
        validityRun("e1", "a", s1, 1, validityT0 + 10s, "error"),
        validityRun("e2", "a", s1, 2, validityT0 + 10s),
        validityRun("e3", "a", s1, 3, validityT0 + 40s, "running"),
        validityRun("e4", "a", s1, 4, validityT0 + 40s, "skipped"),
        unfinished,
    });
    ASSERT_EQ(latest.size(), 1u);
    EXPECT_EQ(latest.at(QStringLiteral("a")).id, "e1");
}

TEST(OutputValidityTest, JudgesEachCellAgainstItselfAndTheCellsAbove)
{
    // Its key sorts above all the others and its run has sequence 9 in s2, so it would outdate d
    // if deleted cells counted. It gets no verdict either.
    NotebookCellRow deleted = validityCell("gone", "0");
    deleted.deleted = true;
    // Listed out of order on purpose: "above" follows the order key, not the position in the
    // input.
    const std::vector<NotebookCellRow> cells{
        validityCell("e", "e"),
        validityCell("b", "b", 2),
        validityCell("a", "a"),
        deleted,
        validityCell("c", "c"),
        validityCell("d", "d"),
        validityCell("f", "f"),
        validityCell("g", "g"),
    };
    // For b the revision mismatch wins over the later run of a, giving stale. For c, sequence 5 of
    // a is past its own 2 in the same session. For e the missing session wins over the mismatch of
    // revision 9 against 1.
    const std::vector<NotebookExecutionRow> executions{
        validityRun("xa", "a", s1, 5, validityT0 + 10s),            // ran again after b and c in s1
        validityRun("xb", "b", s1, 1, validityT0 + 10s),            // revision 1 of a cell at 2
        validityRun("xc", "c", s1, 2, validityT0 + 10s),            // a ran after it
        validityRun("xd", "d", s2, 1, validityT0 + 10s),            // other session: current
        validityRun("xe", "e", std::nullopt, 1, validityT0 + 10s, "ok", 9),
        validityRun("xf", "f", QStringLiteral("old"), 1, validityT0 + 10s),
        validityRun("xgone", "gone", s2, 9, validityT0 + 10s),
    };
    // The true flag on "old" is what makes f a previous session's output.
    const auto verdicts = validities(cells, executions, {{s1, false}, {s2, false}, {QStringLiteral("old"), true}});
    const std::map<QString, OutputValidity> expected{
        {"a", OutputValidity::current},          {"b", OutputValidity::stale},
        {"c", OutputValidity::mayBeOutOfDate},   {"d", OutputValidity::current},
        {"e", OutputValidity::previousSession},  {"f", OutputValidity::previousSession},
        {"g", OutputValidity::none},
    };
    EXPECT_EQ(verdicts, expected);
    EXPECT_TRUE(validities({}, executions, {}).empty());
}

TEST(OutputValidityTest, AnEditAboveOutdatesOnlyOutputsMadeBeforeIt)
{
    // The edit at 20 s falls between the run of "early" at 10 s and that of "late" at 30 s, so it
    // outdates just the first.
    const std::vector<NotebookCellRow> cells{validityCell("top", "a", 1, validityT0 + 20s), validityCell("early", "b"),
                                             validityCell("late", "c")};
    // The run of "top" ended at 5 s, before that cell's own edit time, yet stays current because
    // its revision still matches.
    const std::vector<NotebookExecutionRow> executions{validityRun("1", "early", s1, 1, validityT0 + 10s),
                                                       validityRun("2", "late", s1, 2, validityT0 + 30s),
                                                       validityRun("3", "top", s2, std::nullopt, validityT0 + 5s)};
    // No sessions are listed here, and an unlisted session is not taken for a previous one.
    const auto verdicts = validities(cells, executions, {});
    EXPECT_EQ(verdicts.at("top"), OutputValidity::current);
    EXPECT_EQ(verdicts.at("early"), OutputValidity::mayBeOutOfDate);
    EXPECT_EQ(verdicts.at("late"), OutputValidity::current);
}

TEST(OutputValidityTest, AnExecutionWithoutPlaceIsOutdatedByAnyPlacedRunAboveInItsSession)
{
    // Sequence 0 is a real place, so it outdates b, which has none. The cells above c ran in
    // another session, so c stays current.
    const std::vector<NotebookCellRow> cells{validityCell("a", "a"), validityCell("b", "b"), validityCell("c", "c")};
    const auto verdicts = validities(cells,
                                     {validityRun("1", "a", s1, 0, validityT0), validityRun("2", "b", s1, std::nullopt, validityT0),
                                      validityRun("3", "c", s2, std::nullopt, validityT0)},
                                     {});
    EXPECT_EQ(verdicts.at("b"), OutputValidity::mayBeOutOfDate);
    EXPECT_EQ(verdicts.at("c"), OutputValidity::current);
}

TEST(OutputValidityTest, OrdersKeysByCodePoint)
{
    // Comparing UTF-16 units would reverse this pair: U+1F600 is stored as surrogates starting at
    // 0xD83D, below 0xFF5E, though its code point is higher.
    const QString basic = QString(QChar(0xff5e));
    const QString astral = QString::fromUcs4(U"\U0001F600");
    EXPECT_TRUE(codePointLess(basic, astral));
    EXPECT_FALSE(codePointLess(astral, basic));
    EXPECT_TRUE(codePointLess(QStringLiteral("a"), QStringLiteral("ab")));
}

} // namespace
} // namespace keldra
