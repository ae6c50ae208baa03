// The work list's build, each figure against a measure taken in the same run:
//   build_scaling_ratio    building the list of 8,000 synthetic assets over building it of 1,000
//   no_change_tick_ratio   a clock tick that finds nothing changed (a build and the comparison with
//                          the current list) over the build alone
//   build_over_fetch_ratio building the list of 5,000 assets over reading them with fetchWorkInput

#include "BenchStats.h"
#include "BenchTiming.h"

#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "work/WorkInput.h"
#include "work/WorkListSnapshot.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace keldra;
using namespace std::chrono_literals;
using bench::secondsSince;
using bench::SteadyClock;

constexpr int runs = 15;
// Results land here so that no measured work is optimised away.
std::size_t sink = 0;

// A fixed time instead of the clock: the ages of all synthetic records are the same on every run
// and in every build.
const Timestamp benchNow = Timestamp(std::chrono::sys_days(std::chrono::year(2026) / 6 / 15).time_since_epoch());

// Every fourth asset a plan; three documents per task; a loose document and a work item now and
// then; replies on a third of the assets and seen marks on a fifth, so every status rule is asked.
WorkAsset syntheticAsset(int index)
{
    // The asset depends on the index alone, so lists of different lengths share their first assets
    // and two calls give equal input.
    static const char* const types[] = {"taskplan", "email", "memo", "report"};
    WorkAsset asset;
    asset.id = QStringLiteral("asset-%1").arg(index);
    // Assets 7, 32, 57 and so on become work items whatever the rotation says; 32 would otherwise
    // be a taskplan, and it still gets its plan steps below.
    asset.assetType = QString::fromLatin1(index % 25 == 7 ? "work-item" : types[index % 4]);
    asset.title = QStringLiteral("Draft %1 of the quarterly review").arg(index);
    // Assets 3, 20 and 37 are loose. Otherwise four neighbours share a task: 4 to 7 belong to
    // task-1.
    if (index % 17 != 3)
        asset.taskId = QStringLiteral("task-%1").arg(index / 4);
    // Matches the step ids of the plan in the same group: asset 5 is step-1 of the plan in asset
    // 4.
    asset.actionId = QStringLiteral("step-%1").arg(index % 4);
    asset.draftState = index % 5 == 0 ? std::optional<QString>(QStringLiteral("sent")) : std::nullopt;
    asset.processingStatus = index % 9 == 0 ? std::optional<QString>(QStringLiteral("processing")) : std::nullopt;
    // Seven minutes apart, so asset 0 is from benchNow and asset 7,999 nearly 39 days older.
    asset.updatedAt = benchNow - std::chrono::minutes(index * 7);
    if (index % 4 == 0) {
        asset.planStepCount = 4;
        asset.planStepIds = std::vector<QString>{"step-0", "step-1", "step-2", "step-3"};
    }
    return asset;
}

WorkInput syntheticInput(int assetCount)
{
    WorkInput input;
    // Assets from 6,172 on are older than this floor (6,172 times 7 minutes is just over 30 days),
    // so only the list of 8,000 reaches past it.
    input.seen.floor = benchNow - 30 * 24h;
    for (int index = 0; index < assetCount; ++index) {
        input.assets.push_back(syntheticAsset(index));
        if (index % 3 == 0)
            input.messages.insert(input.assets.back().id, WorkMessage{QStringLiteral("done"), std::nullopt, benchNow - 1h});
        // Every fifteenth asset has both a mark and a reply, and the reply is an hour newer than
        // the mark.
        if (index % 5 == 0)
            input.seen.seenAt.insert(input.assets.back().id, benchNow - 2h);
    }
    // Runs one past the quarter so that a count not divisible by four still has a task for its
    // last assets: with 1,001, asset 1,000 needs task-250.
    for (int task = 0; task <= assetCount / 4; ++task) {
        WorkTask record;
        record.id = QStringLiteral("task-%1").arg(task);
        record.name = QStringLiteral("Review %1").arg(task);
        record.status = task % 6 == 0 ? QStringLiteral("DONE") : QStringLiteral("todo");
        input.tasks.push_back(record);
    }
    return input;
}

double buildSeconds(const WorkInput& input)
{
    // The input is made by the caller, outside the measured lambda.
    return bench::medianSeconds(runs, [&] { sink += WorkListSnapshot::build(input, WorkLocalRuntime::empty(), benchNow).size(); });
}

void buildScalingRatio()
{
    // With eight times the assets, a build whose time grows in proportion gives about 8, a
    // quadratic one about 64.
    const double small = buildSeconds(syntheticInput(1000));
    const double large = buildSeconds(syntheticInput(8000));
    std::printf("build_scaling_ratio: %.3f\n", bench::printedRatio("build_8000", large, "build_1000", small));
}

void noChangeTickRatio()
{
    const WorkInput input = syntheticInput(5000);
    // Built from the same input, runtime and time as each tick, so that the comparison meets equal
    // lists and has to go through them to the end, its costliest case.
    const WorkListSnapshot current{WorkListSnapshot::build(input, WorkLocalRuntime::empty(), benchNow)};
    const double build = buildSeconds(input);
    const double tick = bench::medianSeconds(runs, [&] {
        const std::vector<WorkListItem> items = WorkListSnapshot::build(input, WorkLocalRuntime::empty(), benchNow);
        // Adds something on either outcome, so the comparison's result is used and the sink never
        // stays at zero.
        sink += items == current.items ? 1 : 2;
    });
    std::printf("no_change_tick_ratio: %.3f\n", bench::printedRatio("tick", tick, "build", build));
}

void storeAssets(AppDatabase& database, const WorkInput& input)
{
    database.dbQueue()->write([&](SQLite::Database& db) {
        SQLite::Statement insert(db, "INSERT INTO asset (id, assetType, title, taskId, actionId, draftState, processingStatus, "
                                     "data, createdAt, updatedAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const WorkAsset& asset : input.assets) {
            const std::string updatedAt = timestamp::formatInternetDateTime(asset.updatedAt).toStdString();
            insert.bind(1, asset.id.toStdString());
            insert.bind(2, asset.assetType.toStdString());
            insert.bind(3, asset.title.toStdString());
            // The one-argument bind sets NULL. It can't be left out, because reset() keeps the old
            // bindings: asset 3 would be stored with the task of asset 2.
            asset.taskId ? insert.bind(4, asset.taskId->toStdString()) : insert.bind(4);
            // Dereferenced without a check: syntheticAsset gives every asset a step.
            insert.bind(5, asset.actionId->toStdString());
            asset.draftState ? insert.bind(6, asset.draftState->toStdString()) : insert.bind(6);
            asset.processingStatus ? insert.bind(7, asset.processingStatus->toStdString()) : insert.bind(7);
            insert.bind(8, R"({"actions": [{"id": "step-0"}, {"id": "step-1"}, {"id": "step-2"}, {"id": "step-3"}]})");
            insert.bind(9, updatedAt);
            insert.bind(10, updatedAt);
            insert.exec();
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            insert.reset();
        }
        SQLite::Statement task(db, "INSERT INTO task (id, name, status, createdAt, updatedAt) VALUES (?, ?, ?, 'x', 'x')");
        for (const WorkTask& record : input.tasks) {
            task.bind(1, record.id.toStdString());
            task.bind(2, record.name.toStdString());
            task.bind(3, record.status.toStdString());
            task.exec();
            task.reset();
        }
    });
}

void buildOverFetchRatio(const QString& folder)
{
    AppDatabase database(folder);
    storeAssets(database, syntheticInput(5000));
    // Keeps the result of the last fetch, so the build below works on what the database gave back.
    // Only assets and tasks were stored, not the synthetic messages and seen marks.
    WorkInput read;
    const double fetch = bench::medianSeconds(runs, [&] {
        read = database.dbQueue()->read([](SQLite::Database& db) { return fetchWorkInput(db); });
        sink += read.assets.size();
    });
    const double build = buildSeconds(read);
    std::printf("build_over_fetch_ratio: %.3f\n", bench::printedRatio("build_5000", build, "fetch_work_input", fetch));
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    // Set before any database is opened, so that a data folder looked up through this variable
    // lies in the temporary directory.
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    qputenv("QT_LOGGING_RULES", "keldra.*.info=false");
    QCoreApplication app(argc, argv);
    buildScalingRatio();
    noChangeTickRatio();
    buildOverFetchRatio(QStringLiteral("bench-work-list"));
    // Makes the sink's value part of the program's result; zero means that no measured work was
    // done.
    return sink == 0 ? 1 : 0;
}
