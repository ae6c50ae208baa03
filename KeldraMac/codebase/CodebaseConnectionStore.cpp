/*
 * Keeps the list of connected folders for the current scope, saves it as one JSON file per scope,
 * and tracks in memory whether each folder is usable. Edits go through a copy of the list, which
 * setConnections() swaps in and announces if it differs, followed by a save. Statuses are never
 * written: they start as Checking, are filled in by refreshStatus() and are dropped when the scope
 * changes. A successful inspection also feeds the repository identity back into the saved
 * connection. Without a scope the list still works in memory but nothing reaches the disk.
 */
#include "codebase/CodebaseConnectionStore.h"

#include "codebase/CodebaseInspecting.h"
#include "codebase/CodebaseServiceError.h"
#include "core/Detached.h"
#include "core/JsonCoder.h"
#include "core/PrivateFiles.h"
#include "platform/FileBookmark.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace keldra {

namespace {

// Empty when no bookmark can be made. The connection is kept all the same, but movedStatus() can
// then never find the folder after a move.
std::optional<QByteArray> bookmarkOf(const QString& folder)
{
    const std::optional<FileBookmark> bookmark = FileBookmark::of(QFileInfo(folder).absoluteFilePath());
    if (!bookmark)
        return std::nullopt;
    return bookmark->data();
}

// The root has no file name, so "/" is returned as itself; "/work/app/" gives "app".
QString lastComponent(const QString& path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    const QString name = QFileInfo(trimmed).fileName();
    return name.isEmpty() ? trimmed : name;
}

// The stored form writes every "/" as "\/", as the readers of these files have always seen it.
QByteArray encoded(const std::vector<CodebaseConnection>& connections)
{
    json::Json list = json::Json::array();
    for (const CodebaseConnection& connection : connections) {
        json::Json object;
        to_json(object, connection);
        list.push_back(std::move(object));
    }
    // In JSON a slash can occur only inside strings, where "\/" is an allowed escape for it, so
    // replacing across the finished text changes no value: "/work/app" is stored as "\/work\/app"
    // and reads back unchanged.
    return json::serialize(list).replace("/", "\\/");
}

std::vector<CodebaseConnection> decoded(const QByteArray& bytes)
{
    const json::Json list = json::parse(bytes);
    if (!list.is_array())
        throw DecodingError::typeMismatch(QString(), QStringLiteral("array"));
    std::vector<CodebaseConnection> connections;
    // One entry that cannot be decoded throws and so fails the whole list; setScope() then starts
    // with none.
    for (const json::Json& object : list)
        connections.push_back(json::JsonCoder<CodebaseConnection>::decode(object));
    return connections;
}

CodebaseConnectionStatus failedStatus(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CodebaseServiceError& error) {
        // Only this case means the folder was looked at and refused as a checkout. Other failures
        // say nothing about the folder and become Unavailable, which refusal() reports as
        // "service_unavailable".
        if (error.which() == CodebaseServiceError::Case::checkoutInvalid)
            return {CodebaseConnectionStatus::NotGit{error.text()}};
        return {CodebaseConnectionStatus::Unavailable{error.userMessage()}};
    } catch (const Error& error) {
        return {CodebaseConnectionStatus::Unavailable{error.userMessage()}};
    } catch (const std::exception& error) {
        return {CodebaseConnectionStatus::Unavailable{QString::fromLocal8Bit(error.what())}};
    }
}

} // namespace

CodebaseConnectionStore::CodebaseConnectionStore(QString applicationSupport, QObject* parent)
    : QObject(parent), applicationSupport_(std::move(applicationSupport))
{
}

// An id with no entry reads as Checking, the default value, so callers need not tell it apart from
// a check in progress.
CodebaseConnectionStatus CodebaseConnectionStore::status(const QUuid& id) const
{
    const auto found = statuses_.find(id);
    return found == statuses_.end() ? CodebaseConnectionStatus{} : found->second;
}

void CodebaseConnectionStore::setStatus(CodebaseConnectionStatus status, const QUuid& id)
{
    // An equal status is not announced again, so repeated refreshes with the same outcome do not
    // flood listeners.
    if (const auto found = statuses_.find(id); found != statuses_.end() && found->second == status)
        return;
    statuses_[id] = std::move(status);
    emit statusesChanged();
}

QCoro::Task<std::optional<QString>> CodebaseConnectionStore::refusal(CodebaseConnection connection,
                                                                    CodebaseInspecting* inspector)
{
    // Tested first, so an unauthorized folder is neither looked up on disk nor inspected.
    if (!connection.isAuthorized())
        co_return QStringLiteral("not_authorized");
    const Bound bound(this);
    if (inspector)
        co_await bound(refreshStatus(connection, *inspector));
    // Read back from the map, since refreshStatus() returns nothing. Without an inspector this is
    // the last known status. Moved, NotGit, Missing and a never checked folder all end as
    // "folder_missing" below.
    const CodebaseConnectionStatus current = status(connection.id);
    if (current.ready())
        co_return std::nullopt;
    if (std::holds_alternative<CodebaseConnectionStatus::Unavailable>(current.value))
        co_return QStringLiteral("service_unavailable");
    co_return QStringLiteral("folder_missing");
}

QCoro::Task<void> CodebaseConnectionStore::refreshStatus(CodebaseConnection connection, CodebaseInspecting& inspector)
{
    // A folder that is gone is settled locally, as Moved if its bookmark leads somewhere and
    // otherwise as Missing, without asking the inspector.
    if (!QFileInfo(connection.folderPath).isDir()) {
        setStatus(movedStatus(connection).value_or(CodebaseConnectionStatus{CodebaseConnectionStatus::Missing{}}),
                  connection.id);
        co_return;
    }
    // Shows Checking while the inspector works, so an older result is not taken for the current
    // one.
    setStatus({}, connection.id);
    const Bound bound(this);
    std::optional<CheckoutInspection> inspection;
    std::exception_ptr failure;
    auto inspecting = inspector.inspectCheckout(connection.folderPath);
    co_await bound(keepingFailure(std::move(inspecting), inspection, failure));
    if (failure)
        setStatus(failedStatus(failure), connection.id);
    else
        storeInspected(connection.id, *inspection);
}

void CodebaseConnectionStore::storeInspected(const QUuid& id, const CheckoutInspection& inspection)
{
    const RepositoryReading& reading = inspection.reading;
    setStatus({CodebaseConnectionStatus::Details{reading.identity, reading.branch, reading.commit, inspection.dirty,
                                                 inspection.linkedWorktree, inspection.root}},
              id);
    // The identity just read replaces the stored one, so a later search by repository matches what
    // the folder really holds.
    changeConnection(id, [&reading](CodebaseConnection& connection) { connection.repositoryIdentity = reading.identity; });
}

std::optional<CodebaseConnectionStatus> CodebaseConnectionStore::movedStatus(const CodebaseConnection& connection) const
{
    if (!connection.bookmark)
        return std::nullopt;
    const std::optional<FileBookmark> bookmark = FileBookmark::fromData(*connection.bookmark);
    const std::optional<QString> place = bookmark ? bookmark->resolve() : std::nullopt;
    // A place equal to the stored path is no move, and one that does not exist is no use; both
    // fall back to Missing. The found place is normalized for the comparison because the stored
    // path already is.
    if (!place || CodebaseConnection::normalizedPath(*place) == connection.folderPath || !QFileInfo::exists(*place))
        return std::nullopt;
    return CodebaseConnectionStatus{CodebaseConnectionStatus::Moved{*place}};
}

// The pointer is good only until connections_ is next replaced, which every effective change does,
// so it must not be kept across a change or a wait.
CodebaseConnection* CodebaseConnectionStore::find(const QUuid& id)
{
    const auto found = std::find_if(connections_.begin(), connections_.end(),
                                    [&id](const CodebaseConnection& connection) { return connection.id == id; });
    return found == connections_.end() ? nullptr : &*found;
}

void CodebaseConnectionStore::setConnections(std::vector<CodebaseConnection> connections)
{
    if (connections == connections_)
        return;
    connections_ = std::move(connections);
    emit connectionsChanged();
}

// The edit is made on a copy so that setConnections() can compare old with new and signal only a
// real difference. Listeners run before the file is written. An unknown id changes, signals and
// saves nothing.
void CodebaseConnectionStore::changeConnection(const QUuid& id, const std::function<void(CodebaseConnection&)>& change)
{
    std::vector<CodebaseConnection> connections = connections_;
    const auto found = std::find_if(connections.begin(), connections.end(),
                                    [&id](const CodebaseConnection& connection) { return connection.id == id; });
    if (found == connections.end())
        return;
    change(*found);
    setConnections(std::move(connections));
    save();
}

CodebaseConnection CodebaseConnectionStore::connect(QString folder, std::optional<QString> repositoryIdentity)
{
    // Folders are matched by normalized path, so reaching a folder through a link or with a final
    // "/" finds the existing connection instead of adding a second one.
    const QString path = CodebaseConnection::normalizedPath(folder);
    const auto known = std::find_if(connections_.begin(), connections_.end(),
                                    [&path](const CodebaseConnection& connection) { return connection.folderPath == path; });
    if (known != connections_.end()) {
        // Copied out because changeConnection() replaces the list and leaves the iterator invalid.
        const QUuid id = known->id;
        changeConnection(id, [&](CodebaseConnection& connection) {
            // Without a new identity the known one stays. Name, authorization and recent steps are
            // kept either way; only the bookmark is always renewed.
            if (repositoryIdentity)
                connection.repositoryIdentity = std::move(repositoryIdentity);
            connection.bookmark = bookmarkOf(folder);
        });
        return *find(id);
    }
    // A new connection starts unauthorized, so refusal() turns it down until authorize() is
    // called.
    CodebaseConnection added{QUuid::createUuid(), lastComponent(path), path, std::move(repositoryIdentity),
                             std::nullopt, {}, bookmarkOf(folder)};
    std::vector<CodebaseConnection> connections = connections_;
    connections.push_back(added);
    setConnections(std::move(connections));
    save();
    return added;
}

void CodebaseConnectionStore::authorize(const QUuid& id, const QDateTime& at)
{
    // Stored to the second: what is written reads back the same.
    const QDateTime whole = QDateTime::fromSecsSinceEpoch(at.toSecsSinceEpoch(), Qt::UTC);
    changeConnection(id, [&whole](CodebaseConnection& connection) { connection.authorizedAt = whole; });
}

void CodebaseConnectionStore::revokeAuthorization(const QUuid& id)
{
    changeConnection(id, [](CodebaseConnection& connection) { connection.authorizedAt.reset(); });
}

void CodebaseConnectionStore::recordStep(QString stepKey, const QUuid& id)
{
    changeConnection(id, [&stepKey](CodebaseConnection& connection) {
        // Removing the key before putting it in front keeps it unique: recording c in a, b, c
        // gives c, a, b. A new key on a full list of 20 makes 21, and the oldest is cut off.
        connection.recentSteps.removeAll(stepKey);
        connection.recentSteps.prepend(stepKey);
        if (connection.recentSteps.size() > CodebaseConnection::recentStepLimit)
            connection.recentSteps.resize(CodebaseConnection::recentStepLimit);
    });
}

void CodebaseConnectionStore::relocate(const QUuid& id, QString folder, std::optional<QString> repositoryIdentity)
{
    changeConnection(id, [&](CodebaseConnection& connection) {
        connection.folderPath = CodebaseConnection::normalizedPath(folder);
        connection.displayName = lastComponent(folder);
        if (repositoryIdentity)
            connection.repositoryIdentity = std::move(repositoryIdentity);
        connection.bookmark = bookmarkOf(folder);
    });
    // The old status described the former place, so it is dropped and the connection reads as
    // Checking until the next refresh.
    if (statuses_.erase(id) > 0)
        emit statusesChanged();
}

QCoro::Task<void> CodebaseConnectionStore::forget(QUuid id)
{
    const CodebaseConnection* known = find(id);
    if (!known)
        co_return;
    // The hook is awaited while the connection is still listed, so work that depends on it can
    // finish first.
    if (willForget) {
        const Bound bound(this);
        auto telling = willForget(*known);
        co_await bound(std::move(telling));
    }
    // Copied only after the wait, so changes made to the list meanwhile are not lost.
    std::vector<CodebaseConnection> connections = connections_;
    std::erase_if(connections, [&id](const CodebaseConnection& connection) { return connection.id == id; });
    setConnections(std::move(connections));
    if (statuses_.erase(id) > 0)
        emit statusesChanged();
    save();
}

std::optional<CodebaseConnection> CodebaseConnectionStore::connectionForStep(const QString& stepKey) const
{
    // The first connection in list order wins if several have used the step.
    for (const CodebaseConnection& connection : connections_) {
        if (connection.recentSteps.contains(stepKey))
            return connection;
    }
    return std::nullopt;
}

QString CodebaseConnectionStore::filePath(const CodebaseServiceScope& scope) const
{
    return QDir(applicationSupport_).filePath(QStringLiteral("codebase-connections/") + scope.identifier()
                                              + QStringLiteral(".json"));
}

void CodebaseConnectionStore::setScope(std::optional<CodebaseServiceScope> scope)
{
    scope_ = std::move(scope);
    // Statuses belong to the previous scope's connections and are cleared before the new list is
    // loaded.
    if (!statuses_.empty()) {
        statuses_.clear();
        emit statusesChanged();
    }
    std::vector<CodebaseConnection> loaded;
    // No scope, no file or a file that cannot be opened all give an empty list. Loading goes
    // through setConnections() alone, so it never writes the file back.
    QFile file(scope_ ? filePath(*scope_) : QString());
    if (scope_ && file.open(QIODevice::ReadOnly)) {
        try {
            loaded = decoded(file.readAll());
        } catch (const std::exception&) {
            loaded.clear();
        }
    }
    setConnections(std::move(loaded));
}

void CodebaseConnectionStore::save() const
{
    if (!scope_ || !PrivateFiles::makeFolder(QDir(applicationSupport_).filePath(QStringLiteral("codebase-connections"))))
        return;
    // The temporary file is private from the start: no moment when another user could read it.
    QSaveFile file(filePath(*scope_));
    if (!PrivateFiles::open(file, QIODevice::WriteOnly))
        return;
    file.write(encoded(connections_));
    // QSaveFile writes to a temporary file and puts it in place on commit, so readers see either
    // the old list or the complete new one.
    file.commit();
}

} // namespace keldra
