#pragma once

#include "core/Timestamp.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <memory>

namespace SQLite {
class Database;
}

namespace keldra {

class AppDatabase;
struct WorkAsset;

// The user's seen marks: everything finished before the floor counts as seen, and each asset's own
// mark says when the user last looked at it.
struct WorkSeen {
    Timestamp floor = Timestamp::max();
    QHash<QString, Timestamp> seenAt;

    bool operator==(const WorkSeen&) const = default;

    // The floor in the distant future, so nothing counts as unseen before the marks are read.
    static const WorkSeen& empty();

    // The asset's mark, never earlier than the floor.
    Timestamp lastSeen(const QString& assetId) const;
    // As above, or the seen time of the asset's work summary when that is later.
    Timestamp lastSeen(const WorkAsset& asset) const;
};

// The floor row's asset id.
inline constexpr const char* workSeenFloorId = "*floor*";

// The local marks; throws the database's errors.
WorkSeen fetchWorkSeen(SQLite::Database& db);

// Inside a write: keeps the later of the stored and the given time; the floor's id is left alone.
// Throws the database's errors.
void upsertWorkSeen(SQLite::Database& db, const QString& assetId, Timestamp seenAt);
// The same in a write of its own; does nothing without a database. A failing
// write is dropped: the mark is a hint, and the next look records it again.
QCoro::Task<void> recordWorkSeen(std::shared_ptr<AppDatabase> database, QString assetId, Timestamp at);

} // namespace keldra
