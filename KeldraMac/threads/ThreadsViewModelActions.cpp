/*
 * Carries out the list's actions in up to three steps: change the published list, queue the
 * matching statement on the database's writer, then call the server. Archiving and section moves
 * wait for the server and undo the local change with an error text if it fails. Favorite and
 * workspace changes keep their local result whatever the server says, and rename goes to the
 * server without touching list or table. Without a database the writes are skipped. Tracks that
 * were removed from the list come back through the table observation, not through code here.
 */
#include "threads/ThreadsViewModel.h"

#include "api/APIClient.h"
#include "api/APIError.h"
#include "api/catalog/ThreadEndpoints.h"
#include "core/Clock.h"
#include "core/Detached.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <functional>
#include <variant>
#include <vector>

namespace keldra {

namespace {

const QString archiveFailedText = QStringLiteral("Couldn't archive the Thread. Check your connection and try again.");
const QString updateFailedText = QStringLiteral("Couldn't update the Thread. Check your connection and try again.");
const QString tag = QStringLiteral("Threads");

// One change of the local thread table: a statement and the values of its placeholders, in order.
struct ThreadUpdate {
    using Value = std::variant<std::monostate, QString, bool>;

    // Not owned: the write runs later, so this must point at text that lasts, such as a string
    // literal.
    const char* sql;
    std::vector<Value> values;

    void run(SQLite::Database& db) const
    {
        SQLite::Statement statement(db, sql);
        for (std::size_t i = 0; i < values.size(); ++i) {
            // SQLite numbers placeholders from 1. For the values {archivedAt, threadId},
            // archivedAt goes to placeholder 1 and threadId to 2. A flag is stored as 1 or 0, and
            // an empty value is bound as NULL.
            const int index = static_cast<int>(i) + 1;
            if (const auto* text = std::get_if<QString>(&values[i]))
                statement.bind(index, text->toStdString());
            else if (const auto* flag = std::get_if<bool>(&values[i]))
                statement.bind(index, *flag ? 1 : 0);
            else
                statement.bind(index);
        }
        // Matching no row is not an error, so an update for a Thread that is not in the table does
        // nothing.
        statement.exec();
    }
};

ThreadUpdate::Value optionalText(const std::optional<QString>& text)
{
    // No text becomes the variant's empty state, which run() binds as NULL.
    return text ? ThreadUpdate::Value(*text) : ThreadUpdate::Value();
}

// Runs later on the database's writer, after the updates queued before it. Its outcome is ignored:
// the list observation shows whatever the table holds.
void queueWrite(const std::shared_ptr<AppDatabase>& database, ThreadUpdate update)
{
    if (!database)
        return;
    // The queued write keeps the pool itself, so it can still run after the model has given up its
    // database.
    std::shared_ptr<DatabasePool> pool = database->dbQueue();
    detach(
        [pool, update]() -> QCoro::Task<void> {
            try {
                // Started outside the awaited expression: g++ 12 mishandles a capturing lambda there.
                auto writing = pool->writeAsync([update](SQLite::Database& db) { update.run(db); });
                co_await std::move(writing);
            } catch (const std::exception&) {
            }
        },
        tag);
}

QString nowText()
{
    return timestamp::formatInternetDateTime(Clock::system().now());
}

// A section move's request, reduced to the section the server put the Thread in.
template <class Reply>
QCoro::Task<void> sectionOf(QCoro::Task<Reply> request, std::optional<ThreadListSection>& section)
{
    // If the request throws, the assignment is not reached and section stays empty; a set section
    // therefore means the server answered.
    const Reply reply = co_await std::move(request);
    section = reply.section;
}

// The Thread filed with one of the three section requests; the reply names where it landed.
using SectionRequest = std::function<QCoro::Task<void>(const ThreadEndpoints&, std::optional<ThreadListSection>&)>;

QCoro::Task<void> sendSectionRequest(std::shared_ptr<APIClient> client, SectionRequest request,
                                     std::optional<ThreadListSection>& section)
{
    // The endpoints object lives in this coroutine's frame because the request uses it until the
    // reply is in. The section reference must outlive the call as well.
    const ThreadEndpoints endpoints(*client);
    co_await request(endpoints, section);
}

QCoro::Task<void> archiveOnServer(std::shared_ptr<APIClient> client, QString threadId)
{
    // Client and id are taken by value, so they last through the wait whatever the model does with
    // its own client.
    const ThreadEndpoints endpoints(*client);
    co_await endpoints.archiveThread(std::move(threadId));
}

// The server calls whose answer the list does not wait for: they run on by themselves.
void sendIgnoringReply(std::shared_ptr<APIClient> client,
                       std::function<QCoro::Task<void>(const ThreadEndpoints&)> request)
{
    // With no client the request is dropped without an error, and a local change made before it
    // stays.
    if (!client)
        return;
    detach(
        [client, request]() -> QCoro::Task<void> {
            const ThreadEndpoints endpoints(*client);
            try {
                // The requests passed in are coroutine lambdas that read their captures from the
                // stored closure, so request has to stay alive until this wait ends.
                co_await request(endpoints);
            } catch (const std::exception&) {
            }
        },
        tag);
}

std::vector<ThreadTrack>::const_iterator findTrack(const std::vector<ThreadTrack>& tracks, const QString& threadId)
{
    // The iterator points into the list passed in and is of no use once that list is released; an
    // unlisted id gives end().
    return std::find_if(tracks.begin(), tracks.end(), [&](const ThreadTrack& t) { return t.id == threadId; });
}

// Changes the Thread's track in a copy of the list and publishes the copy: views keep pointers into
// the list they were given, which must stay as it was. A change that leaves the track as it was
// publishes nothing. Whether the Thread is listed.
bool changeTrack(ThreadsViewModel& model, const QString& threadId, const std::function<void(ThreadTrack&)>& change)
{
    const std::vector<ThreadTrack>& listed = model.threads();
    const auto found = findTrack(listed, threadId);
    if (found == listed.end())
        return false;
    // Tried on a copy of the one track, so a change without effect does not cost a copy of the
    // whole list.
    ThreadTrack changed = *found;
    change(changed);
    // Still true, since the Thread is listed: callers go on to write the table and ask the server
    // even when the value was already the same.
    if (changed == *found)
        return true;
    std::vector<ThreadTrack> tracks = listed;
    // The iterator belongs to the old list, so its offset picks the track in the copy: the third
    // track has offset 2. Neither listed nor found may be used after setThreads, which can release
    // the old list.
    tracks[std::size_t(found - listed.begin())] = std::move(changed);
    model.setThreads(std::move(tracks));
    return true;
}

// The list's removals and section changes each reach threads() in one change, so a view animates
// them (0.2 s, ease in and out) from a single before and after.
void removeFromList(ThreadsViewModel& model, const QString& threadId)
{
    std::vector<ThreadTrack> remaining = model.threads();
    // For an unlisted id nothing is erased, and setThreads drops the equal list without a signal.
    std::erase_if(remaining, [&](const ThreadTrack& t) { return t.id == threadId; });
    model.setThreads(std::move(remaining));
}

void setSectionInList(ThreadsViewModel& model, ThreadListSection section, const QString& threadId)
{
    changeTrack(model, threadId, [section](ThreadTrack& track) { track.section = section; });
}

void applySection(ThreadsViewModel& model, ThreadListSection section, const QString& threadId)
{
    // The list changes if the Thread is in it, but the statement is queued either way, so a Thread
    // that is not listed still gets its section in the table.
    setSectionInList(model, section, threadId);
    queueWrite(model.database(), {"UPDATE thread SET listSection = ? WHERE id = ?",
                                  {thread_list_section::toRaw(section), threadId}});
}

void markArchived(ThreadsViewModel& model, const QString& threadId)
{
    // Taken now rather than in the queued write, so the stored time is that of the action and not
    // of the writer's turn.
    const QString archivedAt = nowText();
    // Removes the track at once; the deletedAt value queued next keeps later reads of the table
    // from listing it again.
    removeFromList(model, threadId);
    queueWrite(model.database(), {"UPDATE thread SET deletedAt = ? WHERE id = ?", {archivedAt, threadId}});
}

void unmarkArchived(ThreadsViewModel& model, const QString& threadId)
{
    // Changes the table alone, because the removed track is no longer at hand. The Thread returns
    // to the list with the next observed read, so an observation has to be running.
    queueWrite(model.database(), {"UPDATE thread SET deletedAt = NULL WHERE id = ?", {threadId}});
}

// The one procedure of the three section moves: the optimistic section at once, then the server's
// section, or the previous one back with the update text when the server refuses.
QCoro::Task<void> fileThread(ThreadsViewModel& model, QString threadId,
                             std::optional<ThreadListSection> optimisticSection, SectionRequest request)
{
    const std::shared_ptr<APIClient> client = model.apiClient();
    // Unlike archive, a section move without a client changes nothing, not even locally; the same
    // goes for a Thread that is not listed.
    if (!client)
        co_return;
    const auto& tracks = model.threads();
    const auto track = std::find_if(tracks.begin(), tracks.end(), [&](const ThreadTrack& t) { return t.id == threadId; });
    if (track == tracks.end())
        co_return;
    // Copied before applySection, which may replace the list that track points into.
    const ThreadListSection previous = track->section;
    // Without an optimistic section the Thread stays where it is until the server has answered.
    if (optimisticSection)
        applySection(model, *optimisticSection, threadId);
    const Bound bound(&model);
    std::optional<ThreadListSection> answered;
    std::exception_ptr failure;
    // The failure is kept in a variable instead of thrown, so the code after the wait can tell
    // success, cancellation and refusal apart.
    auto sending = bound(keepingFailure(sendSectionRequest(client, std::move(request), answered), failure));
    co_await std::move(sending);
    if (!failure) {
        // With no failure the reply has set answered. The server's section wins: a Thread shown at
        // once in one section moves on if the reply names another.
        applySection(model, *answered, threadId);
        co_return;
    }
    // A cancelled request says nothing about the outcome, so the optimistic section stays and no
    // error is shown.
    if (isCancellation(failure))
        co_return;
    // Restores list and table together. This write is queued after the optimistic one, so the
    // table ends with the previous section.
    applySection(model, previous, threadId);
    model.setActionError(updateFailedText);
}

} // namespace

QCoro::Task<void> ThreadsViewModel::archive(QString threadId)
{
    // Done before the client is looked at, so without one the Thread is still archived locally.
    markArchived(*this, threadId);
    if (!apiClient_)
        co_return;
    const Bound bound(this);
    std::exception_ptr failure;
    // The id is copied into the request because the undo below needs it again.
    auto sending = bound(keepingFailure(archiveOnServer(apiClient_, threadId), failure));
    co_await std::move(sending);
    // Success and cancellation both leave the Thread archived.
    if (!failure || isCancellation(failure))
        co_return;
    unmarkArchived(*this, threadId);
    setActionError(archiveFailedText);
}

void ThreadsViewModel::restoreLocally(QString threadId)
{
    // Undoes just the local mark and sends no request.
    unmarkArchived(*this, threadId);
}

void ThreadsViewModel::deleteLocally(QString threadId)
{
    removeFromList(*this, threadId);
    // Removes the row itself, where archiving only marks it, so restoreLocally cannot bring this
    // Thread back. No request is sent.
    queueWrite(database_, {"DELETE FROM thread WHERE id = ?", {threadId}});
}

void ThreadsViewModel::setArchived(ThreadListSection section, QString threadId, bool archived)
{
    // The section is queued before the archive mark changes, so a Thread being restored already
    // has its new section when a read lists it again. Both changes stay local.
    applySection(*this, section, threadId);
    if (archived)
        markArchived(*this, threadId);
    else
        unmarkArchived(*this, threadId);
}

void ThreadsViewModel::toggleFavorite(QString threadId)
{
    bool favorite = false;
    // Hands the new value out of the change, so list, table and server get the same one: a track
    // at false becomes true, 1 is stored and true is sent.
    const auto toggle = [&favorite](ThreadTrack& track) { favorite = track.isFavorite = !track.isFavorite; };
    if (!changeTrack(*this, threadId, toggle))
        return;
    queueWrite(database_, {"UPDATE thread SET isFavorite = ? WHERE id = ?", {favorite, threadId}});
    sendIgnoringReply(apiClient_, [threadId, favorite](const ThreadEndpoints& endpoints) -> QCoro::Task<void> {
        co_await endpoints.setThreadFavorite(threadId, favorite);
    });
}

void ThreadsViewModel::rename(QString threadId, QString title)
{
    // An unlisted Thread is not renamed. For a listed one just the request goes out, and the shown
    // title stays until the table brings a new one.
    if (findTrack(*threads_, threadId) == threads_->end())
        return;
    sendIgnoringReply(apiClient_, [threadId, title](const ThreadEndpoints& endpoints) -> QCoro::Task<void> {
        co_await endpoints.updateThread(threadId, title);
    });
}

void ThreadsViewModel::setWorkspace(std::optional<QString> workspaceId, QString threadId)
{
    // No workspace is a valid choice: it clears the track's workspace and stores NULL.
    if (!changeTrack(*this, threadId, [&workspaceId](ThreadTrack& track) { track.workspaceId = workspaceId; }))
        return;
    queueWrite(database_, {"UPDATE thread SET workspaceId = ? WHERE id = ?", {optionalText(workspaceId), threadId}});
    sendIgnoringReply(apiClient_, [threadId, workspaceId](const ThreadEndpoints& endpoints) -> QCoro::Task<void> {
        // This endpoint moves a Thread between workspaces; the model's own moveThread below
        // changes its section through another endpoint.
        co_await endpoints.moveThread(threadId, workspaceId);
    });
}

QCoro::Task<void> ThreadsViewModel::moveThread(QString threadId, std::optional<ThreadListSection> optimisticSection,
                                               ThreadMove move)
{
    SectionRequest request = [threadId, move](const ThreadEndpoints& endpoints,
                                                 std::optional<ThreadListSection>& section) {
        // Returns the task rather than being a coroutine itself, so its captures are read while
        // the call is made and not after a suspension.
        return sectionOf(endpoints.setThreadUserState(threadId, move), section);
    };
    auto filing = fileThread(*this, threadId, optimisticSection, std::move(request));
    co_await std::move(filing);
}

QCoro::Task<void> ThreadsViewModel::resolveThread(QString threadId, std::optional<ThreadListSection> optimisticSection)
{
    // Differs from moveThread in the endpoint alone; the optimistic step, the server's final word
    // and the undo are those of fileThread.
    SectionRequest request = [threadId](const ThreadEndpoints& endpoints,
                                                 std::optional<ThreadListSection>& section) {
        return sectionOf(endpoints.resolveThread(threadId), section);
    };
    auto filing = fileThread(*this, threadId, optimisticSection, std::move(request));
    co_await std::move(filing);
}

QCoro::Task<void> ThreadsViewModel::unresolveThread(QString threadId,
                                                    std::optional<ThreadListSection> optimisticSection)
{
    // The reply decides the section here too, so the caller need not know where a reopened Thread
    // belongs and may pass no optimistic section.
    SectionRequest request = [threadId](const ThreadEndpoints& endpoints,
                                                 std::optional<ThreadListSection>& section) {
        return sectionOf(endpoints.unresolveThread(threadId), section);
    };
    auto filing = fileThread(*this, threadId, optimisticSection, std::move(request));
    co_await std::move(filing);
}

} // namespace keldra
