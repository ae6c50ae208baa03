/*
 * Drives the email detail view model through saving an email to a Thread, against a local test
 * server. A test opens the form with beginThreadAction, fills it in and submits; once saved, the
 * model reads the operation's status after each pause until it is done or failed, or the form is
 * closed. Time is a ManualSleep, so a pause ends only when a test advances it, while replies still
 * arrive on their own and have to be waited for. The server's request log shows what was sent, and
 * the fixture's list of ready ids shows which Threads were opened. The last test leaves the server
 * aside and looks up Threads in a local database.
 */
#include "api/catalog/EmailEndpoints.h"
#include "devserver/DevServer.h"
#include "email/EmailDetailViewModel.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "support/ManualSleep.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

const std::string emailsPath = "/api/private/mobile/emails/";
using State = EmailThreadActionState::State;

class EmailSaveToThreadTest : public ::testing::Test {
protected:
    // Returns a model whose email has been read. The service, the sleeper and the ready callback
    // are set before reload() so that nothing runs without them. The callback holds the fixture,
    // so the model must not outlive it.
    std::unique_ptr<EmailDetailViewModel> loaded(const char* messageId = "em-demo-format")
    {
        auto model = std::make_unique<EmailDetailViewModel>(EmailRef{QStringLiteral("google"), QString::fromUtf8(messageId)},
                                                            std::nullopt, std::nullopt);
        model->setService(service);
        model->setSleep(sleep.sleeper());
        model->setOnThreadReady([this](const QString& id) { ready.push_back(id); });
        runTask(model->reload());
        return model;
    }

    // The operation ids of the save requests the server received, in order.
    std::vector<std::string> sentOperationIds(const char* route)
    {
        std::vector<std::string> ids;
        for (const auto& request : backend.server().requests()) {
            // Requests answered with a scripted failure are in the log too, which lets a test
            // compare the id of a failed attempt with the id of its repeat.
            if (request.method == "POST" && request.path.ends_with(route))
                ids.push_back(nlohmann::json::parse(request.body)["operationId"]);
        }
        return ids;
    }

    std::size_t statusRequests()
    {
        std::size_t count = 0;
        // The comparison is added as 0 or 1, so this counts the matching requests.
        for (const auto& request : backend.server().requests())
            count += request.path.find("/interest/operations/") != std::string::npos;
        return count;
    }

    // Advancing by 3000 milliseconds is enough to end one pause between status reads. If nothing
    // is waiting, it has no effect on the request log.
    void pollOnce() { sleep.advance(std::chrono::milliseconds(3000)); }
    // One pause and the status it brings: the reply arrives after the pause has ended.
    void pollUntil(const EmailDetailViewModel& model, EmailOperationProgress progress)
    {
        pollOnce();
        EXPECT_TRUE(waitUntil([&] { return model.actionState().progress == progress; })) << int(progress);
    }

    TestBackend backend;
    std::shared_ptr<const EmailServing> service = std::make_shared<EmailEndpoints>(backend.client());
    ManualSleep sleep;
    std::vector<QString> ready;
};

TEST_F(EmailSaveToThreadTest, AStartedThreadIsFollowedUntilReadyThenOpenedOnce)
{
    auto model = loaded();
    // The title is filled in from the email's subject, so only the missing intent keeps the form
    // from being submitted. Blanks alone count as empty, for the intent and the title alike.
    model->beginThreadAction(EmailThreadActionKind::start);
    EXPECT_EQ(model->title(), "Launch notes for January");
    EXPECT_FALSE(model->canSubmit());
    model->setIntent(QStringLiteral("  \n "));
    EXPECT_FALSE(model->canSubmit());
    model->setIntent(QStringLiteral(" Track the launch "));
    EXPECT_TRUE(model->canSubmit());
    model->setTitle(QStringLiteral("   "));
    EXPECT_FALSE(model->canSubmit());
    model->setTitle(QStringLiteral("Launch"));

    // submit() returns as soon as the save is accepted. The following of the operation goes on
    // after it, held at its first pause until the clock is advanced.
    runTask(model->submit());
    ASSERT_EQ(model->actionState().state, State::saved);
    EXPECT_EQ(model->actionState().progress, EmailOperationProgress::pending);
    const QString threadId = model->actionState().result->threadId;
    // Saved: another submit sends nothing.
    runTask(model->submit());
    EXPECT_EQ(sentOperationIds("/start-thread").size(), 1u);

    // The server reports queued, pending and done on successive reads. The ready callback must
    // stay silent for the first two and run once at the third.
    pollUntil(*model, EmailOperationProgress::queued);
    pollUntil(*model, EmailOperationProgress::pending);
    EXPECT_TRUE(ready.empty());
    pollUntil(*model, EmailOperationProgress::done);
    EXPECT_EQ(ready, std::vector<QString>{threadId});
    // Another pause after done must not cause a fourth read: the count stays at the three made
    // above.
    pollOnce();
    EXPECT_EQ(statusRequests(), 3u);

    // Added to that Thread: done opens nothing.
    model->beginThreadAction(EmailThreadActionKind::add);
    model->setSelectedThread(EmailThreadChoice{threadId, QStringLiteral("Launch")});
    model->setIntent(QStringLiteral("Also this"));
    runTask(model->submit());
    ASSERT_EQ(model->actionState().state, State::saved);
    for (const auto progress : {EmailOperationProgress::queued, EmailOperationProgress::pending, EmailOperationProgress::done})
        pollUntil(*model, progress);
    // Still the one id from the started Thread.
    EXPECT_EQ(ready.size(), 1u);
}

TEST_F(EmailSaveToThreadTest, ASendAgainKeepsItsOperationIdAndAnyChangeMakesANewOne)
{
    auto model = loaded();
    model->beginThreadAction(EmailThreadActionKind::start);
    model->setIntent(QStringLiteral("Why"));
    // The scripted reply is used up by one matching request, so it has to be set again before the
    // second submit.
    backend.server().failNext("POST", emailsPath + "google/em-demo-format/start-thread", scriptedReply(503, "{}"));
    runTask(model->submit());
    ASSERT_EQ(model->actionState().state, State::failed);
    EXPECT_EQ(model->actionState().failure, EmailFailure::network(true));
    backend.server().failNext("POST", emailsPath + "google/em-demo-format/start-thread", scriptedReply(503, "{}"));
    runTask(model->submit());
    model->setIntent(QStringLiteral("Why not"));
    runTask(model->submit());
    // The first two submits carry the same intent and share an id, so the server can recognise the
    // repeat. The third was sent after the intent changed from "Why" to "Why not" and has its own.
    const auto ids = sentOperationIds("/start-thread");
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
    // 36 characters is a UUID with its four hyphens and no braces; its letters are upper case.
    EXPECT_EQ(QString::fromStdString(ids[2]).size(), 36);
    EXPECT_EQ(QString::fromStdString(ids[2]), QString::fromStdString(ids[2]).toUpper());

    // The server refuses an id used for another request.
    EmailStartThreadRequest reused{QString::fromStdString(ids[2]), QStringLiteral("rev-1"), {}, QStringLiteral("other"),
                                   QStringLiteral("Launch notes for January")};
    try {
        runTask(service->startThreadFromEmail(QStringLiteral("google"), QStringLiteral("em-demo-format"), reused));
        FAIL() << "accepted";
    } catch (...) {
        EXPECT_EQ(EmailFailure::from(std::current_exception()), EmailFailure::of(EmailFailure::Kind::operationConflict));
    }

    // Opening the form again forgets the id.
    model->beginThreadAction(EmailThreadActionKind::start);
    // The intent is the same as in the last submit. Only reopening the form can account for the
    // new id.
    model->setIntent(QStringLiteral("Why not"));
    runTask(model->submit());
    EXPECT_NE(sentOperationIds("/start-thread").back(), ids[2]);
}

TEST_F(EmailSaveToThreadTest, FailedAnalysesChangedBodiesAndClosingEndTheFollowing)
{
    auto model = loaded();
    model->beginThreadAction(EmailThreadActionKind::start);
    model->setIntent(QStringLiteral("Why"));
    runTask(model->submit());
    // The path needs the operation id, which is known only after the save, so the reply is
    // scripted between the submit and the first pause. It must be in place before the clock moves.
    backend.server().failNext("GET", emailsPath + "interest/operations/" + model->actionState().result->operationId.toStdString(),
        scriptedReply(200, R"({"operationId":")" + model->actionState().result->operationId.toStdString()
            + R"(","action":"start_thread","progress":"failed","failure":{"kind":"analysis","reason":"No text"},"userEvidenceRevision":1})"));
    pollUntil(*model, EmailOperationProgress::failed);
    EXPECT_EQ(model->analysisFailure(), (EmailOperationFailure{QStringLiteral("analysis"), QStringLiteral("No text")}));
    // Failed ends the following just as done does, so the count remains at one read.
    pollOnce();
    EXPECT_EQ(statusRequests(), 1u);

    // Closed while following: nothing more is asked and nothing opens.
    backend.server().clearRequests();
    model->beginThreadAction(EmailThreadActionKind::start);
    model->setIntent(QStringLiteral("Again"));
    runTask(model->submit());
    model->closeThreadAction();
    // Three pauses are what a started Thread needs to reach done in the first test. If closing did
    // not stop the following, the reads would show in the log and the ready callback would have
    // run.
    for (int i = 0; i < 3; ++i)
        pollOnce();
    EXPECT_EQ(statusRequests(), 0u);
    EXPECT_TRUE(ready.empty());

    // A body that changed is read again, the form open with its failure.
    model->beginThreadAction(EmailThreadActionKind::start);
    model->setIntent(QStringLiteral("Later"));
    backend.server().failNext("POST", emailsPath + "google/em-demo-format/start-thread",
                              scriptedReply(409, R"({"code":"body_changed","message":"changed"})"));
    // Clears the log but not the scripted reply. The two requests counted below are the refused
    // save and the new read of the email.
    backend.server().clearRequests();
    runTask(model->submit());
    EXPECT_EQ(model->actionState().failure, EmailFailure::of(EmailFailure::Kind::bodyChanged));
    EXPECT_EQ(model->threadAction(), EmailThreadActionKind::start);
    EXPECT_EQ(backend.server().requests().size(), 2u);
}

TEST_F(EmailSaveToThreadTest, ThreadChoicesComeFromTheLocalThreadsNewestFirst)
{
    // Without a database there are simply no choices.
    EXPECT_TRUE(EmailDetailViewModel::threadChoices(nullptr, QStringLiteral("x")).empty());
    auto database = std::make_shared<AppDatabase>(QStringLiteral("email-thread-choices"));
    database->dbQueue()->write([](SQLite::Database& db) {
        // The rows are not in date order, so the result cannot follow insertion order by chance.
        // t4 has the newest date but is deleted, and t2 has no subject, which tests the substitute
        // title.
        const struct {
            const char* id;
            const char* subject;
            const char* summary;
            const char* updatedAt;
            bool deleted;
        } rows[] = {
            {"t1", "Budget review", "Numbers for Q1", "2025-01-01 10:00:00.000", false},
            {"t2", "", "100% sure_thing", "2025-01-03 10:00:00.000", false},
            {"t3", "Launch budget", "", "2025-01-02 10:00:00.000", false},
            {"t4", "Budget gone", "", "2025-01-04 10:00:00.000", true},
        };
        for (const auto& row : rows) {
            SQLite::Statement insert(db, "INSERT INTO thread (id, subject, summary, createdAt, updatedAt, deletedAt) "
                                         "VALUES (?, ?, ?, ?, ?, ?)");
            insert.bind(1, row.id);
            insert.bind(2, row.subject);
            insert.bind(3, row.summary);
            insert.bind(4, row.updatedAt);
            insert.bind(5, row.updatedAt);
            if (row.deleted)
                insert.bind(6, row.updatedAt);
            else
                insert.bind(6);
            insert.exec();
        }
    });
    using Choices = std::vector<EmailThreadChoice>;
    // A blank query lists the Threads that are not deleted by updatedAt, newest first: t2 from 3
    // January, t3 from the 2nd, t1 from the 1st.
    EXPECT_EQ(EmailDetailViewModel::threadChoices(database, QStringLiteral("  \n")),
              (Choices{{"t2", "Untitled Thread"}, {"t3", "Launch budget"}, {"t1", "Budget review"}}));
    // Words are matched separately, without regard to case, and both must be found. t1 has
    // "Budget" in its subject and "Q1" in its summary; t3 has only the first word.
    EXPECT_EQ(EmailDetailViewModel::threadChoices(database, QStringLiteral("BUDGET q1")), (Choices{{"t1", "Budget review"}}));
    EXPECT_EQ(EmailDetailViewModel::threadChoices(database, QStringLiteral("0%")), (Choices{{"t2", "Untitled Thread"}}));
    // An underscore stands for itself. As an SQL LIKE wildcard it would match the space in "Launch
    // budget" and wrongly return t3.
    EXPECT_TRUE(EmailDetailViewModel::threadChoices(database, QStringLiteral("h_b")).empty());
    database->dbQueue()->close();
}

} // namespace
