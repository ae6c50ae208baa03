// The notebook's output code at two sizes and against a plain copy: items from 20,000 stdout chunks
// against 10,000 (the chunks join into one item, so this shows whether joining stays linear);
// validity verdicts for 4,000 executed cells against 2,000; and the removal of colour codes from
// 4 MB of coloured log text against a plain copy of the same text. The two sides of each figure
// take turns round by round.

#include "BenchStats.h"
#include "BenchTiming.h"

#include "notebooks/NotebookOutputItem.h"
#include "notebooks/OutputValidity.h"

#include <QCoreApplication>

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace {

using namespace keldra;
using namespace std::chrono_literals;

constexpr int benchRounds = 31;

double cpuSecondsOf(const std::function<void()>& work)
{
    const double start = bench::threadCpuSeconds();
    work();
    return bench::threadCpuSeconds() - start;
}

// CPU seconds of the median round of each of two works, taking turns round by round (and at going
// first), so that a change of the machine's speed during the run weighs on both.
std::pair<double, double> medianCpuSecondsInTurns(const std::function<void()>& first,
                                                  const std::function<void()>& second)
{
    std::vector<double> firstTimes;
    std::vector<double> secondTimes;
    for (int round = 0; round < benchRounds; ++round) {
        if (round % 2 == 0)
            firstTimes.push_back(cpuSecondsOf(first));
        secondTimes.push_back(cpuSecondsOf(second));
        if (round % 2 == 1)
            firstTimes.push_back(cpuSecondsOf(first));
    }
    return {bench::percentile(firstTimes, 0.5), bench::percentile(secondTimes, 0.5)};
}

std::vector<NotebookOutputRow> stdoutChunks(int count)
{
    std::vector<NotebookOutputRow> rows;
    rows.reserve(count);
    for (int i = count - 1; i >= 0; --i) {
        NotebookOutputRow row;
        row.index = i;
        row.outputType = QStringLiteral("stream");
        row.name = QStringLiteral("stdout");
        row.text = QStringLiteral("\x1b[32mstep %1\x1b[0m of the loop\n").arg(i);
        rows.push_back(std::move(row));
    }
    return rows;
}

struct ValidityInput {
    std::vector<NotebookCellRow> cells;
    std::vector<NotebookExecutionRow> executions;
    std::vector<KernelSessionRow> sessions;
};

ValidityInput executedNotebook(int count)
{
    ValidityInput input;
    const Timestamp start = Timestamp{} + 1000000s;
    for (int i = 0; i < count; ++i) {
        NotebookCellRow cell;
        cell.id = QStringLiteral("cell-%1").arg(i);
        cell.orderKey = QStringLiteral("k%1").arg(count - i, 8, 10, QLatin1Char('0'));
        cell.revision = 1 + i % 3;
        cell.updatedAt = start + std::chrono::seconds(i % 97);
        input.cells.push_back(cell);
        for (int run = 0; run < 2; ++run) {
            NotebookExecutionRow execution;
            execution.id = QStringLiteral("ex-%1-%2").arg(i).arg(run);
            execution.cellId = cell.id;
            execution.revision = 1 + (i + run) % 3;
            execution.sessionId = QStringLiteral("s%1").arg(i % 4);
            execution.executionSeq = (i * 7 + run) % (count / 2);
            execution.status = QStringLiteral("ok");
            execution.finishedAt = start + std::chrono::seconds(i % 89 + run);
            input.executions.push_back(execution);
        }
    }
    input.sessions = {{QStringLiteral("s0"), true}, {QStringLiteral("s1"), false}};
    return input;
}

QString colouredConsole(qsizetype bytes)
{
    // A coloured log line: the level word in colour, as loggers and test runners print it.
    const QString line = QStringLiteral("\x1b[1;32mINFO\x1b[0m 2026-01-01 12:00:00 processing batch 17 of 200, loss=0.1234\n");
    QString text;
    text.reserve(bytes / 2 + line.size());
    while (text.size() * 2 < bytes)
        text += line;
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    const std::vector<NotebookOutputRow> few = stdoutChunks(10000);
    const std::vector<NotebookOutputRow> many = stdoutChunks(20000);
    const auto [fewItems, manyItems] = medianCpuSecondsInTurns([&] { NotebookOutputItem::items(few); },
                                                               [&] { NotebookOutputItem::items(many); });
    std::printf("output_items_scaling: %.3f\n",
                bench::printedRatio("output_items_20000", manyItems, "output_items_10000", fewItems));

    const ValidityInput small = executedNotebook(2000);
    const ValidityInput large = executedNotebook(4000);
    const auto [smallVerdicts, largeVerdicts] =
        medianCpuSecondsInTurns([&] { validities(small.cells, small.executions, small.sessions); },
                                [&] { validities(large.cells, large.executions, large.sessions); });
    std::printf("validity_scaling: %.3f\n",
                bench::printedRatio("validity_4000", largeVerdicts, "validity_2000", smallVerdicts));

    const QString text = colouredConsole(4 * 1024 * 1024);
    qsizetype kept = 0;
    const auto [cleaning, copying] =
        medianCpuSecondsInTurns([&] { kept += removingTerminalEscapes(text).size(); },
                                [&] { kept += QString(text.constData(), text.size()).size(); });
    std::printf("escape_clean_ratio: %.3f\n", bench::printedRatio("escape_clean", cleaning, "plain_copy", copying));
    return kept > 0 ? 0 : 1;
}
