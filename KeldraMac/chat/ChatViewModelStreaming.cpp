/*
 * Connects a stream controller to the model and carries an answer from its first text to a stored
 * message. While text arrives, the callbacks update the streaming content and redraw the
 * provisional section; finalizeStream then turns that content into a raw message, resets the
 * streaming state and starts detached follow-ups that cache the chat and read its rows again. An
 * error takes the same reset but stores nothing. The streaming id ties these steps together:
 * without it no section is drawn and no message stored.
 */
#include "chat/ChatViewModel.h"

#include "chat/ChatDisplaySections.h"
#include "chat/ChatStreamController.h"
#include "core/Detached.h"
#include "storage/AppDatabase.h"
#include "storage/CacheManager.h"
#include "storage/DatabasePool.h"

namespace keldra {

namespace {

const QString streamingTag = QStringLiteral("ChatViewModel");

} // namespace

std::shared_ptr<ChatStreamController> ChatViewModel::makeStreamController()
{
    // A controller may be let go from inside one of its own callbacks: it goes once they return.
    std::shared_ptr<ChatStreamController> controller(new ChatStreamController,
                                                     [](ChatStreamController* finished) { finished->deleteLater(); });
    // The callbacks hold the model weakly: a released model ignores what arrives after.
    const QPointer<ChatViewModel> model(this);
    controller->onStreamContent = [model](const QString& text) {
        if (!model)
            return;
        // The text replaces the earlier content instead of being added to it, so a callback has to
        // bring the whole answer so far.
        model->setStreamingContent(text);
        model->handleStreamContent();
    };
    controller->onToolName = [model](const std::optional<QString>& name) {
        if (model)
            model->handleToolName(name);
    };
    controller->onProgress = [model](const std::optional<WorkflowProgressData>& progress) {
        if (model)
            model->handleProgress(progress);
    };
    controller->onFinalize = [model](const QString& text) {
        if (!model)
            return;
        // The final text has to be set first, because finalizeStream builds the stored message
        // from the streaming content.
        model->setStreamingContent(text);
        model->finalizeStream();
    };
    controller->onError = [model](const QString& message) {
        if (model)
            model->handleStreamError(message);
    };
    return controller;
}

void ChatViewModel::handleStreamContent()
{
    // Text that arrives once the answer has ended finds no id and draws nothing.
    if (!streamingMessageId_)
        return;
    placeStreamingSection(sections_);
    emit sectionsChanged();
    raiseScrollRevision();
}

void ChatViewModel::handleToolName(std::optional<QString> name)
{
    setActiveToolName(std::move(name));
}

void ChatViewModel::handleProgress(std::optional<WorkflowProgressData> progress)
{
    setActiveProgress(std::move(progress));
}

void ChatViewModel::finalizeStream()
{
    setActiveProgress(std::nullopt);
    if (streamingMessageId_) {
        // An answer that ended without text leaves no message behind; the reset and the follow-ups
        // below still run.
        if (!streamingContent_.isEmpty()) {
            ConversationMessage answer;
            answer.id = *streamingMessageId_;
            answer.type = QStringLiteral("agentResponse");
            answer.sender = QStringLiteral("assistant");
            answer.content = streamingContent_;
            answer.date = now();
            // The synced history may already hold the answer's row under this id: it is updated
            // there, so that neither the sections nor the cache show the answer twice.
            const auto held = std::find_if(rawMessages_.begin(), rawMessages_.end(),
                                           [&](const ConversationMessage& message) { return message.id == answer.id; });
            if (held == rawMessages_.end()) {
                rawMessages_.push_back(std::move(answer));
            } else {
                // Only these three fields are written: the held row keeps its own date, and with
                // it the time the history gave it.
                held->type = answer.type;
                held->sender = answer.sender;
                held->content = answer.content;
            }
            emit rawMessagesChanged();
        }
        setStreamingMessageId(std::nullopt);
    }
    // The content could not be cleared earlier, as the message above is made from it. By the
    // rebuild, the answer is among the raw messages and no streaming id is left, so the stored
    // answer takes the place of the provisional one.
    setStreamingContent(QString());
    setIsStreaming(false);
    rebuildSections();
    if (conversationId_) {
        saveToCache(chatMessages(), *conversationId_);
        // Both calls only start their work; finalizeStream returns without waiting for the cache
        // or the database.
        rereadRows(*conversationId_);
    }
    if (pendingJobId_)
        reloadHistory();
}

// The text received so far is dropped, not stored: it never enters the raw messages, and no cache
// write or reread follows.
void ChatViewModel::handleStreamError(const QString& message)
{
    setError(message);
    setStreamingMessageId(std::nullopt);
    setStreamingContent(QString());
    setIsStreaming(false);
    rebuildSections();
}

// The follow-up tasks of a finished answer run to their end unless the model goes first.

void ChatViewModel::saveToCache(std::vector<ChatMessage> messages, QString conversationId)
{
    const std::shared_ptr<CacheManager> cache = cacheManager_;
    if (!cache)
        return;
    // Detached without the model, unlike the two tasks below: the coroutine uses only the cache,
    // messages and id it captured, so the write does not need the model.
    detach([cache, messages = std::move(messages), conversationId = std::move(conversationId)]() -> QCoro::Task<void> {
        auto saving = cache->backgroundActor().saveChatMessages(messages, conversationId);
        co_await std::move(saving);
    }, streamingTag);
}

void ChatViewModel::rereadRows(QString conversationId)
{
    const std::shared_ptr<AppDatabase> database = database_;
    if (!database)
        return;
    detach(this, [this, database, conversationId = std::move(conversationId)](Bound bound) -> QCoro::Task<void> {
        std::vector<ConversationMessage> messages;
        std::exception_ptr failure;
        auto reading = readConversation(database, conversationId, messages);
        co_await bound(keepingFailure(std::move(reading), failure));
        // A failed or empty read leaves the messages already held in place; applying it could
        // replace the finished answer with nothing.
        if (failure || messages.empty())
            co_return;
        auto applying = applyHistory(std::move(messages), conversationId);
        co_await bound(std::move(applying));
    }, streamingTag);
}

void ChatViewModel::reloadHistory()
{
    detach(this, [this](Bound bound) -> QCoro::Task<void> {
        auto loading = loadHistory();
        co_await bound(std::move(loading));
    }, streamingTag);
}

} // namespace keldra
