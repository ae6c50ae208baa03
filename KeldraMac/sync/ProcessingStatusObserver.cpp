#include "sync/ProcessingStatusObserver.h"

#include "core/Console.h"
#include "core/Error.h"
#include "storage/AppDatabase.h"
#include "storage/DatabaseError.h"
#include "storage/ValueObservation.h"
#include "sync/ShapeRowWriter.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace keldra {

namespace {

using Fetched = std::optional<ProcessingStatusObserver::TrackedState>;

std::optional<QString> textOf(const SQLite::Column& column)
{
    if (column.isNull())
        return std::nullopt;
    return QString::fromStdString(column.getString());
}

bool equivalent(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (!a || !b)
        return a.has_value() == b.has_value();
    return *a == *b || a->normalized(QString::NormalizationForm_C) == b->normalized(QString::NormalizationForm_C);
}

} // namespace

bool ProcessingStatusObserver::TrackedState::operator==(const TrackedState& other) const
{
    return equivalent(status, other.status) && equivalent(progress, other.progress) && equivalent(data, other.data);
}

struct ProcessingStatusObserver::Run {
    std::unique_ptr<ValueObservation<Fetched>> observation;
    bool cancelled = false;
};

struct ProcessingStatusObserver::Core {
    std::shared_ptr<AppDatabase> database;
    QString tableName;
    std::shared_ptr<Run> run;
    std::map<QString, TrackedState> trackedStates;
    Callback onStatusChange;
};

QCoro::Task<void> ProcessingStatusObserver::observe(std::weak_ptr<Core> weakCore, std::shared_ptr<Run> run, QString id,
                                                    QString table)
{
    while (true) {
        std::shared_ptr<const Fetched> value;
        try {
            auto next = run->observation->next();
            value = co_await std::move(next);
        } catch (...) {
            if (!run->cancelled)
                printLine(lcSync, QtWarningMsg,
                          QStringLiteral("[ProcessingStatusObserver:%1] Row observation error for %2: %3")
                              .arg(table, id, describe(std::current_exception())));
            co_return;
        }
        const auto core = weakCore.lock();
        if (!value || !core || run->cancelled)
            co_return;
        if (!*value)
            continue;
        const TrackedState& now = **value;
        const auto tracked = core->trackedStates.find(id);
        if (tracked != core->trackedStates.end() && tracked->second == now)
            continue;
        ProcessingStatusChange change{id, now.status, now.progress, now.data, {}, {}, {}};
        if (tracked != core->trackedStates.end()) {
            change.previousStatus = tracked->second.status;
            change.previousProgress = tracked->second.progress;
            change.previousData = tracked->second.data;
        }
        core->trackedStates[id] = now;
        if (const auto callback = core->onStatusChange) {
            auto calling = callback(change);
            co_await std::move(calling);
        }
    }
}

ProcessingStatusObserver::ProcessingStatusObserver(std::shared_ptr<AppDatabase> database, QString tableName)
    : core_(std::make_shared<Core>(Core{std::move(database), std::move(tableName), nullptr, {}, {}}))
{
}

ProcessingStatusObserver::~ProcessingStatusObserver()
{
    stop();
}

void ProcessingStatusObserver::start(const QString& id, Callback onStatusChange)
{
    stop();
    core_->onStatusChange = std::move(onStatusChange);
    const std::string sql = "SELECT \"processingStatus\", \"progress\", \"data\" FROM "
        + shape_rows::quotedIdentifier(core_->tableName).toStdString() + " WHERE id = ?";
    auto run = std::make_shared<Run>();
    run->observation = std::make_unique<ValueObservation<Fetched>>(
        core_->database->dbQueue(), [sql, id = id.toStdString()](SQLite::Database& db) -> Fetched {
            SQLite::Statement select(db, sql);
            select.bind(1, id);
            if (!select.executeStep())
                return std::nullopt;
            return TrackedState{textOf(select.getColumn(0)), textOf(select.getColumn(1)), textOf(select.getColumn(2))};
        });
    core_->run = run;
    observe(core_, run, id, core_->tableName);
}

void ProcessingStatusObserver::stop()
{
    if (const auto run = std::exchange(core_->run, nullptr)) {
        run->cancelled = true;
        run->observation->cancel();
    }
    core_->trackedStates.clear();
    core_->onStatusChange = {};
}

const std::map<QString, ProcessingStatusObserver::TrackedState>& ProcessingStatusObserver::trackedStates() const
{
    return core_->trackedStates;
}

} // namespace keldra
