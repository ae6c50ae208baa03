/*
 * Keeps the list of started uploads in one JSON file and checks each record's path when reading it
 * back. Nothing is cached: `upsert` and `remove` load the list, change it and hand it to `write`,
 * which replaces the file. As no lock spans those steps, two changes must not overlap, or the
 * later write drops the earlier change.
 */
#include "imports/ImportUploadRecordStore.h"

#include "core/JsonCoder.h"
#include "core/PrivateFiles.h"
#include "imports/ImportStager.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace keldra {

namespace {

QString uploadsFile(const QString& root)
{
    return root + QStringLiteral("/uploads.json");
}

// "<id>/<one plain name>": nothing that climbs out of the folder or into another.
bool staysInItsFolder(const ImportUploadRecord& record)
{
    // The slash belongs to the test: without it a folder whose name merely begins with the id
    // would pass.
    if (!isImportId(record.id) || !record.stagedPath.startsWith(record.id + u'/'))
        return false;
    const QString name = record.stagedPath.mid(record.id.size() + 1);
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(u'/') && !name.contains(QChar(0));
}

} // namespace

// The keys must stay the same as in `to_json`, or lists saved earlier no longer load.
void from_json(const json::Json& j, ImportUploadRecord& record)
{
    record.id = json::required<QString>(j, "id");
    record.kind = json::required<ImportKind>(j, "kind");
    record.sourceName = json::required<QString>(j, "sourceName");
    record.stagedPath = json::required<QString>(j, "stagedPath");
    record.byteCount = json::required<qint64>(j, "byteCount");
    record.sha256 = json::required<QString>(j, "sha256");
    record.title = json::required<QString>(j, "title");
    record.workspaceId = json::optional<QString>(j, "workspaceId");
}

void to_json(json::Json& j, const ImportUploadRecord& record)
{
    j = json::Json::object();
    json::put(j, "id", record.id);
    json::put(j, "kind", record.kind);
    json::put(j, "sourceName", record.sourceName);
    json::put(j, "stagedPath", record.stagedPath);
    json::put(j, "byteCount", record.byteCount);
    json::put(j, "sha256", record.sha256);
    json::put(j, "title", record.title);
    json::put(j, "workspaceId", record.workspaceId);
}

std::vector<ImportUploadRecord> ImportUploadRecordStore::load() const
{
    QFile file(uploadsFile(root_));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<ImportUploadRecord> records;
    try {
        // An exception here gives up the whole list, whereas a record with a bad path, further
        // down, costs only itself.
        records = json::JsonCoder<std::vector<ImportUploadRecord>>::decode(json::parse(file.readAll()));
    } catch (const std::exception&) {
        return {};
    }
    std::erase_if(records, [](const ImportUploadRecord& record) { return !staysInItsFolder(record); });
    return records;
}

void ImportUploadRecordStore::upsert(const ImportUploadRecord& record) const
{
    // Records that `load` dropped are missing from what is written back, so the next change
    // removes them from the file for good.
    auto records = load();
    std::erase_if(records, [&](const ImportUploadRecord& kept) { return kept.id == record.id; });
    records.push_back(record);
    write(records);
}

void ImportUploadRecordStore::remove(const QString& id) const
{
    auto records = load();
    // An unknown id changes nothing in the list, yet the file is still rewritten.
    std::erase_if(records, [&](const ImportUploadRecord& kept) { return kept.id == id; });
    write(records);
}

void ImportUploadRecordStore::write(const std::vector<ImportUploadRecord>& records) const
{
    PrivateFiles::makeFolder(root_);
    json::Json j;
    json::JsonCoder<std::vector<ImportUploadRecord>>::encode(j, records);
    QSaveFile file(uploadsFile(root_));
    if (!PrivateFiles::open(file, QIODevice::WriteOnly))
        return;
    file.write(json::serialize(j));
    // Until this succeeds the data sits in a temporary file; after a failed write the commit fails
    // too and the old list stays.
    file.commit();
}

} // namespace keldra
