/*
 * Walks named root folders and lists the data and document files in them, with size, type and
 * modification time, for sending as JSON. scan runs listRoot on each root in order, adding to one
 * shared listing until entryLimit is reached. The extension alone decides whether a file is listed
 * and as which type; contents are not read. Folders that cannot be opened are passed over without
 * an error.
 */
#include "notebooks/NotebookFileListing.h"

#include "core/JsonCoder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace keldra {

namespace {

namespace fs = std::filesystem;

// The format has no fraction, so 1 s and 500000000 ns become 1500 ms and then
// "1970-01-01T00:00:01Z". The Z is literal text, correct because the time is built in UTC.
QString listingDate(const struct stat& status)
{
    const qint64 millis = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    return QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
}

QString listingDistantPast()
{
    return QStringLiteral("0001-01-01T00:00:00Z");
}

// The extension's type, or an empty text for a file that is not listed.
QString listingType(const fs::path& name)
{
    const std::string text = name.native();
    // The last dot counts and case does not: "a.tar.gz" is looked up as "gz" and "DATA.CSV" as
    // "csv". "notes." and "README" give an empty type.
    const auto dot = text.rfind('.');
    if (dot == std::string::npos || dot + 1 == text.size())
        return {};
    return NotebookFileListing::fileTypes().value(QString::fromStdString(text.substr(dot + 1)).toLower());
}

// Cuts by length, so the item has to lie under root, as the iterator's paths do. With root
// "/d/data", "/d/data/x/a.csv" becomes "x/a.csv". The cut is made on the bytes, before decoding,
// since root.size() counts bytes; the minimum keeps substr from throwing on a shorter path.
QString listingRelative(const fs::path& item, const std::string& root)
{
    QString rest = QString::fromStdString(item.native().substr(std::min(root.size(), item.native().size())));
    qsizetype start = 0;
    qsizetype end = rest.size();
    while (start < end && rest[start] == QLatin1Char('/'))
        ++start;
    while (end > start && rest[end - 1] == QLatin1Char('/'))
        --end;
    return rest.mid(start, end - start);
}

// False when the limit ended the scan.
bool listRoot(NotebookFileListing& listing, const QString& name, const QString& folder)
{
    // Empty when the folder does not exist. Returning true lets scan go on with the next root.
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    if (resolved.isEmpty())
        return true;
    const std::string root = QFile::encodeName(QDir::cleanPath(resolved)).toStdString();
    std::error_code error;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
    if (error)
        return true;
    for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
        if (error)
            break;
        const fs::directory_entry& item = *it;
        const bool hidden = item.path().filename().native().starts_with('.');
        std::error_code typeError;
        // Does not follow links, so a symbolic link is no regular file here and is left out.
        const fs::file_status status = item.symlink_status(typeError);
        if (hidden) {
            // Without this the iterator would go down into the hidden folder at the next
            // increment, and the files in it, whose own names are not hidden, would be listed.
            if (!typeError && fs::is_directory(status))
                it.disable_recursion_pending();
            continue;
        }
        if (typeError || !fs::is_regular_file(status))
            continue;
        const QString type = listingType(item.path().filename());
        if (type.isEmpty())
            continue;
        // Checked only once a further listable file is found, so exactly entryLimit files leave
        // truncated false; the next one sets it.
        if (qsizetype(listing.entries.size()) >= NotebookFileListing::entryLimit) {
            listing.truncated = true;
            return false;
        }
        struct stat info {};
        // The file may vanish after the iterator saw it. It is then still listed, with 0 bytes and
        // the year 1 date.
        const bool known = ::lstat(item.path().c_str(), &info) == 0;
        listing.entries.push_back({name + QLatin1Char('/') + listingRelative(item.path(), root),
                                   known ? qint64(info.st_size) : 0, type,
                                   known ? listingDate(info) : listingDistantPast()});
    }
    return true;
}

} // namespace

const QHash<QString, QString>& NotebookFileListing::fileTypes()
{
    // Keys are lower case, matching the lowered extension in listingType. Several extensions share
    // a type, such as "yml" and "yaml".
    static const QHash<QString, QString> types{
        {"csv", "csv"},         {"tsv", "tsv"},         {"tab", "tsv"},       {"txt", "text"},
        {"parquet", "parquet"}, {"pq", "parquet"},      {"json", "json"},     {"jsonl", "jsonl"},
        {"ndjson", "jsonl"},    {"xlsx", "excel"},      {"xls", "excel"},     {"feather", "feather"},
        {"arrow", "arrow"},     {"sqlite", "sqlite"},   {"db", "sqlite"},     {"duckdb", "duckdb"},
        {"md", "markdown"},     {"py", "python"},       {"sql", "sql"},       {"ipynb", "notebook"},
        {"xml", "xml"},         {"yaml", "yaml"},       {"yml", "yaml"},      {"html", "html"},
        {"pdf", "pdf"},         {"png", "image"},       {"jpg", "image"},     {"jpeg", "image"},
        {"gz", "gzip"},         {"zip", "zip"},
    };
    return types;
}

NotebookFileListing NotebookFileListing::scan(const QString& deviceId,
                                              const std::vector<std::pair<QString, QString>>& roots,
                                              const QStringList& missing)
{
    NotebookFileListing listing{deviceId, {}, false, missing};
    for (const auto& [name, folder] : roots) {
        // The limit holds for the roots together, so the roots after the one that reached it are
        // not scanned.
        if (!listRoot(listing, name, folder))
            break;
    }
    return listing;
}

void to_json(json::Json& j, const NotebookFileListing::Entry& entry)
{
    j = json::Json::object();
    json::put(j, "path", entry.path);
    json::put(j, "bytes", entry.bytes);
    json::put(j, "type", entry.type);
    json::put(j, "modifiedAt", entry.modifiedAt);
}

void to_json(json::Json& j, const NotebookFileListing& listing)
{
    j = json::Json::object();
    json::put(j, "deviceId", listing.deviceId);
    // Built as an array first, so an empty listing gives [] rather than null.
    json::Json entries = json::Json::array();
    for (const NotebookFileListing::Entry& entry : listing.entries) {
        json::Json item;
        to_json(item, entry);
        entries.push_back(std::move(item));
    }
    j["entries"] = std::move(entries);
    j["truncated"] = listing.truncated;
    json::Json missing = json::Json::array();
    for (const QString& path : listing.missing)
        missing.push_back(path.toStdString());
    j["missing"] = std::move(missing);
}

} // namespace keldra
