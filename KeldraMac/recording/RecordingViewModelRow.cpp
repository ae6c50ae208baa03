// The recording's optimistic row in the local transcript table.

#include "recording/RecordingViewModel.h"

#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace keldra {

// A failed delete is thrown to the caller, unlike the insert, which logs its own failure;
// deleteRecording catches it.
QCoro::Task<void> RecordingViewModel::removeRecordRow(QString memoryId)
{
    if (!database_)
        co_return;
    const QByteArray id = memoryId.toUtf8();
    // The lambda keeps its own copy of the id bytes, so the bound text stays valid while the
    // statement runs.
    const auto remove = [id](SQLite::Database& db) {
        SQLite::Statement statement(db, "DELETE FROM transcript WHERE id = ?");
        statement.bind(1, id.constData());
        statement.exec();
    };
    auto removing = database_->dbQueue()->writeAsync(remove);
    co_await std::move(removing);
}

} // namespace keldra
