// Task lists, task plans and packets, each figure against a baseline measured in the same run:
//   task_items_ratio   5,000 task rows read and turned into the list's items, over a bare SELECT
//   plan_decode_ratio  a 500 KB plan row decoded into a plan, over parsing its JSON
//   detail_stale_ratio the plan row's fingerprint checked against its detail version, over
//                      parsing the same row's JSON
//   count_tasks_ratio  counting the checklist items of a 1 MB tasks.md, over splitting it in lines
// The plan screen is not built yet, so its rebuild has no figure.

#include "BareSelect.h"
#include "BenchStats.h"
#include "BenchTiming.h"

#include "core/JsonCoder.h"
#include "packets/PacketPresentation.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "storage/DetailVersion.h"
#include "tasks/LocalTaskPlan.h"
#include "tasks/TasksViewModel.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace keldra;
using bench::secondsSince;
using bench::SteadyClock;

constexpr int taskRowCount = 5000;
constexpr int runs = 15;
// Results land here so that no measured work is optimised away.
std::size_t sink = 0;

double medianSeconds(const std::function<void()>& work)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto start = SteadyClock::now();
        work();
        times.push_back(secondsSince(start));
    }
    return bench::percentile(times, 0.5);
}

void taskItemsRatio(const QString& folder)
{
    AppDatabase database(folder);
    database.dbQueue()->write([](SQLite::Database& db) {
        SQLite::Statement insert(db, "INSERT INTO task (id, name, status, priority, tags, dueDate, createdAt, updatedAt) "
                                     "VALUES (?, ?, ?, 'HIGH', '[\"design\",\"q3\"]', '2026-03-01T09:00:00Z', ?, ?)");
        for (int index = 0; index < taskRowCount; ++index) {
            const std::string id = "task-" + std::to_string(index);
            insert.bind(1, id);
            insert.bind(2, "Prepare the review of item " + std::to_string(index));
            insert.bind(3, index % 3 == 0 ? "DONE" : "todo");
            insert.bind(4, "2026-01-01 09:00:" + std::to_string(10 + index % 50));
            insert.bind(5, "2026-01-01 09:00:00");
            insert.exec();
            insert.reset();
        }
    });
    const char* sql = "SELECT * FROM \"task\" WHERE \"deletedAt\" IS NULL ORDER BY \"createdAt\" DESC";
    const double items = medianSeconds([&] {
        sink += database.dbQueue()->read([](SQLite::Database& db) { return TasksViewModel::fetchTaskItems(db).size(); });
    });
    const double bare = bench::bareSelectSeconds(database.dbQueue()->path(), sql, runs);
    std::printf("task_items_ratio: %.3f\n", bench::printedRatio("task_items", items, "bare_select", bare));
}

// About 500 KB: 120 steps, each with a prompt of context points and requirements.
std::string largePlanData()
{
    nlohmann::json actions = nlohmann::json::array();
    nlohmann::json prompts = nlohmann::json::object();
    const std::string words = "The team agreed to review the budget with finance before the launch meeting. ";
    for (int index = 0; index < 120; ++index) {
        const std::string id = "step-" + std::to_string(index);
        actions.push_back({{"id", id}, {"type", "brief"}, {"title", "Step " + std::to_string(index)},
                           {"description", words + words}, {"isRecommended", index == 0}});
        nlohmann::json points = nlohmann::json::array();
        for (int point = 0; point < 10; ++point)
            points.push_back({{"label", "Dana"}, {"content", words + words}, {"sourceQuote", words}});
        prompts[id] = {{"actionId", id}, {"agentTarget", "brief"}, {"rawPromptText", words + words},
                       {"prompt", {{"instruction", words}, {"contextPoints", points}, {"delegates", {"writer"}},
                                   {"outputRequirements", {"One page", "Owners named", "Dates"}}}}};
    }
    return nlohmann::json{{"taskId", "t1"}, {"generatedAt", "2026-01-01T00:00:00Z"}, {"actions", actions},
                          {"actionPrompts", prompts}}
        .dump();
}

void planDecodeRatios()
{
    const QString data = QString::fromStdString(largePlanData());
    const QString content = QStringLiteral(R"({"context":"C","importance":"I","costOfInaction":"K"})");
    std::printf("plan_bytes: %lld\n", static_cast<long long>(data.toUtf8().size()));
    const QByteArray bytes = data.toUtf8();
    const double parse = medianSeconds([&] { sink += nlohmann::json::parse(bytes.begin(), bytes.end()).size(); });
    const double decode = medianSeconds([&] { (void)decodePlan("t1", "Plan", QStringLiteral("S"), content, data); });
    std::printf("plan_decode_ratio: %.3f\n", bench::printedRatio("plan_decode", decode, "plan_parse", parse));

    json::Json row = json::Json::object();
    row["content"] = content.toStdString();
    row["contentHistory"] = nullptr;
    row["data"] = data.toStdString();
    row["attachments"] = nullptr;
    const QString version = localDetailVersion(QStringLiteral("asset"), row).value_or(QString());
    const QByteArray rowBytes = json::serialize(row);
    const double rowParse = medianSeconds([&] { sink += nlohmann::json::parse(rowBytes.begin(), rowBytes.end()).size(); });
    const double stale = medianSeconds([&] { (void)detailIsStale(QStringLiteral("asset"), version, row); });
    std::printf("detail_stale_ratio: %.3f\n", bench::printedRatio("detail_stale", stale, "row_parse", rowParse));
}

void countTasksRatio()
{
    QString markdown;
    for (int index = 0; markdown.size() < 1'000'000; ++index) {
        markdown += index % 7 == 0 ? QStringLiteral("```\n- [ ] fenced\n```\n") : QString();
        markdown += QStringLiteral("- [%1] Task %2 of the packet, written against the code\n")
                        .arg(index % 2 ? QStringLiteral("x") : QStringLiteral(" "))
                        .arg(index);
        markdown += QStringLiteral("  Notes under the task explain what to check before ticking it.\n");
    }
    const double split = medianSeconds([&] { (void)QStringView(markdown).split(u'\n').size(); });
    const double count = medianSeconds([&] { (void)countMarkdownTasks(markdown); });
    std::printf("count_tasks_ratio: %.3f\n", bench::printedRatio("count_tasks", count, "line_split", split));
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    qputenv("QT_LOGGING_RULES", "keldra.*.info=false");
    QCoreApplication app(argc, argv);
    taskItemsRatio(QStringLiteral("bench-tasks"));
    planDecodeRatios();
    countTasksRatio();
    return sink == 0 ? 1 : 0;
}
