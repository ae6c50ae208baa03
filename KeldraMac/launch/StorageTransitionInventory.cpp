#include "launch/StorageTransition.h"

#include "core/Defaults.h"
#include "platform/FileManager.h"
#include "platform/PlistLibrary.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

namespace keldra {

namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 8> excludedPreferencePrefixes{
    "NS", "Apple", "com.apple.", "SU", "WebKit", "MSApp", "_", "keldra_update_"};

// A file met while walking a folder: its path with links resolved, as walked, and its size.
struct FoundFile {
    QString resolved;
    QString walked;
    qint64 size = 0;
};

QString resolvedPath(const fs::path& path)
{
    std::error_code failure;
    const fs::path resolved = fs::canonical(path, failure);
    return QFile::decodeName(QByteArray::fromStdString((failure ? path : resolved).string()));
}

bool isUnderTransitionFolder(const fs::path& path)
{
    return std::any_of(path.begin(), path.end(),
                       [](const fs::path& part) { return part == StorageTransition::folderName; });
}

// Stops quietly at the first error: what was found so far is the answer.
std::vector<FoundFile> walkRegularFiles(const QString& folder)
{
    std::vector<FoundFile> found;
    std::error_code failure;
    fs::recursive_directory_iterator walk(QFile::encodeName(folder).toStdString(), fs::directory_options::none, failure);
    for (; !failure && walk != fs::recursive_directory_iterator(); walk.increment(failure)) {
        const fs::directory_entry& entry = *walk;
        std::error_code examined;
        const fs::file_status status = entry.symlink_status(examined);
        if (examined)
            throw FileSystemError(FileSystemError::Operation::examine, examined.value(),
                                  QFile::decodeName(QByteArray::fromStdString(entry.path().string())));
        if (!fs::is_regular_file(status) || isUnderTransitionFolder(entry.path()))
            continue;
        std::error_code sized;
        const std::uintmax_t size = entry.file_size(sized);
        found.push_back({resolvedPath(entry.path()), QFile::decodeName(QByteArray::fromStdString(entry.path().string())),
                         sized ? 0 : static_cast<qint64>(size)});
    }
    return found;
}

// A database's companion is carried by the database's own copy when the database is listed too.
bool isListedCompanion(const QString& path, const std::set<QString>& listed)
{
    for (const char* ending : StorageTransition::companionEndings) {
        const QLatin1String suffix(ending);
        if (path.endsWith(suffix) && listed.count(path.chopped(suffix.size())))
            return true;
    }
    return false;
}

QString trimmedSlashes(QString path)
{
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    while (path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// Unicode scalar order after NFC: UTF-8 bytes compare in that order.
QByteArray sortKey(const QString& path)
{
    return path.normalized(QString::NormalizationForm_C).toUtf8();
}

using PlistPointer = std::unique_ptr<std::remove_pointer_t<plist_t>, decltype(&plist_free)>;

json::Json plistValue(plist_t node);

json::Json plistDictionary(plist_t node)
{
    json::Json object = json::Json::object();
    plist_dict_iter iterator = nullptr;
    plist::api().plist_dict_new_iter(node, &iterator);
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist::api().plist_dict_next_item(node, iterator, &key, &value);
        if (!key)
            break;
        object[key] = plistValue(value);
        std::free(key);
    }
    std::free(iterator);
    return object;
}

json::Json plistArray(plist_t node)
{
    json::Json array = json::Json::array();
    for (uint32_t index = 0; index < plist::api().plist_array_get_size(node); ++index)
        array.push_back(plistValue(plist::api().plist_array_get_item(node, index)));
    return array;
}

json::Json plistData(plist_t node)
{
    char* bytes = nullptr;
    uint64_t length = 0;
    plist::api().plist_get_data_val(node, &bytes, &length);
    const QByteArray data(bytes, static_cast<qsizetype>(length));
    std::free(bytes);
    // The defaults store keeps bytes in this form.
    return {{"base64", data.toBase64().toStdString()}};
}

// Dates as the platform's default: seconds since 2001-01-01 UTC.
json::Json plistDate(plist_t node)
{
    int32_t seconds = 0;
    int32_t microseconds = 0;
    plist::api().plist_get_date_val(node, &seconds, &microseconds);
    return static_cast<double>(seconds) + static_cast<double>(microseconds) / 1e6;
}

json::Json plistScalar(plist_t node)
{
    switch (plist::api().plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist::api().plist_get_bool_val(node, &value);
        return value != 0;
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist::api().plist_get_uint_val(node, &value);
        // Negative integers arrive in two's complement.
        return static_cast<int64_t>(value);
    }
    case PLIST_REAL: {
        double value = 0;
        plist::api().plist_get_real_val(node, &value);
        return value;
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* text = plist::api().plist_get_string_ptr(node, &length);
        return std::string(text ? text : "", static_cast<std::size_t>(length));
    }
    default:
        return nullptr;
    }
}

json::Json plistValue(plist_t node)
{
    switch (plist::api().plist_get_node_type(node)) {
    case PLIST_DICT:
        return plistDictionary(node);
    case PLIST_ARRAY:
        return plistArray(node);
    case PLIST_DATA:
        return plistData(node);
    case PLIST_DATE:
        return plistDate(node);
    default:
        return plistScalar(node);
    }
}

// Anything at all, a file where a folder belongs too: its listing then fails and says so. A
// trailing "/" would make such a file count as nothing.
bool legacyEntryExists(const QString& path)
{
    FileManager& files = FileManager::defaultManager();
    const QString plain = QDir::cleanPath(path);
    return files.fileExists(plain) || files.isSymbolicLink(plain);
}

} // namespace

std::vector<StorageTransition::Item> StorageTransition::legacyItems() const
{
    std::vector<Item> found;
    const QString support = legacyRoot(Item::Root::applicationSupport);
    if (legacyEntryExists(support))
        found = items(support, Item::Root::applicationSupport, support);
    const QString caches = legacyRoot(Item::Root::caches);
    for (const QString& recordings : recordingFolders(caches + bundleIdentifier + u'/')) {
        std::vector<Item> more = items(recordings, Item::Root::caches, caches);
        found.insert(found.end(), more.begin(), more.end());
    }
    std::sort(found.begin(), found.end(), [](const Item& left, const Item& right) {
        const QString leftRoot = toRaw(left.root);
        const QString rightRoot = toRaw(right.root);
        if (leftRoot != rightRoot)
            return leftRoot < rightRoot;
        return sortKey(left.path) < sortKey(right.path);
    });
    return found;
}

QStringList StorageTransition::recordingFolders(const QString& folder)
{
    QStringList folders;
    if (legacyEntryExists(folder + QStringLiteral("recordings")))
        folders.append(folder + QStringLiteral("recordings/"));
    const QString users = folder + QStringLiteral("users/");
    if (!legacyEntryExists(users))
        return folders;
    for (const QString& user : FileManager::defaultManager().contentsOfDirectory(users)) {
        const QString recordings = users + user + QStringLiteral("/recordings");
        if (legacyEntryExists(recordings))
            folders.append(recordings + u'/');
    }
    return folders;
}

std::vector<StorageTransition::Item> StorageTransition::items(const QString& folder, Item::Root root,
                                                               const QString& base) const
{
    // A refused folder is reported here; the walk below would end quietly.
    FileManager::defaultManager().contentsOfDirectory(folder);
    const QString basePath = resolvedPath(QFile::encodeName(base).toStdString()) + u'/';
    const std::vector<FoundFile> found = walkRegularFiles(folder);
    std::set<QString> listed;
    for (const FoundFile& file : found)
        listed.insert(file.resolved);
    std::vector<Item> result;
    for (const FoundFile& file : found) {
        if (isListedCompanion(file.resolved, listed) || !file.resolved.startsWith(basePath))
            continue;
        result.push_back({isSQLiteDatabase(file.walked) ? Item::Kind::sqlite : Item::Kind::file, root,
                          trimmedSlashes(file.resolved.mid(basePath.size())), file.size});
    }
    return result;
}

bool StorageTransition::isSQLiteDatabase(const QString& path)
{
    static constexpr char header[] = "SQLite format 3";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(16) == QByteArray(header, sizeof header);
}

std::map<QString, json::Json> StorageTransition::legacyPreferences() const
{
    QFile file(legacyLibrary + QStringLiteral("Preferences/") + bundleIdentifier + QStringLiteral(".plist"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty() || bytes.size() > INT_MAX)
        return {};
    plist_t parsed = nullptr;
    plist::api().plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &parsed);
    const PlistPointer root(parsed, plist::api().plist_free);
    if (!root || plist::api().plist_get_node_type(root.get()) != PLIST_DICT)
        return {};
    const json::Json all = plistDictionary(root.get());
    std::map<QString, json::Json> values;
    for (const auto& [key, value] : all.items()) {
        const QString name = QString::fromStdString(key);
        if (isMovablePreferenceKey(name))
            values.emplace(name, value);
    }
    return values;
}

bool StorageTransition::isMovablePreferenceKey(const QString& key)
{
    return std::none_of(excludedPreferencePrefixes.begin(), excludedPreferencePrefixes.end(),
                        [&key](const char* prefix) { return key.startsWith(QLatin1String(prefix)); });
}

qint64 StorageTransition::movePreferences() const
{
    if (!defaults.value)
        return 0;
    qint64 copied = 0;
    for (const auto& [key, value] : legacyPreferences()) {
        if (defaults.value->jsonValue(key))
            continue;
        defaults.value->setJsonValue(key, value);
        ++copied;
    }
    return copied;
}

} // namespace keldra
