#pragma once

#include "work/WorkAsset.h"
#include "work/WorkMessage.h"
#include "work/WorkSeen.h"
#include "work/WorkTask.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace SQLite {
class Database;
}

namespace keldra {

// Everything one build of the work list reads, gathered by one read of the database.
struct WorkInput {
    std::vector<WorkAsset> assets;
    std::vector<WorkTask> tasks;
    // Thread id to subject, for live threads with a subject.
    QHash<QString, QString> threadSubjects;
    // Memory id to title, for the memories the tasks came from.
    QHash<QString, QString> memoryTitles;
    // Asset id to the newest message of its conversation that the user did not send.
    QHash<QString, WorkMessage> messages;
    WorkSeen seen = WorkSeen::empty();

    bool operator==(const WorkInput&) const = default;
};

// The reads below throw the database's errors; all run inside one read the caller opened.
WorkInput fetchWorkInput(SQLite::Database& db);
// The live work assets, of one task when one is given, in the database's order.
std::vector<WorkAsset> fetchWorkAssets(SQLite::Database& db, const std::optional<QString>& taskId = std::nullopt);
// The id of the plan the work list shows for the task; none when no row of its assets has one.
std::optional<QString> currentPlanAssetId(SQLite::Database& db, const QString& taskId);
// The live tasks that some of these live work assets name, in the order of their ids.
std::vector<WorkTask> fetchWorkTasks(SQLite::Database& db, const std::vector<WorkAsset>& assets);
QHash<QString, QString> fetchThreadSubjects(SQLite::Database& db);
QHash<QString, QString> fetchMemoryTitles(SQLite::Database& db, const QSet<QString>& ids);
QHash<QString, WorkMessage> fetchWorkMessages(SQLite::Database& db);
// A task plan's step count and step ids from its data text, stored once or twice encoded.
std::pair<std::optional<qint64>, std::optional<std::vector<QString>>> planSteps(const std::optional<QString>& planData);

} // namespace keldra
