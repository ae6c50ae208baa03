/*
 * Keeps, for each account, a list of local items linked to backend threads, stored as JSON in
 * Defaults. link works out the item's project, reads a report, sends it and then stores an entry;
 * sync reads the entries' items again, sends what it could read and drops entries that are gone on
 * either side; unlink removes one. The coroutines read the stored list anew after their last await
 * and save it without suspending in between, so changes made meanwhile survive. The Defaults
 * passed in must outlive the running coroutine.
 */
#include "services/MacWorkLinks.h"

#include "api/catalog/WorkEndpoints.h"
#include "api/models/WorkDevice.h"
#include "api/models/WorkSync.h"
#include "core/Defaults.h"
#include "core/JsonCoder.h"
#include "platform/FileBookmark.h"

#include <QCoroFuture>
#include <QDate>
#include <QDir>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <QFileInfo>

#include <algorithm>

namespace keldra::MacWorkLinks {

namespace {

QString storeKey(const QString& accountKey)
{
    return QStringLiteral("macWorkLinks|") + accountKey;
}

// JSON strings can't hold raw bytes; Base64 is plain ASCII, so Latin-1 carries it without loss.
QString bookmarkText(const QByteArray& bookmark)
{
    return QString::fromLatin1(bookmark.toBase64());
}

// One list shared by all accounts, unlike the links, whose key ends in the account's.
const QString projectBookmarksKey = QStringLiteral("macWorkProjectBookmarks");

// A list stored as JSON under the key, each element read by `read`, which throws on one it cannot
// take: a missing or undecodable list, or one such element, reads as empty.
template <class T>
std::vector<T> storedList(const Defaults& defaults, const QString& key, T (*read)(const json::Json&))
{
    const auto text = defaults.string(key);
    if (!text)
        return {};
    try {
        const json::Json list = json::parse(text->toUtf8());
        if (!list.is_array())
            return {};
        std::vector<T> stored;
        for (const auto& element : list)
            stored.push_back(read(element));
        return stored;
    } catch (const std::exception&) {
        return {};
    }
}

QByteArray bookmarkOf(const json::Json& element)
{
    // Strict decoding: by default Qt skips invalid characters and would return other bytes than
    // were stored.
    const auto data = QByteArray::fromBase64Encoding(json::JsonCoder<QString>::decode(element).toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    if (!data)
        throw std::invalid_argument("bookmark");
    return *data;
}

std::vector<QByteArray> storedProjectBookmarks(const Defaults& defaults)
{
    return storedList(defaults, projectBookmarksKey, &bookmarkOf);
}

// Whether the folder lies strictly inside the project folder.
bool encloses(const QString& project, const QString& folder)
{
    // The added slash keeps /w/app from enclosing /w/apple/x, and a folder from enclosing itself.
    // Only the project is made absolute here, so the folder has to be absolute already.
    return QDir::cleanPath(folder).startsWith(QDir::cleanPath(QFileInfo(project).absoluteFilePath()) + u'/');
}

// The names written here are the ones entryOf requires; changing one side alone makes the stored
// list read as empty.
json::Json entryJson(const Entry& entry)
{
    json::Json j = json::Json::object();
    json::put(j, "key", entry.key);
    json::put(j, "workItemId", entry.workItemId);
    json::put(j, "threadId", entry.threadId);
    json::put(j, "bookmark", bookmarkText(entry.bookmark));
    json::put(j, "projectRoot", entry.projectRoot);
    json::put(j, "identity", entry.identity);
    j["inGit"] = entry.inGit;
    return j;
}

Entry entryOf(const json::Json& j)
{
    if (!j.is_object() || !j.contains("bookmark"))
        throw std::invalid_argument("entry");
    return {json::required<QString>(j, "key"), json::required<QString>(j, "workItemId"),
            json::required<QString>(j, "threadId"), bookmarkOf(j["bookmark"]), json::required<QString>(j, "projectRoot"),
            json::required<QString>(j, "identity"), json::required<bool>(j, "inGit")};
}

// The reading and the call; the caller stores the link.
QCoro::Task<WorkItemEnvelope> sendLink(const WorkReport& report, const QString& threadId,
                                       std::shared_ptr<APIClient> api, Defaults& defaults)
{
    // The report and thread id come by reference, which holds because link awaits this call at
    // once and keeps both in its own frame.
    WorkLinkRequest request{WorkDevice::current(defaults), report, threadId};
    const WorkEndpoints endpoints(*api);
    co_return co_await endpoints.link(std::move(request));
}

} // namespace

std::vector<Entry> entries(const QString& accountKey, const Defaults& defaults)
{
    return storedList(defaults, storeKey(accountKey), &entryOf);
}

// Replaces the account's whole list, so callers pass the complete one.
void save(const std::vector<Entry>& list, const QString& accountKey, Defaults& defaults)
{
    json::Json j = json::Json::array();
    for (const Entry& entry : list)
        j.push_back(entryJson(entry));
    defaults.setString(storeKey(accountKey), QString::fromUtf8(json::serialize(j)));
}

QString projectGuess(const QString& path)
{
    // When openSpecRoot gives /w/app/openspec, the guess is its parent /w/app. Otherwise a folder
    // is its own guess, and /w/notes/a.md gives /w/notes.
    if (const auto openSpec = openSpecRoot(path))
        return QFileInfo(*openSpec).path();
    const QFileInfo item(path);
    return item.isDir() ? path : item.absolutePath();
}

// Bookmarks that don't load or resolve are passed over but stay in the store.
std::vector<QString> projectBookmarks(const Defaults& defaults)
{
    std::vector<QString> folders;
    for (const QByteArray& data : storedProjectBookmarks(defaults))
        if (const auto bookmark = FileBookmark::fromData(data))
            if (const auto folder = bookmark->resolve())
                folders.push_back(*folder);
    return folders;
}

void rememberProject(const QString& folder, Defaults& defaults)
{
    const std::optional<FileBookmark> bookmark = FileBookmark::of(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    if (!bookmark)
        return;
    json::Json list = json::Json::array();
    // The raw stored bookmarks are copied, not the resolved folders, so one that can't be resolved
    // at the moment isn't lost by remembering another.
    for (const QByteArray& data : storedProjectBookmarks(defaults))
        list.push_back(bookmarkText(data).toStdString());
    list.push_back(bookmarkText(bookmark->data()).toStdString());
    defaults.setString(projectBookmarksKey, QString::fromUtf8(json::serialize(list)));
}

QString projectQuestionMessage(const QString& path)
{
    // Cleaning drops a trailing slash, without which /w/app/ would have an empty file name.
    return QStringLiteral("Choose the project folder that holds ") + QFileInfo(QDir::cleanPath(path)).fileName()
        + QStringLiteral(", so Keldra names this work the way the keldra CLI does. Keldra asks once per project.");
}

// Tries a git project first, then a remembered folder, then the user's answer, and last the guess.
// Without git the identity comes from the device: an id of d1 gives device-d1.
QCoro::Task<WorkProject> project(QString path, Defaults& defaults, ProjectQuestion ask)
{
    const QFileInfo item(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    const QString folder = item.isDir() ? item.filePath() : item.path();
    const QString deviceId = WorkDevice::current(defaults).id;
    if (auto git = WorkProject::find(folder, deviceId))
        co_return *git;
    const QString identity = QStringLiteral("device-") + deviceId;
    // Without a sandbox a remembered folder shows nothing more to the search: it names the root,
    // so the user is asked once per project.
    // A project encloses the item itself, so a file's own folder is its project.
    for (const QString& remembered : projectBookmarks(defaults))
        if (encloses(remembered, item.filePath()))
            co_return WorkProject{remembered, identity, false};
    const QString guess = projectGuess(item.filePath());
    std::optional<QString> chosen;
    if (ask) {
        auto asking = ask(guess, item.filePath());
        chosen = co_await std::move(asking);
    }
    // No answer, or a folder that doesn't enclose the item, falls back to the guess. Nothing is
    // remembered then, so a later call can ask again.
    if (!chosen || !encloses(*chosen, item.filePath()))
        co_return WorkProject{guess, identity, false};
    const QString root = QDir::cleanPath(QFileInfo(*chosen).absoluteFilePath());
    rememberProject(root, defaults);
    co_return WorkProject{root, identity, false};
}

QCoro::Task<QString> link(QString path, QString threadId, std::shared_ptr<APIClient> api, QString accountKey,
                          Defaults& defaults, ProjectQuestion ask)
{
    const WorkProject where = co_await project(path, defaults, std::move(ask));
    const WorkReport report = readReport(path, where);
    // A failure here or in reading the report leaves as an exception, before the stored list is
    // touched.
    const WorkItemEnvelope reply = co_await sendLink(report, threadId, api, defaults);
    // Read after the call, so that links made or removed meanwhile are kept.
    if (const auto bookmark = FileBookmark::of(QDir::cleanPath(QFileInfo(path).absoluteFilePath()))) {
        std::vector<Entry> stored = entries(accountKey, defaults);
        // Linking an item again replaces its entry, so one key doesn't pile up entries.
        std::erase_if(stored, [&](const Entry& entry) { return entry.key == report.key; });
        stored.push_back({report.key, reply.item.id, threadId, bookmark->data(), where.root, where.identity, where.inGit});
        save(stored, accountKey, defaults);
    }
    co_return report.title;
}

QCoro::Task<void> unlink(QString workItemId, std::shared_ptr<APIClient> api, QString accountKey, Defaults& defaults)
{
    const WorkEndpoints endpoints(*api);
    // The backend goes first: if the call throws, the local entry stays and unlinking can be tried
    // again.
    co_await endpoints.unlink(workItemId);
    std::vector<Entry> stored = entries(accountKey, defaults);
    std::erase_if(stored, [&](const Entry& entry) { return entry.workItemId == workItemId; });
    save(stored, accountKey, defaults);
}

// Gives nullopt when the bookmark doesn't resolve, the reading throws or the report has another
// key, since it then no longer stands for this entry. sync takes each of these as a link to drop.
std::optional<WorkReport> reread(const Entry& entry)
{
    const std::optional<FileBookmark> bookmark = FileBookmark::fromData(entry.bookmark);
    const std::optional<QString> path = bookmark ? bookmark->resolve() : std::nullopt;
    if (!path)
        return std::nullopt;
    try {
        WorkReport report = readReport(*path, WorkProject{entry.projectRoot, entry.identity, entry.inGit});
        if (report.key != entry.key)
            return std::nullopt;
        return report;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

namespace {

// Gives exactly one result per entry, in the same order, because sync pairs the two lists by
// index. It runs on a pool thread and works on its own copy of the entries.
std::vector<std::optional<WorkReport>> rereadAll(const std::vector<Entry>& stored)
{
    std::vector<std::optional<WorkReport>> reports;
    for (const Entry& entry : stored)
        reports.push_back(reread(entry));
    return reports;
}

} // namespace

QCoro::Task<void> sync(std::shared_ptr<APIClient> api, QString accountKey, Defaults& defaults)
{
    const std::vector<Entry> stored = entries(accountKey, defaults);
    if (stored.empty() || !api)
        co_return;
    QFuture<std::vector<std::optional<WorkReport>>> reading = QtConcurrent::run(rereadAll, stored);
    const std::vector<std::optional<WorkReport>> read = co_await reading;
    QSet<QString> gone;
    WorkSyncRequest request{WorkDevice::current(defaults), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), {}};
    // With three entries of which the second can't be read, the request carries the first and
    // third and gone holds the second's key. If the reply then shows the third without a link, its
    // key joins it.
    for (std::size_t index = 0; index < stored.size(); ++index) {
        if (read[index])
            request.items.push_back(*read[index]);
        else
            gone.insert(stored[index].key);
    }
    // With nothing readable there is no call, but the unreadable entries are still removed below.
    if (!request.items.empty()) {
        try {
            auto sending = WorkEndpoints(*api).sync(std::move(request));
            const WorkSyncResult reply = co_await std::move(sending);
            for (const WorkSyncResult::Entry& each : reply.items)
                if (!each.item || !each.item->link)
                    gone.insert(each.key);
        } catch (const std::exception&) {
            // A failed call saves nothing, not even the removal of unreadable entries; the next
            // sync finds them again.
            co_return;
        }
    }
    // Read again: links made or removed while the folders were read or the call was out stay.
    std::vector<Entry> current = entries(accountKey, defaults);
    std::erase_if(current, [&](const Entry& entry) { return gone.contains(entry.key); });
    save(current, accountKey, defaults);
}

} // namespace keldra::MacWorkLinks
