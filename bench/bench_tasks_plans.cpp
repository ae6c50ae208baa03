// Task lists, task plans and packets, each figure against a baseline measured in the same run:
//   task_items_ratio   5,000 task rows read and turned into the list's items, over a bare SELECT
//   plan_decode_ratio  a 500 KB plan row decoded into a plan, over parsing its JSON
//   detail_stale_ratio the plan row's fingerprint checked against its detail version, over
//                      parsing the same row's JSON
//   count_tasks_ratio  counting the checklist items of a 1 MB tasks.md, over splitting it in lines
//   plan_view_rebuild_ratio  the plan screen made again for a 50-step plan (as when its plan row
//                      changes), over a column of 50 bare labels holding the steps' titles; both
//                      shown, laid out and painted before the clock stops

#include "BareSelect.h"
#include "BenchStats.h"
#include "BenchTask.h"
#include "BenchTiming.h"

#include "core/JsonCoder.h"
#include "packets/PacketPresentation.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "storage/DetailVersion.h"
#include "tasks/LocalTaskPlan.h"
#include "tasks/TaskPlanViewModel.h"
#include "tasks/TasksViewModel.h"
#include "tasks/views/TaskPlanView.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace keldra;
using bench::secondsSince;
using bench::SteadyClock;

// Enough rows for the work on each row to outweigh the fixed cost of opening a query.
constexpr int taskRowCount = 5000;
constexpr int runs = 15;
// Results land here so that no measured work is optimised away.
std::size_t sink = 0;

// Runs the work 15 times and returns the middle time, so a single slow run does not move the
// figure. Setup that should not count has to be done before the call, as the whole closure is
// timed.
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

// Fills a database of its own, then times the list's fetch and the bare SELECT on the same file
// with the same number of runs.
void taskItemsRatio(const QString& folder)
{
    AppDatabase database(folder);
    database.dbQueue()->write([](SQLite::Database& db) {
        SQLite::Statement insert(db, "INSERT INTO task (id, name, status, priority, tags, dueDate, createdAt, updatedAt) "
                                     "VALUES (?, ?, ?, 'HIGH', '[\"design\",\"q3\"]', '2026-03-01T09:00:00Z', ?, ?)");
        for (int index = 0; index < taskRowCount; ++index) {
            const std::string id = "task-" + std::to_string(index);
            // The bindings take copies of these strings, so temporaries may be passed.
            insert.bind(1, id);
            insert.bind(2, "Prepare the review of item " + std::to_string(index));
            insert.bind(3, index % 3 == 0 ? "DONE" : "todo");
            // Adding 10 keeps the seconds at two digits, from 10 to 59, so the text sorts as time
            // does. Rows 0 and 50 share a value: the 5,000 rows hold 50 distinct times, 100 rows
            // to each.
            insert.bind(4, "2026-01-01 09:00:" + std::to_string(10 + index % 50));
            insert.bind(5, "2026-01-01 09:00:00");
            insert.exec();
            // A statement that has run must be reset before it can be bound and run again.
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

// Two figures from the same plan text: decoding it against parsing it, and checking a row that
// holds it against parsing that row.
void planDecodeRatios()
{
    const QString data = QString::fromStdString(largePlanData());
    const QString content = QStringLiteral(R"({"context":"C","importance":"I","costOfInaction":"K"})");
    std::printf("plan_bytes: %lld\n", static_cast<long long>(data.toUtf8().size()));
    // Converted ahead of the clock, so the baseline pays for parsing alone.
    const QByteArray bytes = data.toUtf8();
    const double parse = medianSeconds([&] { sink += nlohmann::json::parse(bytes.begin(), bytes.end()).size(); });
    const double decode = medianSeconds([&] { (void)decodePlan("t1", "Plan", QStringLiteral("S"), content, data); });
    std::printf("plan_decode_ratio: %.3f\n", bench::printedRatio("plan_decode", decode, "plan_parse", parse));

    json::Json row = json::Json::object();
    row["content"] = content.toStdString();
    row["contentHistory"] = nullptr;
    // The plan goes in as a string, not as nested JSON. Serialising the row escapes its quotes,
    // and the row's baseline parse reads the plan back as one long string without building its
    // tree.
    row["data"] = data.toStdString();
    row["attachments"] = nullptr;
    // Made from the very row that is checked below, so the timed check compares an unchanged row
    // with its own version.
    const QString version = localDetailVersion(QStringLiteral("asset"), row).value_or(QString());
    const QByteArray rowBytes = json::serialize(row);
    const double rowParse = medianSeconds([&] { sink += nlohmann::json::parse(rowBytes.begin(), rowBytes.end()).size(); });
    const double stale = medianSeconds([&] { (void)detailIsStale(QStringLiteral("asset"), version, row); });
    std::printf("detail_stale_ratio: %.3f\n", bench::printedRatio("detail_stale", stale, "row_parse", rowParse));
}

void countTasksRatio()
{
    QString markdown;
    // The size is tested before each round, so the text ends slightly past a million characters.
    // It is all ASCII, which makes characters and UTF-8 bytes the same number.
    for (int index = 0; markdown.size() < 1'000'000; ++index) {
        // Every seventh round, from the first, puts a checkbox line inside a code fence, so the
        // counter meets fences as well as plain items.
        markdown += index % 7 == 0 ? QStringLiteral("```\n- [ ] fenced\n```\n") : QString();
        markdown += QStringLiteral("- [%1] Task %2 of the packet, written against the code\n")
                        .arg(index % 2 ? QStringLiteral("x") : QStringLiteral(" "))
                        .arg(index);
        markdown += QStringLiteral("  Notes under the task explain what to check before ticking it.\n");
    }
    // Splitting a view gives views into the same text, so the baseline finds the line breaks and
    // fills a list but copies no characters.
    const double split = medianSeconds([&] { (void)QStringView(markdown).split(u'\n').size(); });
    const double count = medianSeconds([&] { (void)countMarkdownTasks(markdown); });
    std::printf("count_tasks_ratio: %.3f\n", bench::printedRatio("count_tasks", count, "line_split", split));
}

constexpr int planStepCount = 50;

// A lighter plan than the one decoded above, without prompts. Types and recommendations are mixed
// so that the steps are not all alike: 17 of the 50 are e-mails and 5 are recommended.
std::string planViewData()
{
    nlohmann::json actions = nlohmann::json::array();
    for (int index = 0; index < planStepCount; ++index) {
        actions.push_back({{"id", "step-" + std::to_string(index)},
                           {"type", index % 3 == 0 ? "email" : "brief"},
                           {"title", "Prepare the review of item " + std::to_string(index) + " with finance"},
                           {"description", "Go through the numbers before the launch meeting."},
                           {"isRecommended", index % 10 == 0}});
    }
    return nlohmann::json{{"taskId", "plan-task"}, {"generatedAt", "2026-01-01T00:00:00Z"}, {"actions", actions}}.dump();
}

// The plan loaded from its synced row, as the screen's model has it once the load ends.
std::unique_ptr<TaskPlanViewModel> loadedPlanModel(const QString& folder)
{
    auto database = std::make_shared<AppDatabase>(folder);
    database->dbQueue()->write([](SQLite::Database& db) {
        // The task goes in first because the plan's row refers to it by id. The same id is in the
        // plan's JSON and is given to the model.
        db.exec("INSERT INTO task (id, name, createdAt, updatedAt) VALUES ('plan-task', 'Launch review', 'c', 'u')");
        SQLite::Statement insert(db, "INSERT INTO asset (id, assetType, title, content, data, createdAt, updatedAt, taskId) "
                                     "VALUES ('plan-row', 'taskplan', 'Launch review', ?, ?, 'c', 'u', 'plan-task')");
        insert.bind(1, R"({"context":"Finance asked for it.","importance":"The launch waits on it."})");
        insert.bind(2, planViewData());
        insert.exec();
    });
    auto model = std::make_unique<TaskPlanViewModel>("plan-task", "Launch review", true, std::nullopt);
    model->setDatabase(database);
    // The model is passed as a parameter and not captured: a coroutine's frame keeps its
    // parameters, while captures stay behind in the lambda object.
    bench::runLoop([](TaskPlanViewModel& loading) -> QCoro::Task<bool> {
        co_await loading.load();
        co_return true;
    }(*model));
    return model;
}

// What the screen owes before the user sees it: the old content gone, the new one laid out and painted.
void settle()
{
    // processEvents() alone does not carry out deleteLater() when no event loop is running.
    // Without this line, widgets dropped that way would pile up from run to run and their
    // destruction would escape the clock.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The column comes back without a parent. The caller owns it until a layout puts it into a window,
// and deleting it deletes its labels.
QWidget* bareLabels(const std::vector<QString>& titles)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    for (const QString& title : titles)
        layout->addWidget(new QLabel(title, column));
    return column;
}

void planViewRebuildRatio(const QString& folder)
{
    std::unique_ptr<TaskPlanViewModel> owned = loadedPlanModel(folder);
    // The view takes ownership of the model below, so this plain pointer is kept to send the
    // signal with. It is valid as long as the view is.
    TaskPlanViewModel* model = owned.get();
    std::vector<QString> titles;
    for (const TaskPlanAction& action : model->plan().value().actions)
        titles.push_back(action.title);
    TaskPlanView view(std::move(owned), std::nullopt, nullptr, nullptr);
    view.resize(760, 900);
    view.show();
    // The first showing is settled here so that the timed runs hold rebuilds only.
    settle();
    const double rebuild = medianSeconds([&] {
        // Sent by hand, with no change to the plan and no new load, so the time is the screen's
        // own work.
        emit model->planChanged();
        settle();
    });

    QWidget host;
    auto* hostLayout = new QVBoxLayout(&host);
    // The same size as the plan screen, so both have the same area to lay out and paint.
    host.resize(760, 900);
    host.show();
    QWidget* labels = nullptr;
    const double bare = medianSeconds([&] {
        // The old column is removed within the clock, as the plan screen's old content is. In the
        // first run the pointer is null and the delete does nothing.
        delete labels;
        labels = bareLabels(titles);
        hostLayout->addWidget(labels);
        // A child added to a window that is already visible starts out hidden.
        labels->show();
        settle();
    });
    // A screen that fell back to its skeleton or a message would make a figure of nothing.
    const auto shownSteps = view.findChildren<QWidget*>(QRegularExpression(QStringLiteral("^plan-step-step-"))).size();
    // The pattern matches by prefix, so each step must have exactly one widget whose name begins
    // this way. A second one inside each step would give 100 and end the run here.
    if (shownSteps != planStepCount) {
        std::fprintf(stderr, "the plan screen shows %lld steps, not %d\n", static_cast<long long>(shownSteps), planStepCount);
        std::exit(1);
    }
    sink += std::size_t(shownSteps);
    std::printf("plan_view_rebuild_ratio: %.3f\n", bench::printedRatio("plan_view_rebuild", rebuild, "bare_labels", bare));
}

} // namespace

int main(int argc, char** argv)
{
    // Declared first and so destroyed last: the folder outlives the application object and is
    // deleted with its contents at the end.
    QTemporaryDir home;
    // The environment has to be complete before QApplication is built, since its constructor picks
    // the platform plugin. A platform that the caller has set is kept.
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    qputenv("QT_LOGGING_RULES", "keldra.*.info=false");
    // The plan screen is measured as a widget.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    taskItemsRatio(QStringLiteral("bench-tasks"));
    planDecodeRatios();
    countTasksRatio();
    // A different folder name from the first benchmark's, so that the plan's rows do not share a
    // database with the 5,000 tasks.
    planViewRebuildRatio(QStringLiteral("bench-plan-view"));
    // Reading the sum gives the measured work a visible effect. A total of zero means that nothing
    // was fetched or parsed, and is reported as failure.
    return sink == 0 ? 1 : 0;
}
