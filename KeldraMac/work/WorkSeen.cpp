/*
 * Reads the seen marks from the work_seen table, answers when an asset was last seen, and writes
 * new marks. One row under a reserved id holds the floor and the others hold one asset each;
 * reading sorts them apart, and writing refuses the reserved id. Marks only move forward, both in
 * the table and in the lookups, which take the latest of the times they know.
 */
#include "work/WorkSeen.h"

#include "core/ServerDate.h"
#include "storage/AppDatabase.h"
#include "storage/CachedStatement.h"
#include "storage/DatabasePool.h"
#include "work/WorkAsset.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>

namespace keldra {

const WorkSeen& WorkSeen::empty()
{
    static const WorkSeen none;
    return none;
}

Timestamp WorkSeen::lastSeen(const QString& assetId) const
{
    const auto mark = seenAt.constFind(assetId);
    return mark == seenAt.constEnd() ? floor : std::max(*mark, floor);
}

Timestamp WorkSeen::lastSeen(const WorkAsset& asset) const
{
    // The lowest time stands in for a missing one, so it never wins over the mark or the floor.
    const Timestamp summarySeen =
        asset.workSummary && asset.workSummary->seenAt ? *asset.workSummary->seenAt : Timestamp::min();
    return std::max(lastSeen(asset.id), summarySeen);
}

namespace {

// Straight from SQLite's buffer, with no std::string copied between.
QString columnText(const SQLite::Column& column)
{
    const char* text = column.getText();
    // The length is asked for after the text, since SQLite may convert the value to text first and
    // the length must be that of the result.
    return QString::fromUtf8(text, column.getBytes());
}

} // namespace

WorkSeen fetchWorkSeen(SQLite::Database& db)
{
    // Without a readable floor row the floor stays at the maximum, and everything counts as seen.
    WorkSeen seen = WorkSeen::empty();
    seen.seenAt.reserve(qsizetype(cachedInteger(db, "SELECT count(*) FROM work_seen")));
    const CachedStatement select(db, "SELECT assetId, seenAt FROM work_seen");
    if (!select->executeStep())
        return seen;
    // Each column taken once, at the first row: it reads whichever row is current.
    const SQLite::Column id = select->getColumn(0);
    const SQLite::Column seenAt = select->getColumn(1);
    do {
        const char* text = seenAt.getText();
        const std::optional<Timestamp> at = parseServerDate(std::string_view(text, std::size_t(seenAt.getBytes())));
        // A row whose date can't be parsed is skipped and the rest are still read.
        if (!at)
            continue;
        const QString assetId = columnText(id);
        if (assetId == QLatin1String(workSeenFloorId))
            seen.floor = *at;
        else
            seen.seenAt.insert(assetId, *at);
    } while (select->executeStep());
    return seen;
}

void upsertWorkSeen(SQLite::Database& db, const QString& assetId, Timestamp seenAt)
{
    // The floor belongs to the migration alone: a mark under its id would move every item's floor.
    if (assetId == QLatin1String(workSeenFloorId))
        return;
    // This max compares text; it follows time because the text bound below is UTC with fixed-width
    // fields, largest unit first.
    SQLite::Statement upsert(db, "INSERT INTO work_seen (assetId, seenAt) VALUES (?, ?) "
                                 "ON CONFLICT(assetId) DO UPDATE SET seenAt = max(seenAt, excluded.seenAt)");
    upsert.bind(1, assetId.toStdString());
    upsert.bind(2, timestamp::toQDateTime(seenAt).toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString());
    upsert.exec();
}

QCoro::Task<void> recordWorkSeen(std::shared_ptr<AppDatabase> database, QString assetId, Timestamp at)
{
    if (!database)
        co_return;
    auto write = [assetId, at](SQLite::Database& db) { upsertWorkSeen(db, assetId, at); };
    try {
        QCoro::Task<void> writing = database->dbQueue()->writeAsync(std::move(write));
        co_await std::move(writing);
    } catch (const std::exception&) {
        // Dropped: see the header.
    }
}

} // namespace keldra
