#include "work/WorkListViewModel.h"

#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace keldra {

WorkListViewModel::WorkListViewModel(std::shared_ptr<AppDatabase> database, QObject* parent)
    : QObject(parent)
    , database_(std::move(database))
{
}

void WorkListViewModel::start(std::shared_ptr<AppDatabase> database)
{
    database_ = std::move(database);
}

void WorkListViewModel::setSnapshot(WorkListSnapshot snapshot)
{
    if (snapshot == snapshot_)
        return;
    snapshot_ = std::move(snapshot);
    emit snapshotChanged();
}

QCoro::Task<bool> WorkListViewModel::isDocumentGone(QString assetId) const
{
    if (!database_)
        co_return false;
    const std::shared_ptr<DatabasePool> pool = database_->dbQueue();
    auto readGone = [assetId](SQLite::Database& db) {
        SQLite::Statement query(db, "SELECT deletedAt FROM asset WHERE id = ?");
        query.bind(1, assetId.toStdString());
        return !query.executeStep() || !query.getColumn(0).isNull();
    };
    try {
        // Started outside the awaited expression: g++ 12 corrupted the heap with the capturing lambda
        // written inline there.
        QCoro::Task<bool> read = pool->readAsync(std::move(readGone));
        const bool gone = co_await std::move(read);
        co_return gone;
    } catch (const std::exception&) {
        co_return false;
    }
}

} // namespace keldra
