// The conversation model against the stand-in over HTTP, with the answer rows written into a real
// local database as the shape sync would write them.

#include "chat/ChatViewModel.h"

#include "chat/ChatModel.h"
#include "chat/ChatStreamController.h"
#include "support/StepHostStub.h"
#include "storage/AppDatabase.h"
#include "storage/CacheManager.h"
#include "storage/DatabasePool.h"
#include "support/ManualSleep.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"
#include "support/TestClock.h"
#include "sync/ElectricSyncMonitor.h"
#include "sync/ShapeSyncManager.h"

#include <sandcell/NextTimeout.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <array>
#include <atomic>

namespace keldra {
namespace {

using test::runTask;
using test::waitUntil;

// Drives real ChatViewModel objects through whole conversations, from the send or the history load
// to the settled sections, errors and cached copies. The fixture owns the HTTP backend, clock,
// database, cache and the models it makes, and hands those models a pause that ends only when the
// test advances time by hand. Replies have to be scripted before the send that uses them; a
// message row written under the id from the reply then moves the answer on. Because the model
// works asynchronously, tests act first, wait with waitUntil for a state, and assert after that.
const std::string chatPath = "/api/private/chat";

// Joins the text blocks of an assistant answer and skips rows of other kinds. A section that is no
// assistant answer gives an empty string, so comparing a question's section with some expected
// text simply fails to match.
QString answerText(const DisplaySection& section)
{
    QString text;
    if (const auto* answer = section.as<DisplaySection::AssistantResponse>()) {
        for (const DisplayRow& row : answer->rows) {
            if (const auto* block = row.as<DisplayRow::Text>())
                text += block->content;
        }
    }
    return text;
}

// Keeps the display order, so comparing the whole list checks order, absent sections and
// duplicates in one go.
QStringList sectionIds(const ChatViewModel& model)
{
    QStringList ids;
    for (const DisplaySection& section : model.sections())
        ids << section.id();
    return ids;
}

// Looks at the flag inside the sections and not at model.isStreaming(). Sections are rebuilt
// separately from the model's own flag and may lag behind it, which is why tests that wait for an
// answer's end check both.
bool anyStreaming(const ChatViewModel& model)
{
    return std::any_of(model.sections().begin(), model.sections().end(), [](const DisplaySection& section) {
        const auto* answer = section.as<DisplaySection::AssistantResponse>();
        return answer && answer->isStreaming;
    });
}

// Builds a message in memory for tests that set the raw messages directly. Only these five fields
// are filled; a test that needs tool data adds it to the result.
ConversationMessage messageOf(const char* id, const char* type, const char* sender, const char* content,
                              Timestamp date)
{
    ConversationMessage message;
    message.id = id;
    message.type = type;
    message.sender = sender;
    message.content = content;
    message.date = date;
    return message;
}

// Body of an accepted start: the conversation and the answer row that the model should follow
// next. The ids are pasted in without JSON escaping, so they must hold no quotes or backslashes.
std::string startReply(const char* conversationId, const char* messageId)
{
    return std::string(R"({"conversationId":")") + conversationId + R"(","messageId":")" + messageId + R"("})";
}

// A codebase host that keeps an ask session waiting for one chat and records what it is handed.
class WaitingCodebase : public QObject, public test::StepHostStub {
public:
    // Only the conversation "c-code" has a session waiting; for another id the model gets nothing
    // to send along.
    std::optional<CodingAgentSessionReport> askContext(const QString& conversationID) const override
    {
        if (conversationID != QStringLiteral("c-code"))
            return std::nullopt;
        return CodingAgentSessionReport{QStringLiteral("waiting"), QStringLiteral("w-1"), std::nullopt, std::nullopt};
    }
    // Records the call before the optional wait, so a test can see that the hand-over has begun
    // while it is still held. The finished flag is set only after the wait and therefore shows
    // that the coroutine ran to its end.
    QCoro::Task<void> completeAsk(CodingAgentSessionReply reply, QString conversationID) override
    {
        completed.emplace_back(std::move(reply), std::move(conversationID));
        if (hold)
            co_await sandcell::NextTimeout(&release);
        finished = true;
    }

    // One entry per hand-over, the server's reply first and the conversation id second.
    std::vector<std::pair<CodingAgentSessionReply, QString>> completed;
    // Holds each completion until released, so a test can act while the chat awaits it.
    bool hold = false;
    // Ends a held completion when it fires. A test starts it only after seeing an entry in
    // completed, when the coroutine has already gone on to its wait.
    QTimer release;
    bool finished = false;
};

class ChatViewModelTest : public ::testing::Test {
protected:
    // The order matters. Models go first, while the database, cache and backend they use still
    // exist; then the sync is stopped and waited for, since it writes to the database; the queue
    // closes last. Left to member destruction alone, the models would still be alive when this
    // body closes the queue. Tests that never called startSync have no sync to stop.
    ~ChatViewModelTest() override
    {
        models_.clear();
        if (sync_) {
            sync_->stopAll();
            sync_->waitForStoppedSyncs();
        }
        database->dbQueue()->close();
    }

    // Shape sync from the stand-in into the test's database, as the signed-in program runs it.
    void startSync()
    {
        // The pause given to the sync returns at once, so waits inside the sync cost the test no
        // real time. The clock and the monitor are passed by address and must outlive the sync,
        // which their place before sync_ in the class ensures.
        sync_ = std::make_unique<ShapeSyncManager>(ShapeSyncManager::Options{
            &clock, [](std::chrono::milliseconds, std::stop_token) -> QCoro::Task<void> { co_return; }, &syncMonitor_});
        sync_->setDatabase(database, std::make_shared<RequestBuilder>(backend.tokens, backend.tokenStore), backend.tokens);
    }

    // A model on the stand-in's client, the test's database and cache; either may be left out.
    ChatViewModel& makeModel(bool withClient = true, bool withDatabase = true)
    {
        // The vector holds pointers, so a returned reference stays valid when more models are
        // added. It also means that a model made in one round of a case loop lives on until the
        // fixture is destroyed, and goes on observing its conversation unless the test stops it.
        auto& model = *models_.emplace_back(std::make_unique<ChatViewModel>());
        model.setClock(clock);
        // Notes the requested duration just before the manual sleep begins. Tests use the length
        // of pauses to learn that the model has reached its wait, and only then advance the time.
        model.setPollPause([this](std::chrono::milliseconds duration, std::stop_token) {
            pauses.push_back(duration);
            return time.sleeper()(duration);
        });
        // A dependency left out is never set at all, which puts the model in the state of a
        // signed-out user or of a program without a database.
        if (withClient)
            model.setApiClient(backend.sharedClient());
        if (withDatabase)
            model.setDatabase(database);
        model.setCacheManager(cache);
        return model;
    }

    // Writes through the same queue that the models read and observe, so a committed change can
    // reach a running observation.
    void exec(const std::string& sql)
    {
        database->dbQueue()->write([&](SQLite::Database& db) { db.exec(sql); });
    }

    // The id, type, sender and date are put in quotes here, but query, data, status and progress
    // are pasted as SQL expressions: pass NULL bare and text with its own quotes, as in "'done'".
    // A stray quote in a value breaks the statement. Writing an id again replaces the row, which
    // is how a test lets one answer grow from "Hel" to "Hello there!".
    void putMessage(const std::string& id, const std::string& conversationId, const std::string& type,
                    const std::string& sender, const std::string& date, const std::string& query = "NULL",
                    const std::string& data = "NULL", const std::string& status = "NULL",
                    const std::string& progress = "NULL")
    {
        exec("INSERT OR REPLACE INTO message (id, type, sender, date, query, conversationId, data, processingStatus, "
             "progress, createdAt, updatedAt) VALUES ('" + id + "', '" + type + "', '" + sender + "', '" + date + "', "
             + query + ", '" + conversationId + "', " + data + ", " + status + ", " + progress + ", '" + date + "', '"
             + date + "')");
    }

    // Queues the reply for the next start, a 200 in the same way as an error. Choosing the ids in
    // the reply lets the test know which row to write afterwards. Call it before sendMessage.
    void scriptStart(int status, const std::string& body)
    {
        backend.server().failNext("POST", chatPath, test::scriptedReply(status, body));
    }

    // Gives an empty object when no start was sent. A check that a key is absent would pass on
    // that too, so wait for the request or for the answer's end before relying on one.
    QJsonObject lastStartBody()
    {
        const auto sent = backend.server().requests("POST", chatPath);
        return sent.empty() ? QJsonObject()
                            : QJsonDocument::fromJson(QByteArray::fromStdString(sent.back().body)).object();
    }

    // Waits for the load to finish and can be called inside a waitUntil condition. That is needed
    // because the model's saves land some time after the change that caused them.
    std::vector<ChatMessage> cached(const QString& conversationId)
    {
        return runTask(cache->backgroundActor().loadChatMessages(conversationId));
    }

    // Gives each fixture a folder name of its own within the process, "chat-model-1", then
    // "chat-model-2" and so on, so the rows of one test do not show up in another.
    static QString nextFolder()
    {
        static std::atomic<int> folders{0};
        return QStringLiteral("chat-model-%1").arg(++folders);
    }

    test::TestBackend backend;
    test::TestClock clock;
    test::ManualSleep time;
    // Shared by the models that makeModel returns. A test that counts polls has to clear it before
    // each case and must keep earlier models from adding to it.
    std::vector<std::chrono::milliseconds> pauses;
    QTemporaryDir cacheDir;
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(nextFolder());
    std::shared_ptr<CacheManager> cache = std::make_shared<CacheManager>(cacheDir.path());

private:
    // Built from the clock and pointed to by the sync, so it has to stay between the two in
    // declaration order.
    ElectricSyncMonitor syncMonitor_{clock};
    std::unique_ptr<ShapeSyncManager> sync_;
    std::vector<std::unique_ptr<ChatViewModel>> models_;
};

// A send shows the question and an empty answer at once, asks the server, follows the answer's row
// as the backend rewrites it, and keeps the finished answer once even though the synced history
// already holds its row.
TEST_F(ChatViewModelTest, SendStreamsTheAnswerRowAndKeepsItOnce)
{
    ChatViewModel& model = makeModel();
    // The id has to be set before the load. Although the conversation has no rows yet, loading it
    // starts the observation that later brings in "u-1" and "m-1".
    model.setConversationId(QStringLiteral("c-1"));
    runTask(model.loadHistory());
    ASSERT_TRUE(model.historyObservationTask());

    scriptStart(200, startReply("c-1", "m-1"));
    // Taken before the three sends below. The revision may rise by one only, so neither the blank
    // text nor the refused second send may ask for a scroll.
    const int revision = model.scrollRevision();
    model.sendMessage(QStringLiteral(" \n\t "));
    EXPECT_TRUE(model.rawMessages().empty()) << "a blank text is no message";
    // The event loop does not turn between this send and the next one, so no reply can arrive in
    // between and the next is certain to meet an answer in progress.
    model.sendMessage(QStringLiteral("  Hi there  "), QStringLiteral("claude-haiku-4-6"));
    model.sendMessage(QStringLiteral("And another"));

    ASSERT_EQ(model.rawMessages().size(), 1u) << "no second send while one is answered";
    EXPECT_EQ(model.rawMessages()[0].content, QStringLiteral("  Hi there  ")) << "kept as typed";
    ASSERT_EQ(model.sections().size(), 2u);
    ASSERT_TRUE(model.sections()[0].as<DisplaySection::UserQuery>());
    // Until the server replies, the answer runs under an id made locally. The section already uses
    // it, and both change together to "m-1" once the start is accepted.
    EXPECT_EQ(model.sections()[1].id(), model.streamingMessageId());
    EXPECT_TRUE(anyStreaming(model));
    EXPECT_EQ(model.scrollRevision(), revision + 1);
    EXPECT_TRUE(model.isStreaming());

    ASSERT_TRUE(waitUntil([&] { return model.streamingMessageId() == QStringLiteral("m-1"); }));
    EXPECT_EQ(sectionIds(model).back(), QStringLiteral("m-1")) << "the answer's section takes the row's id";
    const QJsonObject body = lastStartBody();
    EXPECT_EQ(body.value("message").toString(), QStringLiteral("  Hi there  "));
    EXPECT_EQ(body.value("conversationId").toString(), QStringLiteral("c-1"));
    // The short model name passed to the send is looked up in the alias table, and the body
    // carries the table's result. Reading the expected value from the same table keeps this check
    // valid when an entry changes.
    EXPECT_EQ(body.value("model").toString(), ChatModel::legacyAliases().at(QStringLiteral("claude-haiku-4-6")));
    EXPECT_EQ(body.value("platform").toString(), QStringLiteral("mac"));
    // Values that are not set are left out of the body altogether; a key with a null value would
    // fail here.
    for (const char* absent : {"workspaceId", "transcriptId", "command", "askSession"})
        EXPECT_FALSE(body.contains(absent)) << absent;

    // The backend's rows: the question under its own id, then the answer rewritten in place.
    putMessage("u-1", "c-1", "agentQuery", "user", "2025-06-15T14:00:00.000Z", "'Hi there'");
    // The answer row has the id that the start reply named, so the stream picks it up. The
    // question's row is "u-1", unlike the local copy: "  Hi there  " and "Hi there" match once
    // trimmed, and the row then takes the local copy's place.
    putMessage("m-1", "c-1", "agentResponse", "assistant", "2025-06-15T14:00:01.000Z", "NULL",
               R"('{"response":"Hel"}')", "'processing'");
    ASSERT_TRUE(waitUntil([&] { return !model.sections().empty() && answerText(model.sections().back()) == "Hel"; }));
    EXPECT_TRUE(model.isStreaming());
    putMessage("m-1", "c-1", "agentResponse", "assistant", "2025-06-15T14:00:01.000Z", "NULL",
               R"('{"response":"Hello there!"}')", "'done'");

    // These parts settle at different moments. Two raw messages rule out a second copy of "m-1",
    // which could come both from the finished stream and from the observed history; the exact id
    // list shows that "u-1" has replaced the locally made question.
    const auto settled = [&] {
        return !model.isStreaming() && !anyStreaming(model) && model.rawMessages().size() == 2
            && sectionIds(model) == QStringList{"u-1", "m-1"};
    };
    ASSERT_TRUE(waitUntil(settled)) << sectionIds(model).join(',').toStdString();
    EXPECT_EQ(model.rawMessages()[1].id, QStringLiteral("m-1"));
    EXPECT_EQ(model.rawMessages()[1].content, QStringLiteral("Hello there!"));
    // The sections are built off the main thread, after the rows they show.
    EXPECT_TRUE(waitUntil([&] { return answerText(model.sections()[1]) == QStringLiteral("Hello there!"); }))
        << answerText(model.sections()[1]).toStdString();
    EXPECT_EQ(model.streamingMessageId(), std::nullopt);
    EXPECT_EQ(model.streamingContent(), QString());
    EXPECT_EQ(model.error(), std::nullopt);
    // Saves made while the answer streamed come first; the last one holds the answer once.
    ASSERT_TRUE(waitUntil([&] {
        const std::vector<ChatMessage> saved = cached(QStringLiteral("c-1"));
        return saved.size() == 2 && saved[1].id == QStringLiteral("m-1") && saved[1].content == QStringLiteral("Hello there!");
    }));
}

// Every way a send can fail ends the answer; what the user sees depends on the way.
TEST_F(ChatViewModelTest, AFailedSendEndsTheAnswer)
{
    // One row per way of failing. The client and database flags choose what the model is given,
    // and an error of nullopt means that the user is shown none.
    const struct {
        const char* name;
        bool client = true;
        bool database = true;
        int status = 0; // no scripted reply when 0
        std::string reply;
        std::string rowProgress; // the answer row ends "failed" with this progress when set
        std::optional<QString> command;
        std::optional<QString> error;
        // False when the question is taken back out of the conversation, in which case the command
        // is expected as the refused skill.
        bool questionKept = true;
    } cases[] = {
        {"server error", true, true, 500, R"({"message":"Model is busy"})", "", std::nullopt, "Model is busy"},
        {"another code", true, true, 409, R"({"code":"other","message":"Nope"})", "", std::nullopt, "Nope"},
        {"skill not ready", true, true, 409, R"({"code":"skill_not_ready","message":"Later"})", "", "codebase",
         std::nullopt, false},
        {"reply without row", true, true, 200, R"({"conversationId":"c-1"})", "", std::nullopt,
         "Received an unexpected response. Please try again."},
        {"no client", false, true, 0, "", "", std::nullopt, "Session expired. Please sign in again."},
        {"no database", true, false, 200, startReply("c-1", "m-f"), "", std::nullopt, "Database not configured"},
        {"row failed", true, true, 200, startReply("c-f", "m-f"), R"('{"error":"Model overloaded"}')", std::nullopt,
         "Model overloaded"},
        {"row failed without error", true, true, 200, startReply("c-g", "m-g"), "NULL", std::nullopt, "Chat failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new model, but the database and the server are shared. The two cases
        // that write a failed row therefore use conversations of their own, "c-f" and "c-g", so
        // the first row cannot appear in the second case.
        ChatViewModel& model = makeModel(c.client, c.database);
        // Without a client no request goes out. A reply queued anyway would stay in the queue and
        // answer the send of a later case.
        if (c.status)
            scriptStart(c.status, c.reply);
        model.sendMessage(QStringLiteral("Question"), std::nullopt, c.command);
        // The accepted message's conversation is followed from then on: its failed row shows as the
        // server keeps it, before the question, which is dated later.
        QStringList kept;
        // Only an empty string means that no row is written. The text "NULL" is not empty, so that
        // case comes in here too and stores an SQL NULL as progress, from which the model has to
        // fall back to "Chat failed".
        if (!c.rowProgress.empty()) {
            // The prefix tells the server's id from the local one that the answer starts with.
            // Writing the row before the server's id is in place would put it under an id that
            // nobody follows.
            ASSERT_TRUE(waitUntil([&] { return model.streamController() && model.streamingMessageId()
                                           && model.streamingMessageId()->startsWith("m-"); }));
            kept << *model.streamingMessageId();
            putMessage(model.streamingMessageId()->toStdString(), model.conversationId()->toStdString(),
                       "agentResponse", "assistant", "2025-06-15T14:00:01.000Z", "NULL", R"('{"response":"Part"}')",
                       "'failed'", c.rowProgress);
        }
        // The event loop has not turned since the failed row was written, so that row is not yet
        // among the raw messages and index 0 is still the question. For "c-f" the expected list
        // becomes "m-f" followed by the question's local id.
        if (c.questionKept)
            kept << model.rawMessages()[0].id;
        ASSERT_TRUE(waitUntil([&] { return !model.isStreaming() && sectionIds(model) == kept; }))
            << sectionIds(model).join(',').toStdString();
        // The status alone does not decide the outcome. Two cases answer 409: the code "other"
        // shows its message, while "skill_not_ready" shows no error and reports the refused skill.
        EXPECT_EQ(model.error(), c.error);
        EXPECT_EQ(model.rawMessages().size(), std::size_t(kept.size()));
        EXPECT_EQ(model.refusedSkillId(), c.questionKept ? std::nullopt : c.command);
        EXPECT_EQ(model.streamingMessageId(), std::nullopt);
    }
}

// Stopping while the server has not yet answered the start ends the answer with no message, and the
// reply that lands afterwards changes nothing; only a stop that asks the server sends a request.
TEST_F(ChatViewModelTest, StopDuringTheStartLeavesTheModelAlone)
{
    ChatViewModel& model = makeModel();
    scriptStart(200, startReply("c-late", "m-late"));
    model.sendMessage(QStringLiteral("Long question"));
    // No conversation was set, so the send has reserved an id of its own. It has to survive the
    // stop and the late reply, which names "c-late" instead.
    const QString reserved = *model.conversationId();
    // A weak pointer watches the send without holding on to it. A shared copy here would keep the
    // stop source alive, and the wait below for it to expire would never end.
    const std::weak_ptr<std::stop_source> sending = model.streamTask();
    // Runs before the event loop turns again, so the reply to the start cannot have been handled
    // yet.
    model.stopStreaming(false);

    ASSERT_TRUE(waitUntil([&] { return sending.expired(); })) << "the send task has run to its end";
    // The start did reach the server, so the checks that follow are about a reply that was ignored
    // and not about a request that was never made.
    EXPECT_EQ(backend.server().requests("POST", chatPath).size(), 1u);
    EXPECT_FALSE(model.isStreaming());
    EXPECT_EQ(model.error(), std::nullopt);
    EXPECT_EQ(model.conversationId(), reserved);
    EXPECT_FALSE(sectionIds(model).contains(QStringLiteral("m-late")));
    EXPECT_EQ(model.streamController(), nullptr);
    EXPECT_TRUE(backend.server().requests("POST", "/api/private/mobile/chat/" + reserved.toStdString() + "/stop").empty());

    // Asks the server to stop even though nothing is streaming here any more. The request goes to
    // the reserved conversation, the only id the model knows.
    model.stopStreaming(true);
    const std::string stopPath = "/api/private/mobile/chat/" + reserved.toStdString() + "/stop";
    ASSERT_TRUE(waitUntil([&] { return backend.server().requests("POST", stopPath).size() == 1; }));
    EXPECT_EQ(backend.server().requests("POST", stopPath)[0].body, "{}");
}

// History comes from the local rows when there are any; only otherwise from the model cache.
TEST_F(ChatViewModelTest, HistoryFromRowsElseFromTheCache)
{
    // Both messages carry the same instant, so the expected order of "q" before "a" rests on the
    // order in which they were saved.
    const auto cachedPair = [](const char* question, const char* answer) {
        const Timestamp at{std::chrono::seconds(1'700'000'000)};
        return std::vector<ChatMessage>{{QStringLiteral("q"), ChatMessage::Sender::user, question, at},
                                        {QStringLiteral("a"), ChatMessage::Sender::assistant, answer, at}};
    };
    // The cache holds both conversations, but only "c-rows" has rows as well. The ids differ
    // between cache and rows, so the section ids alone tell which source was used.
    runTask(cache->backgroundActor().saveChatMessages(cachedPair("Cached?", "Cached."), QStringLiteral("c-cache")));
    runTask(cache->backgroundActor().saveChatMessages(cachedPair("Old?", "Old."), QStringLiteral("c-rows")));
    putMessage("r-1", "c-rows", "agentQuery", "user", "2025-06-15T14:00:00.000Z", "'From rows?'");
    putMessage("r-2", "c-rows", "agentResponse", "assistant", "2025-06-15T14:00:01.000Z", "NULL",
               R"('{"response":"Yes."}')", "'done'");

    ChatViewModel& fromCache = makeModel();
    fromCache.setConversationId(QStringLiteral("c-cache"));
    runTask(fromCache.loadHistory());
    EXPECT_EQ(sectionIds(fromCache), (QStringList{"q", "a"}));
    ASSERT_EQ(fromCache.rawMessages().size(), 2u);
    // The cached messages were built with a sender and no row type. Loading derives the type from
    // the sender: user becomes agentQuery and assistant becomes agentResponse.
    EXPECT_EQ(fromCache.rawMessages()[0].type, QStringLiteral("agentQuery"));
    EXPECT_EQ(fromCache.rawMessages()[1].type, QStringLiteral("agentResponse"));
    EXPECT_EQ(fromCache.scrollRevision(), 1);
    EXPECT_FALSE(fromCache.isLoadingHistory());

    ChatViewModel& fromRows = makeModel();
    fromRows.setConversationId(QStringLiteral("c-rows"));
    runTask(fromRows.loadHistory());
    EXPECT_EQ(sectionIds(fromRows), (QStringList{"r-1", "r-2"}));
    EXPECT_EQ(fromRows.chatMessages()[1].content, QStringLiteral("Yes."));
    // The save may land after loadHistory has returned, hence the wait. The old cache entry also
    // had two messages, so the size proves nothing by itself; the first id has to change from "q"
    // to "r-1".
    ASSERT_TRUE(waitUntil([&] { return cached(QStringLiteral("c-rows")).size() == 2
                                    && cached(QStringLiteral("c-rows"))[0].id == QStringLiteral("r-1"); }))
        << "the rows replace what the cache held";

    // Rows written later reach the model through its observation.
    putMessage("r-3", "c-rows", "agentQuery", "user", "2025-06-15T14:01:00.000Z", "'And now?'");
    ASSERT_TRUE(waitUntil([&] { return sectionIds(fromRows) == QStringList{"r-1", "r-2", "r-3"}; }));

    // Without a conversation id there is nothing to read and nothing to observe, so the load must
    // end without either.
    ChatViewModel& unnamed = makeModel();
    runTask(unnamed.loadHistory());
    EXPECT_TRUE(unnamed.sections().empty());
    EXPECT_EQ(unnamed.historyObservationTask(), nullptr);
}

// An unanswered background job is polled every 4 seconds until it ends, then the history is read
// again; one that never ends is let go silently after 75 polls.
TEST_F(ChatViewModelTest, BackgroundJobIsPolledUntilItEnds)
{
    const std::string jobPath = "/api/private/mobile/chat/job/job-1";
    const auto phase = [](const char* name) {
        return test::scriptedReply(200, std::string(R"({"jobId":"job-1","phase":")") + name + R"("})");
    };
    putMessage("j-1", "c-job", "agentQuery", "user", "2025-06-15T14:00:00.000Z", "'Build the deck'");
    // This row is what makes the job pending: a tool use named startBackgroundJob whose output
    // carries a jobId, with no later answer in the conversation.
    putMessage("j-2", "c-job", "toolUse", "assistant", "2025-06-15T14:00:01.000Z", "NULL",
               R"('{"toolUses":[{"functionName":"startBackgroundJob","output":{"jobId":"job-1"}}]}')", "'done'");

    // The phases show what ends a job. "failed" and "done" stop the polling; "running" and
    // "cancelled" do not, so the third case needs three polls. The case without phases runs into
    // the model's own limit.
    const struct {
        const char* name;
        std::vector<const char*> phases; // scripted in order; the rest stay "running"
        int polls;
        bool answered; // the job's answer row lands before its last poll
        bool ended;    // the backend said the job is over: a later change does not follow it again
    } cases[] = {
        {"failed", {"failed"}, 1, false, true},
        {"never ends", {}, ChatViewModel::maxJobPolls, false, false},
        {"done after running and cancelled", {"running", "cancelled", "done"}, 3, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts below start from zero in each case, so both the request log and the pauses
        // have to be emptied first.
        backend.server().clearRequests();
        pauses.clear();
        for (const char* name : c.phases)
            backend.server().failNext("GET", jobPath, phase(name));
        // Queues one "running" reply for each poll the model may make, so the limit on polls ends
        // this case and not a change of phase.
        if (c.phases.empty())
            backend.server().failNext("GET", jobPath, phase("running"), ChatViewModel::maxJobPolls);
        ChatViewModel& model = makeModel();
        model.setConversationId(QStringLiteral("c-job"));
        runTask(model.loadHistory());
        ASSERT_EQ(model.pendingJobId(), QStringLiteral("job-1"));
        ASSERT_TRUE(model.pollingTask());
        for (int poll = 1; poll <= c.polls; ++poll) {
            // Each poll waits for its pause first.
            ASSERT_TRUE(waitUntil([&] { return pauses.size() == std::size_t(poll); }));
            // The answer row stays in the database when the case ends, and it would count as the
            // job's answer for any model loaded afterwards. The case that writes it therefore has
            // to be the last one.
            if (c.answered && poll == c.polls)
                putMessage("j-3", "c-job", "agentResponse", "assistant", "2025-06-15T14:05:00.000Z", "NULL",
                           R"('{"response":"Your deck is ready."}')", "'done'");
            // Moves the time by exactly one interval, which frees one pause. Waiting for the
            // matching request afterwards keeps the test and the poll loop in step.
            time.advance(ChatViewModel::jobPollInterval);
            ASSERT_TRUE(waitUntil([&] { return backend.server().requests("GET", jobPath).size() == std::size_t(poll); }));
        }
        ASSERT_TRUE(waitUntil([&] { return !model.pendingJobId() && !model.pollingTask(); }));
        // Comparing the whole list checks the number as well as the length of the pauses: after
        // the last poll the model must not have begun another wait.
        EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>(c.polls, ChatViewModel::jobPollInterval));
        // The reload after the job's end lands on its own turn.
        if (c.answered) {
            EXPECT_TRUE(waitUntil([&] { return sectionIds(model) == QStringList{"j-1", "j-2", "j-3"}; }));
        }
        // Each change to the rows makes the model look again for an unanswered job, and job-1
        // still looks unanswered in the "failed" case. The model must remember that the backend
        // has ended it. The extra row is deleted so that the next case loads the same
        // conversation.
        if (c.ended) {
            // An earlier answer than the job's start: it answers nothing.
            putMessage("j-late", "c-job", "agentResponse", "assistant", "2025-06-15T14:00:00.500Z", "NULL",
                       R"('{"response":"Starting on it."}')", "'done'");
            EXPECT_TRUE(waitUntil([&] { return sectionIds(model).contains("j-late"); }));
            EXPECT_FALSE(model.pendingJobId());
            exec("DELETE FROM message WHERE id = 'j-late'");
            EXPECT_TRUE(waitUntil([&] { return !sectionIds(model).contains("j-late"); }));
        }
        // This model lives until the fixture goes. If it went on observing, rows written for the
        // next case could start it polling again and add to the shared pauses and requests.
        model.stopHistoryObservation();
    }
}

// Only a job started with a text id and answered by no later answer is followed, the first of them.
TEST_F(ChatViewModelTest, OnlyAnUnansweredJobIsResumed)
{
    // Builds a tool-use message that starts a job. A null output leaves the tool without any
    // output, the word "number" stands for a numeric id of 7, and other text becomes the id
    // itself.
    const auto toolRow = [](const char* id, const char* output, int second) {
        ConversationMessage message = messageOf(id, "toolUse", "assistant", "", Timestamp{std::chrono::seconds(second)});
        ResponseData data;
        ToolUseItem tool;
        tool.functionName = QStringLiteral("startBackgroundJob");
        if (output) {
            AnyCodableValue value;
            if (QString(output) == "number")
                value.value = qint64(7);
            else
                value.value = QString::fromLatin1(output);
            tool.output = std::map<QString, AnyCodableValue>{{QStringLiteral("jobId"), value}};
        }
        data.toolUses = std::vector<ToolUseItem>{tool};
        message.data = data;
        return message;
    };
    // Dated at 25 seconds, between the job at 10 and those at 30 and 40. It answers job-a but
    // neither job-b nor job-c, and of these two the earlier, job-b, is followed.
    const ConversationMessage answer = messageOf("answer", "agentResponse", "assistant", "", Timestamp{std::chrono::seconds(25)});

    const struct {
        const char* name;
        std::vector<ConversationMessage> messages;
        std::optional<QString> followed;
    } cases[] = {
        {"number id", {toolRow("t", "number", 10)}, std::nullopt},
        {"empty id", {toolRow("t", "", 10)}, std::nullopt},
        {"no output", {toolRow("t", nullptr, 10)}, std::nullopt},
        {"answered later", {toolRow("t", "job-a", 10), answer}, std::nullopt},
        {"first unanswered", {toolRow("t", "job-a", 10), answer, toolRow("u", "job-b", 30), toolRow("v", "job-c", 40)},
         QStringLiteral("job-b")},
    };
    for (const auto& c : cases) {
        // No client is needed. A poll first waits for its pause, and this test never advances the
        // time, so the job becomes pending without a request being made.
        ChatViewModel& model = makeModel(false);
        model.setRawMessages(c.messages);
        model.resumeBackgroundJobIfNeeded();
        EXPECT_EQ(model.pendingJobId(), c.followed) << c.name;
        EXPECT_EQ(model.pollingTask() != nullptr, c.followed.has_value()) << c.name;
        // Stopping also lets go of a followed job, although no answer is streaming here.
        model.stopStreaming(false);
        EXPECT_EQ(model.pendingJobId(), std::nullopt) << c.name;
    }
}

// The user's messages the server has not confirmed stay in date order; confirmed ones go.
TEST_F(ChatViewModelTest, UnconfirmedUserMessagesMergeByTextAndDate)
{
    // Every message gets the type agentQuery, the assistant's too, so it is the sender that keeps
    // an assistant message from being treated as an unconfirmed question.
    const auto message = [](const char* id, const char* sender, const char* content, int minute) {
        return messageOf(id, "agentQuery", sender, content, Timestamp{std::chrono::minutes(minute)});
    };
    const auto ids = [](const std::vector<ConversationMessage>& list) {
        QStringList out;
        for (const ConversationMessage& m : list)
            out << m.id;
        return out;
    };
    // In the first case "hi " equals the server's "hi" once trimmed, so X goes and A stands for
    // it, while Y has no match and follows by its date. In the last case M, at minute 15, has to
    // land between A at 10 and B at 20.
    const struct {
        const char* name;
        std::vector<ConversationMessage> local;
        std::vector<ConversationMessage> server;
        QStringList merged;
    } cases[] = {
        {"matched by trimmed text", {message("X", "user", "hi ", 0), message("Y", "user", "next", 5)},
         {message("A", "user", "hi", 0)}, {"A", "Y"}},
        {"same id never twice, assistant never kept",
         {message("A", "user", "hi", 0), message("Z", "assistant", "yo", 1)}, {message("A", "user", "hi", 0)}, {"A"}},
        {"earlier than all goes first", {message("E", "user", "early", 0)},
         {message("A", "user", "hi", 10), message("B", "assistant", "ok", 11)}, {"E", "A", "B"}},
        {"between by date", {message("M", "user", "mid", 15)},
         {message("A", "user", "hi", 10), message("B", "assistant", "ok", 20)}, {"A", "M", "B"}},
    };
    for (const auto& c : cases) {
        // The merge works on the raw messages held in memory and on the list it is given, so the
        // model needs neither client nor database.
        ChatViewModel& model = makeModel(false, false);
        model.setRawMessages(c.local);
        EXPECT_EQ(ids(model.mergeUnconfirmedUserMessages(c.server)), c.merged) << c.name;
    }
}

// A memory's chat finds the transcript's conversation in the local database, or waits for it.
TEST_F(ChatViewModelTest, TranscriptBindingFindsOrWaitsForTheConversation)
{
    // A deleted conversation keeps its row and only gets a deletedAt date, so the lookup has to
    // filter it out by that column.
    const auto putConversation = [this](const std::string& id, const std::string& transcript, const std::string& updated,
                                        bool deleted = false) {
        exec("INSERT INTO conversation (id, name, type, transcriptId, createdAt, updatedAt, deletedAt) VALUES ('" + id
             + "', 'Chat', 'chat', '" + transcript + "', '" + updated + "', '" + updated + "', "
             + (deleted ? "'2025-06-16T00:00:00.000Z'" : "NULL") + ")");
    };
    // Has its own insert because putMessage does not set transcriptId, the column that the lookup
    // falls back on.
    const auto putTranscriptMessage = [this](const std::string& id, const std::string& transcript,
                                             const std::string& conversation, const std::string& date) {
        exec("INSERT INTO message (id, type, sender, date, query, transcriptId, conversationId, createdAt, updatedAt) "
             "VALUES ('" + id + "', 'agentQuery', 'user', '" + date + "', 'Q', '" + transcript + "', '" + conversation
             + "', '" + date + "', '" + date + "')");
    };
    // For t-1 the newer of two conversations wins, and the still later message that names
    // "c-other" does not count, since conversations come before messages. For t-2 the only
    // conversation is deleted, so the newest message decides: "c-msg-new" of June 2 over
    // "c-msg-old" of June 1.
    putConversation("c-old", "t-1", "2025-06-10T00:00:00.000Z");
    putConversation("c-new", "t-1", "2025-06-12T00:00:00.000Z");
    putTranscriptMessage("t1-m", "t-1", "c-other", "2025-06-20T00:00:00.000Z");
    putConversation("c-gone", "t-2", "2025-06-12T00:00:00.000Z", true);
    putTranscriptMessage("t2-a", "t-2", "c-msg-old", "2025-06-01T00:00:00.000Z");
    putTranscriptMessage("t2-b", "t-2", "c-msg-new", "2025-06-02T00:00:00.000Z");

    const std::pair<const char*, std::optional<QString>> lookups[] = {
        {"t-1", QStringLiteral("c-new")}, {"t-2", QStringLiteral("c-msg-new")}, {"t-3", std::nullopt}};
    for (const auto& [transcript, expected] : lookups) {
        // The lookup takes an open database and so runs inside a read. The lambda copies the
        // transcript by name because a structured binding is not an ordinary variable, and not
        // every compiler lets a lambda capture it directly.
        const auto found = database->dbQueue()->read(
            [&, transcript = transcript](SQLite::Database& db) { return ChatViewModel::conversationId(QString::fromLatin1(transcript), db); });
        EXPECT_EQ(found, expected) << transcript;
    }

    ChatViewModel& bound = makeModel();
    runTask(bound.attachTranscript(QStringLiteral("t-1")));
    EXPECT_EQ(bound.conversationId(), QStringLiteral("c-new"));
    EXPECT_EQ(bound.transcriptId(), QStringLiteral("t-1"));
    EXPECT_EQ(bound.observedConversationId(), QStringLiteral("c-new"));

    // "t1-m" belongs both to t-1 and to "c-other". Attaching must keep the id the chat already has
    // and still load that conversation's history.
    ChatViewModel& known = makeModel();
    known.setConversationId(QStringLiteral("c-other"));
    runTask(known.attachTranscript(QStringLiteral("t-1")));
    EXPECT_EQ(known.conversationId(), QStringLiteral("c-other")) << "no lookup when the chat knows its conversation";
    EXPECT_EQ(sectionIds(known), QStringList{"t1-m"});

    // Waiting: the conversation appears later and its history loads.
    ChatViewModel& waiting = makeModel();
    runTask(waiting.attachTranscript(QStringLiteral("t-4")));
    EXPECT_EQ(waiting.conversationId(), std::nullopt);
    ASSERT_TRUE(waiting.transcriptResolveTask());
    // Either of the two rows is enough to lead from t-4 to "c-4", through the message or through
    // the conversation, so the result does not depend on which of them the waiting model sees
    // first.
    putTranscriptMessage("t4-m", "t-4", "c-4", "2025-06-03T00:00:00.000Z");
    putConversation("c-4", "t-4", "2025-06-03T00:00:00.000Z");
    ASSERT_TRUE(waitUntil([&] { return sectionIds(waiting) == QStringList{"t4-m"}; }));
    EXPECT_EQ(waiting.conversationId(), QStringLiteral("c-4"));
    EXPECT_EQ(waiting.transcriptResolveTask(), nullptr);

    // A conversation found meanwhile stays; a send ends the wait.
    ChatViewModel& other = makeModel();
    runTask(other.attachTranscript(QStringLiteral("t-5")));
    // Set while the wait is still running. The row for t-5 written next ends the wait, but the
    // "c-5" it finds must not replace an id that the chat has gained in the meantime.
    other.setConversationId(QStringLiteral("c-mine"));
    putConversation("c-5", "t-5", "2025-06-03T00:00:00.000Z");
    // The wait has ended once only the model still names its task.
    ASSERT_TRUE(waitUntil([&] { return other.transcriptResolveTask().use_count() == 1; }));
    EXPECT_EQ(other.conversationId(), QStringLiteral("c-mine"));

    ChatViewModel& sending = makeModel(false);
    runTask(sending.attachTranscript(QStringLiteral("t-6")));
    ASSERT_TRUE(sending.transcriptResolveTask());
    // The wait has to be over as soon as this call returns; the check below gives the event loop
    // no turn. Otherwise a conversation found late could take over a chat that has already begun.
    sending.sendMessage(QStringLiteral("Anyone?"));
    EXPECT_EQ(sending.transcriptResolveTask(), nullptr);
}

// The first accepted message takes the transcript with it; later ones go without.
TEST_F(ChatViewModelTest, TheTranscriptGoesWithTheFirstAcceptedMessageOnly)
{
    // Without a database the send is still accepted, and then the answer ends because no row can
    // be followed. That takes the model through the acceptance, which is what matters here,
    // without writing any rows.
    ChatViewModel& model = makeModel(true, false);
    model.setTranscriptId(QStringLiteral("mem-1"));
    // Reserves an id on the first call and returns the same one afterwards, so the first message
    // and anything prepared before it share one conversation.
    const QString reserved = model.ensureConversationId();
    EXPECT_EQ(model.ensureConversationId(), reserved);
    EXPECT_EQ(reserved.size(), 36);
    EXPECT_EQ(reserved, reserved.toUpper());

    scriptStart(200, startReply("c-server", "m-1"));
    model.sendMessage(QStringLiteral("First"));
    ASSERT_TRUE(waitUntil([&] { return !model.isStreaming(); }));
    EXPECT_EQ(lastStartBody().value("transcriptId").toString(), QStringLiteral("mem-1"));
    EXPECT_EQ(lastStartBody().value("conversationId").toString(), reserved);
    // The server's id replaces the reserved one, and the second message below already goes out
    // under it.
    EXPECT_EQ(model.conversationId(), QStringLiteral("c-server"));
    // The transcript is dropped once the server has accepted a message that carried it.
    EXPECT_EQ(model.transcriptId(), std::nullopt);

    scriptStart(200, startReply("c-server", "m-2"));
    model.sendMessage(QStringLiteral("Second"));
    ASSERT_TRUE(waitUntil([&] { return !model.isStreaming(); }));
    EXPECT_FALSE(lastStartBody().contains("transcriptId"));
    EXPECT_EQ(lastStartBody().value("conversationId").toString(), QStringLiteral("c-server"));
}

// Of two rebuilds in a row only the second applies, from its own snapshot; a streaming answer stays last.
// The first may still apply before the second is asked, when its worker ends that soon; the queue
// runs them in order, so it never applies after the second.
TEST_F(ChatViewModelTest, OnlyTheLatestRebuildApplies)
{
    const auto question = [](const char* id, const char* text, int minute) {
        return messageOf(id, "agentQuery", "user", text, Timestamp{std::chrono::minutes(minute)});
    };
    ChatViewModel& model = makeModel(false, false);
    int changes = 0;
    QObject::connect(&model, &ChatViewModel::sectionsChanged, [&] { ++changes; });
    model.setRawMessages({question("a", "First", 1)});
    model.rebuildSections();
    // Both numbers are read after the first rebuild was asked for and before the event loop turns.
    // The pair of rebuilds together may then add only one change and one scroll.
    const int changesBefore = changes;
    const int revisionBefore = model.scrollRevision();
    model.setRawMessages({question("a", "First", 1), question("b", "Second", 2)});
    // No raw message has the id "s". While the model streams, the rebuild adds an answer section
    // under that id at the end, which gives "a", "b", "s".
    model.setStreamingMessageId(QStringLiteral("s"));
    model.setIsStreaming(true);
    model.rebuildSections();
    ASSERT_TRUE(waitUntil([&] { return sectionIds(model) == QStringList{"a", "b", "s"}; }));
    EXPECT_TRUE(anyStreaming(model));
    EXPECT_EQ(changes, changesBefore + 1);
    EXPECT_EQ(model.scrollRevision(), revisionBefore + 1);

    // The streaming id is still set here. Clearing the flag alone has to be enough for the next
    // rebuild to leave out the section "s".
    model.setIsStreaming(false);
    model.rebuildSections();
    ASSERT_TRUE(waitUntil([&] { return sectionIds(model) == QStringList{"a", "b"}; }));
}

// A chat with a codebase sends the ask session waiting for it and hands the server's session back;
// the model never keeps the codebase alive.
TEST_F(ChatViewModelTest, TheCodebasesAskSessionGoesWithTheMessage)
{
    ChatViewModel& model = makeModel(true, false);
    // Owned by the test, so that it can be destroyed below while the model still points to it.
    auto codebase = std::make_unique<WaitingCodebase>();
    model.setCodebase(codebase.get());
    model.setConversationId(QStringLiteral("c-code"));
    // The state sent is "waiting" and the state returned is "running", so the checks can tell the
    // session that went out from the one handed back.
    scriptStart(200, R"({"conversationId":"c-code","messageId":"m-c","askSession":{"state":"running","workerId":"w-1"}})");
    model.sendMessage(QStringLiteral("Where is the parser?"));
    ASSERT_TRUE(waitUntil([&] { return !codebase->completed.empty(); }));
    const QJsonObject session = lastStartBody().value("askSession").toObject();
    EXPECT_EQ(session.value("state").toString(), QStringLiteral("waiting"));
    EXPECT_EQ(session.value("workerId").toString(), QStringLiteral("w-1"));
    EXPECT_EQ(codebase->completed[0].first.state, QStringLiteral("running"));
    EXPECT_EQ(codebase->completed[0].second, QStringLiteral("c-code"));

    // After the codebase is deleted the model has to report none, where a plain pointer would
    // still hold the old address.
    codebase.reset();
    EXPECT_EQ(model.codebase(), nullptr);
}

// The stand-in writes the answer into its row and shape sync brings every rewrite into the local
// database: the chat streams it and keeps the question and the answer once each.
TEST_F(ChatViewModelTest, TheStandInsAnswerArrivesThroughShapeSync)
{
    // Has to run before the send: this test writes no rows itself, and the model sees the answer
    // only through the local database that the sync fills.
    startSync();
    devserver::ChatAnswerScript script;
    // Each entry is the full text up to that point and not an addition to the one before, in the
    // way the backend rewrites its row. The emoji takes a character outside ASCII along the whole
    // path.
    script.responses = {"The", "The launch", "The launch moves to Friday.", "The launch moves to Friday. 🚀"};
    backend.server().scriptChatAnswer(script);

    ChatViewModel& model = makeModel();
    model.sendMessage(QStringLiteral("When do we launch?"));
    // The observer exists once the model follows the answer's row. Waiting for it keeps the answer
    // from moving on before anyone is watching.
    ASSERT_TRUE(waitUntil([&] { return model.conversationId() && model.streamingMessageId()
                                    && model.streamController() && model.streamController()->messageObserver(); }));
    // Copied now, because the model clears its streaming id when the answer ends and the id is
    // needed until the last check.
    const QString answerId = *model.streamingMessageId();
    EXPECT_EQ(sectionIds(model).back(), answerId);

    // The local row has caught up with the stand-in's when both carry the same status, progress and data.
    const auto synced = [&] {
        const auto rows = backend.server().shapeLog()
                              .read(devserver::ShapeLog::Query{"demo-user", "Message",
                                                               std::pair{std::string("id"), answerId.toStdString()}, {}},
                                    -1, 1)
                              .operations;
        if (rows.empty())
            return false;
        // Gives no value both for a column the log entry does not carry and for one it carries as
        // null.
        const auto column = [&](const char* name) {
            const auto found = rows.front().value.find(name);
            return found == rows.front().value.end() ? std::optional<std::string>() : found->second;
        };
        const auto local = database->dbQueue()->read([&](SQLite::Database& db) {
            // The columns are read as text, so an SQL NULL comes back as an empty string. The
            // comparisons below therefore treat an empty local value and an absent server value as
            // equal.
            SQLite::Statement select(db, "SELECT processingStatus, progress, data FROM message WHERE id = ?");
            select.bind(1, answerId.toStdString());
            std::optional<std::array<std::string, 3>> found;
            if (select.executeStep())
                found = std::array{select.getColumn(0).getString(), select.getColumn(1).getString(),
                                   select.getColumn(2).getString()};
            return found;
        });
        // Compares parsed JSON, so a different key order or spacing does not matter. The check for
        // an empty string has to come before the parse, since parsing one throws.
        const auto sameJson = [](const std::optional<std::string>& a, const std::string& b) {
            return a ? !b.empty() && nlohmann::json::parse(*a) == nlohmann::json::parse(b) : b.empty();
        };
        return local && column("processingStatus").value_or("") == (*local)[0] && sameJson(column("progress"), (*local)[1])
            && sameJson(column("data"), (*local)[2]);
    };
    // Empty while the row does not exist or its data holds no response yet, which is how the loop
    // below recognises the phase before the text.
    const auto localText = [&] {
        return database->dbQueue()->read([&](SQLite::Database& db) {
            SQLite::Statement select(db, "SELECT json_extract(data, '$.response') FROM message WHERE id = ?");
            select.bind(1, answerId.toStdString());
            return select.executeStep() ? select.getColumn(0).getString() : std::string();
        });
    };
    // The tool phase first, then the text: frame by frame, each brought in by the sync, until the
    // row carries some text.
    for (int frame = 0; frame < 8 && localText().empty(); ++frame) {
        // Each frame has to reach the local row before the next is asked for. Otherwise the local
        // text could pass over "The" and the check after the loop would find a later one.
        backend.server().advanceChatFrame();
        ASSERT_TRUE(waitUntil(synced));
    }
    ASSERT_EQ(localText(), "The");
    ASSERT_TRUE(waitUntil([&] { return model.streamingContent().startsWith(QStringLiteral("The")); }));
    EXPECT_TRUE(model.isStreaming());
    // Lets the server run through the rest of the script at once, so the model may see only some
    // of the texts in between.
    backend.server().finishChat();

    // The chat follows the conversation's rows too, whose earlier rewrites may still be on their way
    // in: the sections settle on the final text.
    const QString final = QStringLiteral("The launch moves to Friday. 🚀");
    ASSERT_TRUE(waitUntil([&] {
        return !model.isStreaming() && model.rawMessages().size() == 2 && model.rawMessages()[1].content == final
            && !anyStreaming(model) && model.sections().size() == 2 && answerText(model.sections()[1]) == final;
    })) << sectionIds(model).join(',').toStdString();
    EXPECT_EQ(model.rawMessages()[0].sender, QStringLiteral("user"));
    EXPECT_EQ(model.rawMessages()[1].id, answerId);
    EXPECT_EQ(model.error(), std::nullopt);
}

// A chat that starts without a conversation follows its rows once its first message is accepted,
// as a loaded chat does: the background job that an answer starts, in the first message or a
// later one, is polled until it is done, and its answer shows.
TEST_F(ChatViewModelTest, ANewChatFollowsTheJobItsAnswerStarts)
{
    startSync();
    const QString draft = QStringLiteral("/draft a proposal for Acme");
    // The second case sends and finishes an ordinary message first, so the job starts in a
    // conversation that the model has been following for a while.
    const struct {
        const char* name;
        std::vector<QString> before; // sent and answered first
    } cases[] = {{"first message", {}}, {"second message", {QStringLiteral("Plan my week")}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.server().clearRequests();
        pauses.clear();
        ChatViewModel& model = makeModel();
        const auto answerFollowed = [&] {
            return model.streamController() && model.streamController()->messageObserver();
        };
        for (const QString& text : c.before) {
            model.sendMessage(text);
            ASSERT_TRUE(waitUntil(answerFollowed));
            backend.server().finishChat();
            // A send is refused while an answer is in progress, so the next message has to wait
            // for this one to end.
            ASSERT_TRUE(waitUntil([&] { return !model.isStreaming(); }));
        }
        model.sendMessage(draft, std::nullopt, QStringLiteral("draft"));
        ASSERT_TRUE(waitUntil(answerFollowed));
        const QJsonObject body = lastStartBody();
        EXPECT_EQ(body.value("message").toString(), draft);
        EXPECT_EQ(body.value("command").toString(), "draft");
        EXPECT_EQ(body.value("conversationId").toString(), model.conversationId());
        backend.server().finishChat();

        // The stand-in's job is done at its third poll.
        ASSERT_TRUE(waitUntil([&] { return model.pendingJobId() && pauses.size() == 1; }));
        // The server chooses the job's id, so the path is built from what the model found in the
        // row. It has to be read now, since the id is cleared when the job ends.
        const std::string jobPath = "/api/private/mobile/chat/job/" + model.pendingJobId()->toStdString();
        for (int poll = 1; poll <= 3; ++poll) {
            ASSERT_TRUE(waitUntil([&] { return pauses.size() == std::size_t(poll); }));
            time.advance(ChatViewModel::jobPollInterval);
            ASSERT_TRUE(waitUntil([&] { return backend.server().requests("GET", jobPath).size() == std::size_t(poll); }));
        }
        ASSERT_TRUE(waitUntil([&] { return !model.pendingJobId() && !model.pollingTask(); }));
        EXPECT_TRUE(waitUntil([&] {
            return std::any_of(model.sections().begin(), model.sections().end(), [](const DisplaySection& section) {
                return answerText(section).contains(QStringLiteral("is ready"));
            });
        })) << sectionIds(model).join(',').toStdString();
        // Keeps this model from reacting later and adding pauses that the next case would count as
        // its own.
        model.stopHistoryObservation();
    }
}

// A model let go mid-answer leaves its answer's row to others: what arrives afterwards reaches nothing.
TEST_F(ChatViewModelTest, AReleasedModelIgnoresItsAnswer)
{
    // Held by the test and not by the fixture, because it has to be destroyed in the middle of an
    // answer.
    auto released = std::make_unique<ChatViewModel>();
    released->setApiClient(backend.sharedClient());
    released->setDatabase(database);
    scriptStart(200, startReply("c-gone", "m-gone"));
    released->sendMessage(QStringLiteral("Still there?"));
    ASSERT_TRUE(waitUntil([&] { return released->streamingMessageId() == QStringLiteral("m-gone"); }));
    putMessage("m-gone", "c-gone", "agentResponse", "assistant", "2025-06-15T14:00:01.000Z", "NULL",
               R"('{"response":"Yes"}')", "'processing'");
    // Shows that the row was really being followed before the release; without this, the later
    // write would prove nothing about a model that is gone.
    ASSERT_TRUE(waitUntil([&] { return released->streamingContent() == QStringLiteral("Yes"); }));
    released.reset();

    // Another chat on the conversation sees the rest of the answer arrive.
    ChatViewModel& witness = makeModel();
    // Loaded after the release. Once this chat shows "Yes, here.", the change has gone out to the
    // observers of the database, and a leftover one from the released model had its chance to run.
    witness.setConversationId(QStringLiteral("c-gone"));
    runTask(witness.loadHistory());
    putMessage("m-gone", "c-gone", "agentResponse", "assistant", "2025-06-15T14:00:01.000Z", "NULL",
               R"('{"response":"Yes, here."}')", "'done'");
    ASSERT_TRUE(waitUntil([&] { return !witness.sections().empty() && answerText(witness.sections().back()) == "Yes, here."; }));
}

// The model may go at each await of a streamed answer: the answer ends there, nothing resumes into
// the gone model, and what the finished answer hands on (its cached copy) still goes out.
TEST_F(ChatViewModelTest, AModelReleasedAtEachAwaitOfAnAnswerEndsItThere)
{
    // The three waits at which the model is destroyed: for the reply to the start, for the
    // codebase to take the ask session, and at the end of the answer.
    enum class Step { start, askSession, answerEnd };
    const struct {
        const char* name;
        Step step;
    } cases[] = {{"start", Step::start}, {"ask session", Step::askSession}, {"answer end", Step::answerEnd}};
    const std::string askReply = R"({"conversationId":"c-code","messageId":"m-c","askSession":{"state":"running"}})";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the model so that it is destroyed after it. Only the ask session case
        // holds the completion; in the others nothing would release it.
        WaitingCodebase codebase;
        codebase.hold = c.step == Step::askSession;
        codebase.release.setSingleShot(true);
        auto model = std::make_unique<ChatViewModel>();
        model->setApiClient(backend.sharedClient());
        model->setDatabase(database);
        model->setCacheManager(cache);
        model->setCodebase(&codebase);
        backend.server().clearRequests();
        // The delay leaves time between the request's arrival at the server and its reply, and the
        // model is destroyed in that gap. This reply carries an ask session, so a send that went
        // on regardless would show up as an entry in completed.
        if (c.step == Step::start)
            backend.server().failNext("POST", chatPath, {.delay = std::chrono::milliseconds(300), .status = 200, .body = askReply});
        else
            scriptStart(200, c.step == Step::askSession ? askReply : startReply("c-end", "m-end"));
        model->sendMessage(QStringLiteral("Question"));

        switch (c.step) {
        case Step::start: {
            ASSERT_TRUE(waitUntil([&] { return !backend.server().requests("POST", chatPath).empty(); }));
            model.reset();
            // Another chat's start, held as long, is answered after the released one's.
            ChatViewModel& witness = makeModel();
            backend.server().failNext("POST", chatPath, {.delay = std::chrono::milliseconds(300), .status = 200,
                                                         .body = startReply("c-w", "m-w")});
            witness.sendMessage(QStringLiteral("Witness"));
            ASSERT_TRUE(waitUntil([&] { return witness.streamingMessageId() == QStringLiteral("m-w"); }));
            EXPECT_TRUE(codebase.completed.empty()) << "the released start went no further";
            break;
        }
        case Step::askSession:
            ASSERT_TRUE(waitUntil([&] { return !codebase.completed.empty(); }));
            model.reset();
            // Lets the held completion go on after the model is gone. The finished flag then shows
            // that the codebase's own coroutine still runs to its end.
            codebase.release.start(0);
            ASSERT_TRUE(waitUntil([&] { return codebase.finished; }));
            break;
        case Step::answerEnd: {
            ASSERT_TRUE(waitUntil([&] { return model->streamController() && model->streamingMessageId() == "m-end"; }));
            // Connected before the final row is written, so the end of the answer cannot be
            // missed. The signal comes from inside the model, and destroying it there would pull
            // it away under its own code, so the release is queued for the next turn of the event
            // loop.
            QObject::connect(model.get(), &ChatViewModel::isStreamingChanged, model.get(), [&] {
                if (!model->isStreaming())
                    QMetaObject::invokeMethod(model.get(), [&] { model.reset(); }, Qt::QueuedConnection);
            });
            putMessage("m-end", "c-end", "agentResponse", "assistant", "2025-06-15T14:00:01.000Z", "NULL",
                       R"('{"response":"Done."}')", "'done'");
            ASSERT_TRUE(waitUntil([&] { return !model; }));
            ASSERT_TRUE(waitUntil([&] {
                // The save may land after the model has gone, so the cache is read until it does.
                // The message is looked for by id because the question may be saved next to it.
                const std::vector<ChatMessage> saved = cached(QStringLiteral("c-end"));
                return std::any_of(saved.begin(), saved.end(), [](const ChatMessage& message) {
                    return message.id == QStringLiteral("m-end") && message.content == QStringLiteral("Done.");
                });
            })) << "the finished answer is cached without its model";
            break;
        }
        }
    }
}

// A reset mid-answer stops it here only and empties the conversation.
TEST_F(ChatViewModelTest, ResetEmptiesTheConversationMidAnswer)
{
    ChatViewModel& model = makeModel();
    model.setConversationId(QStringLiteral("c-r"));
    // Set only so that the reset has something to clear.
    model.setDraftAssetId(QStringLiteral("doc-1"));
    scriptStart(200, startReply("c-r", "m-r"));
    model.sendMessage(QStringLiteral("Go"));
    ASSERT_TRUE(waitUntil([&] { return model.streamController() && model.streamingMessageId() == "m-r"; }));
    putMessage("m-r", "c-r", "agentResponse", "assistant", "2025-06-15T14:00:01.000Z", "NULL",
               R"('{"response":"Partial"}')", "'processing'");
    // Waits until part of the answer has arrived, so the reset really cuts off a running stream.
    ASSERT_TRUE(waitUntil([&] { return model.streamingContent() == QStringLiteral("Partial"); }));

    // The checks below follow without a turn of the event loop, so the reset has to do its work
    // before it returns.
    model.resetConversation();
    EXPECT_FALSE(model.isStreaming());
    EXPECT_TRUE(model.sections().empty());
    EXPECT_TRUE(model.rawMessages().empty());
    EXPECT_EQ(model.scrollRevision(), 0);
    EXPECT_EQ(model.conversationId(), std::nullopt);
    EXPECT_EQ(model.draftAssetId(), std::nullopt);
    EXPECT_EQ(model.streamController(), nullptr);
    // The text streamed so far is the one thing the reset leaves in place, unlike the sections,
    // the messages and the ids.
    EXPECT_EQ(model.streamingContent(), QStringLiteral("Partial"));
    // The reset must not ask the server to stop; that request belongs to stopStreaming(true).
    EXPECT_TRUE(backend.server().requests("POST", "/api/private/mobile/chat/c-r/stop").empty());
}

} // namespace
} // namespace keldra
