/*
 * Fills a chat's message list and display sections from stored data and keeps them in step with
 * it. Messages come from the local database rows or, when these give nothing and nothing is shown,
 * from the model cache; conversion and section building run on a serial queue and their results
 * are applied to the model afterwards. loadHistory() starts an observation of the conversation's
 * rows before its own first read, and both feed applyHistory(), which merges, redraws and saves. A
 * chat bound to a transcript first needs a conversation id, found by a lookup or by a second
 * observation that then calls loadHistory(). Section builds from these paths may overlap, so each
 * takes a ticket and a stale result is dropped.
 */
#include "chat/ChatViewModel.h"

#include "chat/ChatDisplaySections.h"
#include "core/Detached.h"
#include "storage/AppDatabase.h"
#include "storage/CacheManager.h"
#include "storage/DatabasePool.h"
#include "storage/ValueObservation.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <map>

namespace keldra {

namespace {

const QString historyTag = QStringLiteral("ChatViewModel");

// The rows are turned into messages on the reader, so that a long conversation rewritten many
// times a second costs the GUI thread nothing per row.
using ObservedMessages = std::vector<ConversationMessage>;
using ObservedMessagesObservation = ValueObservation<ObservedMessages>;
using TranscriptConversationObservation = ValueObservation<std::optional<QString>>;

// The result is written through a reference into the caller's coroutine frame, so the variable
// must be declared before the await and outlive it. The shared pointer is taken by value to keep
// the cache alive while the load is suspended.
QCoro::Task<void> loadCachedChatMessages(std::shared_ptr<CacheManager> cache, QString conversationId,
                                         std::vector<ChatMessage>& messages)
{
    auto loading = cache->backgroundActor().loadChatMessages(std::move(conversationId));
    messages = co_await std::move(loading);
}

QCoro::Task<void> lookUpTranscriptConversation(std::shared_ptr<AppDatabase> database, QString transcriptId,
                                               std::optional<QString>& conversationId)
{
    // The id is captured by value because the query does not run within this call but later,
    // through the database queue.
    auto reading = database->dbQueue()->readAsync([transcriptId](SQLite::Database& db) {
        return ChatViewModel::conversationId(transcriptId, db);
    });
    conversationId = co_await std::move(reading);
}

} // namespace

QCoro::Task<void> ChatViewModel::readConversation(std::shared_ptr<AppDatabase> database, QString conversationId,
                                                  std::vector<ConversationMessage>& messages)
{
    auto reading = database->dbQueue()->readAsync([conversationId](SQLite::Database& db) {
        return conversationMessages(fetchConversationMessages(db, conversationId));
    });
    messages = co_await std::move(reading);
}

// --- Loading.

QCoro::Task<void> ChatViewModel::loadHistory()
{
    // The flag is raised only by a load that began with nothing shown, so it holds back a second
    // load during that one, not during a reload of a visible conversation.
    if (!conversationId_ || isLoadingHistory_)
        co_return;
    // Copied because the member may change during the awaits below, while this load must keep to
    // one conversation throughout.
    const QString conversationId = *conversationId_;
    setIsLoadingHistory(sections_.empty());
    Bound bound(this);

    bool fromRows = false;
    if (const std::shared_ptr<AppDatabase> database = database_) {
        // Started before the read, so that the conversation is already being followed when the
        // read returns, even if it finds no rows yet.
        startHistoryObservation(conversationId, database);
        std::vector<ConversationMessage> messages;
        std::exception_ptr failure;
        auto reading = readConversation(database, conversationId, messages);
        // A failed read counts as no rows: the cache serves instead.
        co_await bound(keepingFailure(std::move(reading), failure));
        if (!failure && !messages.empty()) {
            fromRows = true;
            auto applying = applyHistory(std::move(messages), conversationId);
            co_await bound(std::move(applying));
            resumeBackgroundJobIfNeeded();
        }
    }

    // The sections are tested again here because the observation may have filled them while the
    // read was awaited.
    if (!fromRows && sections_.empty() && cacheManager_) {
        std::vector<ChatMessage> cached;
        auto loading = loadCachedChatMessages(cacheManager_, conversationId, cached);
        co_await bound(std::move(loading));
        // Cached messages are dropped when the sections were filled meanwhile.
        if (sections_.empty() && !cached.empty()) {
            std::vector<ConversationMessage> messages;
            auto converting = convertCachedInto(std::move(cached), messages);
            co_await bound(std::move(converting));
            setRawMessages(messages);
            std::vector<DisplaySection> sections;
            // The ticket is drawn before the build is queued, so it records the order of asking,
            // not of finishing. If builds 4 and 5 overlap and 5 is shown first, 4 is dropped; if 4
            // ends first, both are shown in turn.
            const std::uint64_t ticket = askSections();
            auto computing = computeSectionsInto(std::move(messages), sections);
            co_await bound(std::move(computing));
            if (!isStaleSections(ticket)) {
                setSections(std::move(sections));
                raiseScrollRevision();
            }
        }
    }
    setIsLoadingHistory(false);
}

QCoro::Task<void> ChatViewModel::applyHistory(std::vector<ConversationMessage> messages, QString conversationId)
{
    Bound bound(this);
    std::vector<ConversationMessage> merged = mergeUnconfirmedUserMessages(messages);
    // The messages are replaced before the sections are built, so they stay current even when this
    // build turns out stale and draws nothing.
    setRawMessages(merged);
    std::vector<DisplaySection> sections;
    const std::uint64_t ticket = askSections();
    auto computing = computeSectionsInto(merged, sections);
    co_await bound(std::move(computing));
    if (!isStaleSections(ticket)) {
        // Read after the await on purpose: an answer that ended during the build is not placed,
        // and one that is still running keeps its section although the rows may not hold it yet.
        if (isStreaming_ && streamingMessageId_)
            placeStreamingSection(sections);
        setSections(std::move(sections));
        raiseScrollRevision();
    }
    if (const std::shared_ptr<CacheManager> cache = cacheManager_) {
        // Saves the model's messages as they stand after the build, including unconfirmed
        // questions, and does so whether or not the sections were drawn.
        auto saving = cache->backgroundActor().saveChatMessages(chatMessages(), std::move(conversationId));
        co_await bound(std::move(saving));
    }
}

QCoro::Task<std::vector<ConversationMessage>> ChatViewModel::convertCachedMessages(std::vector<ChatMessage> messages)
{
    // The local copy keeps the queue alive across the await even if the model is released
    // meanwhile.
    const std::shared_ptr<SerialQueue> queue = sectionComputeQueue_;
    // Named: g++ 12 destroys a temporary of the co_await operand twice.
    auto converting = queue->run([messages = std::move(messages)] {
        std::vector<ConversationMessage> converted;
        converted.reserve(messages.size());
        for (const ChatMessage& message : messages)
            converted.push_back(conversationMessage(message));
        return converted;
    });
    co_return co_await std::move(converting);
}

QCoro::Task<std::vector<DisplaySection>> ChatViewModel::computeSectionsInBackground(std::vector<ConversationMessage> messages)
{
    const std::shared_ptr<SerialQueue> queue = sectionComputeQueue_;
    auto computing = queue->run([messages = std::move(messages)] { return buildDisplaySections(messages); });
    co_return co_await std::move(computing);
}

// The two steps again as awaits a Bound takes: results land in the caller's variable.
QCoro::Task<void> ChatViewModel::convertCachedInto(std::vector<ChatMessage> messages,
                                                   std::vector<ConversationMessage>& converted)
{
    auto converting = convertCachedMessages(std::move(messages));
    converted = co_await std::move(converting);
}

QCoro::Task<void> ChatViewModel::computeSectionsInto(std::vector<ConversationMessage> messages,
                                                     std::vector<DisplaySection>& sections)
{
    auto computing = computeSectionsInBackground(std::move(messages));
    sections = co_await std::move(computing);
}

// Starts from the server's list and adds local user messages found there neither by id nor by
// text. Local messages of other senders are not carried over.
std::vector<ConversationMessage> ChatViewModel::mergeUnconfirmedUserMessages(
    const std::vector<ConversationMessage>& serverMessages) const
{
    std::set<QString> serverIds;
    // Counts per trimmed text rather than a plain set, so that a question asked twice is not lost.
    // If the server holds one "ok" under a new id and two local "ok" are unconfirmed, the first
    // uses up the count (1 to 0) and is skipped, and the second is kept.
    std::map<QString, int> serverUserTexts;
    for (const ConversationMessage& message : serverMessages) {
        serverIds.insert(message.id);
        if (message.sender == QLatin1String("user"))
            ++serverUserTexts[message.content.trimmed()];
    }
    std::vector<ConversationMessage> merged = serverMessages;
    for (const ConversationMessage& message : rawMessages_) {
        if (message.sender != QLatin1String("user") || serverIds.contains(message.id))
            continue;
        // The server already has it under another id.
        if (int& count = serverUserTexts[message.content.trimmed()]; count > 0) {
            --count;
            continue;
        }
        // Inserts before the first strictly later message, so equal dates put the local one last:
        // with server dates 10, 20 and 30, a local message of date 20 lands between 20 and 30.
        // This relies on the server's list being in ascending date order.
        const auto later = std::find_if(merged.begin(), merged.end(),
                                        [&](const ConversationMessage& other) { return other.date > message.date; });
        merged.insert(later, message);
    }
    return merged;
}

// --- Rebuilding.

void ChatViewModel::rebuildSections()
{
    cancelTask(rebuildTask_, &ChatViewModel::rebuildTaskChanged);
    const auto task = std::make_shared<std::stop_source>();
    setRebuildTask(task);
    // The streaming id, the text and the messages are captured together at the time of the call,
    // so the drawn answer matches the messages it follows. Without a running answer the id is
    // empty and no section is appended.
    std::optional<QString> streamingId = isStreaming_ ? streamingMessageId_ : std::nullopt;
    detach(this, [this, messages = rawMessages_, streamingId, text = streamingContent_, task,
                  ticket = askSections()](Bound bound) -> QCoro::Task<void> {
        std::vector<DisplaySection> sections;
        auto computing = computeSectionsInto(messages, sections);
        co_await bound(std::move(computing));
        // Two separate checks: the stop covers a newer rebuild, which cancels this one, while the
        // ticket covers a newer build started by a history load, which does not touch the rebuild
        // task.
        if (task->stop_requested() || isStaleSections(ticket))
            co_return;
        if (streamingId)
            sections.push_back(streamingSection(*streamingId, text));
        setSections(std::move(sections));
        raiseScrollRevision();
    }, historyTag);
}

// --- Observing the conversation's rows.

void ChatViewModel::startHistoryObservation(const QString& conversationId, std::shared_ptr<AppDatabase> database)
{
    // Both parts are needed: the same id without a task means that nothing is following the
    // conversation, so an observation must be started.
    if (observedConversationId_ == conversationId && historyObservationTask_)
        return;
    cancelTask(historyObservationTask_, &ChatViewModel::historyObservationTaskChanged);
    setObservedConversationId(conversationId);
    const auto task = std::make_shared<std::stop_source>();
    setHistoryObservationTask(task);
    auto observation = std::make_shared<ObservedMessagesObservation>(
        database->dbQueue(),
        [conversationId](SQLite::Database& db) { return conversationMessages(fetchConversationMessages(db, conversationId)); });
    detach(this, [this, conversationId, observation, task](Bound bound) -> QCoro::Task<void> {
        // The stop cancels the observation directly, since the flag alone is only looked at once
        // the pending await has finished. If the stop was requested before this line, the callback
        // runs at once.
        const std::stop_callback stopping(task->get_token(), [observation] { observation->cancel(); });
        while (true) {
            std::shared_ptr<const ObservedMessages> messages;
            std::exception_ptr failure;
            auto next = nextObservedValue(observation, messages);
            co_await bound(keepingFailure(std::move(next), failure));
            // An error or the end of the observation ends it silently.
            if (task->stop_requested() || failure || !messages)
                co_return;
            // An empty result is passed over, so a conversation whose rows have not arrived does
            // not wipe cached or just sent messages off the screen.
            if (messages->empty())
                continue;
            auto applying = applyHistory(*messages, conversationId);
            co_await bound(std::move(applying));
            // Checked again because the stop may come while the history is being applied; a chat
            // that has moved on must not begin following this conversation's job.
            if (task->stop_requested())
                co_return;
            resumeBackgroundJobIfNeeded();
        }
    }, historyTag);
}

// --- The transcript of a memory.

std::optional<QString> ChatViewModel::conversationId(const QString& forTranscript, SQLite::Database& in)
{
    SQLite::Statement conversation(in, "SELECT \"id\" FROM \"conversation\" WHERE \"transcriptId\" = ? "
                                       "AND \"deletedAt\" IS NULL ORDER BY \"updatedAt\" DESC LIMIT 1");
    conversation.bind(1, forTranscript.toStdString());
    if (conversation.executeStep())
        return QString::fromStdString(conversation.getColumn(0).getString());
    // Reached only when no live conversation row names the transcript. Messages without a
    // conversation are filtered out in the query, so a newer one of these does not hide an older
    // one that has an id.
    SQLite::Statement message(in, "SELECT \"conversationId\" FROM \"message\" WHERE \"transcriptId\" = ? "
                                  "AND \"deletedAt\" IS NULL AND \"conversationId\" IS NOT NULL "
                                  "ORDER BY \"date\" DESC LIMIT 1");
    message.bind(1, forTranscript.toStdString());
    if (message.executeStep())
        return QString::fromStdString(message.getColumn(0).getString());
    return std::nullopt;
}

QCoro::Task<void> ChatViewModel::attachTranscript(QString transcriptId)
{
    // Set before the database check, so the chat is bound to the transcript even when there is no
    // database to search.
    setTranscriptId(transcriptId);
    const std::shared_ptr<AppDatabase> database = database_;
    if (!database)
        co_return;
    Bound bound(this);
    if (!conversationId_) {
        std::optional<QString> found;
        std::exception_ptr failure;
        auto looking = lookUpTranscriptConversation(database, transcriptId, found);
        // A failed lookup counts as no conversation yet.
        co_await bound(keepingFailure(std::move(looking), failure));
        setConversationId(failure ? std::nullopt : found);
    }
    if (conversationId_) {
        auto loading = loadHistory();
        co_await bound(std::move(loading));
    } else {
        // Returns without waiting: the observation runs detached and loads the history itself once
        // a conversation appears.
        startTranscriptResolution(transcriptId, database);
    }
}

// Observes the same lookup attachTranscript() tried once, and ends after the first conversation it
// finds. A new call replaces a wait that is still running.
void ChatViewModel::startTranscriptResolution(const QString& transcriptId, std::shared_ptr<AppDatabase> database)
{
    cancelTask(transcriptResolveTask_, &ChatViewModel::transcriptResolveTaskChanged);
    const auto task = std::make_shared<std::stop_source>();
    setTranscriptResolveTask(task);
    auto observation = std::make_shared<TranscriptConversationObservation>(
        database->dbQueue(), [transcriptId](SQLite::Database& db) { return conversationId(transcriptId, db); });
    detach(this, [this, observation, task](Bound bound) -> QCoro::Task<void> {
        const std::stop_callback stopping(task->get_token(), [observation] { observation->cancel(); });
        while (true) {
            std::shared_ptr<const std::optional<QString>> found;
            std::exception_ptr failure;
            auto next = nextObservedValue(observation, found);
            co_await bound(keepingFailure(std::move(next), failure));
            // Two kinds of nothing: a null pointer means the observation has ended, whereas a
            // value holding no id means there is no conversation yet and the wait goes on.
            if (task->stop_requested() || failure || !found)
                co_return;
            if (!*found)
                continue;
            // The chat found its conversation another way meanwhile: that one stays.
            if (conversationId_ && *conversationId_ != **found)
                co_return;
            // Must precede loadHistory(), which takes the conversation from this member and
            // returns at once without it.
            setConversationId(**found);
            // The handle is cleared because the wait is over, but only if it is still this task's
            // own; otherwise a newer wait would lose its handle and could no longer be stopped.
            if (transcriptResolveTask_ == task)
                setTranscriptResolveTask(nullptr);
            auto loading = loadHistory();
            co_await bound(std::move(loading));
            co_return;
        }
    }, historyTag);
}

} // namespace keldra
