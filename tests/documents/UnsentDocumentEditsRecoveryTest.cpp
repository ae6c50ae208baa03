// What a crash left in the draft journal of documents, sent at the next start with no screen open:
// a document's text merged over the server's, an email draft's changed headers and a notebook's
// cell texts, each once; an entry goes once the backend holds it, and a screen opened while one is
// on its way builds on it and saves only after.

#include "DocumentScreenFixture.h"
#include "api/catalog/DocumentEndpoints.h"
#include "auth/LocalWork.h"
#include "core/Detached.h"
#include "documents/DocumentRowFollower.h"
#include "documents/UnsentDocumentEditsRecovery.h"
#include "api/catalog/NotebookCellEndpoints.h"
#include "email/EmailHeadersJournal.h"
#include "email/views/MacEmailHeadersView.h"
#include "notebooks/NotebookCellDrafts.h"
#include "notebooks/NotebookEditor.h"
#include "storage/AppDatabase.h"
#include "storage/DraftJournal.h"
#include "ManualSleep.h"
#include "support/RestartedJournal.h"
#include "support/RunTask.h"

#include <QLineEdit>

#include <nlohmann/json.hpp>

namespace keldra {
namespace {

using test::runTask;

class UnsentDocumentEditsRecoveryTest : public DocumentScreenFixture {
protected:
    // An account database of its own, whose journal holds what the previous run left on disk.
    static std::shared_ptr<AppDatabase> restartWith(const std::map<QString, DraftJournal::Draft>& left)
    {
        static int restarts = 0;
        auto restarted = std::make_shared<AppDatabase>(QStringLiteral("edits-recovery-%1").arg(++restarts));
        DraftJournal before(restarted->drafts()->folder());
        for (const auto& [key, draft] : left)
            before.write(key, draft);
        return restarted;
    }

    std::vector<nlohmann::json> bodies(const std::string& method, const std::string& path) const
    {
        std::vector<nlohmann::json> sent;
        for (const auto& request : server->requests(method, path))
            sent.push_back(nlohmann::json::parse(request.body));
        return sent;
    }

    static std::string assetPath(const char* id) { return std::string("/api/private/mobile/assets/") + id; }
};

TEST_F(UnsentDocumentEditsRecoveryTest, ADocumentsTextIsMergedOverTheServersAndSentOnce)
{
    struct Case {
        const char* name;
        // The document's text on the server at the start.
        const char* server;
        // What is sent; none when the server holds the text already.
        const char* sent;
    };
    const std::vector<Case> cases{
        {"unchanged", "One\nTwo\nThree", "One\nTwo, edited\nThree"},
        {"changed elsewhere, merged", "One\nTwo\nThree\nFour", "One\nTwo, edited\nThree\nFour"},
        {"changed elsewhere on the same line, kept whole", "One\nTwo, elsewhere\nThree", "One\nTwo, edited\nThree"},
        {"already saved", "One\nTwo, edited\nThree", nullptr},
    };
    const QString key = DraftJournal::documentKey(QStringLiteral("asset-demo-brief"));
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const std::size_t before = server->requests("PUT", assetPath("asset-demo-brief")).size();
        ASSERT_TRUE(server->writeDocumentContent("asset-demo-brief", each.server));
        const auto restarted =
            restartWith({{key, {QStringLiteral("One\nTwo, edited\nThree"), QStringLiteral("One\nTwo\nThree")}}});

        runTask(UnsentDocumentEditsRecovery::recover(restarted, client));
        const std::vector<nlohmann::json> puts = bodies("PUT", assetPath("asset-demo-brief"));
        if (each.sent) {
            ASSERT_EQ(puts.size(), before + 1);
            EXPECT_EQ(puts.back(), nlohmann::json({{"content", each.sent}}));
        } else {
            EXPECT_EQ(puts.size(), before);
        }
        ASSERT_TRUE(waitUntil([&] { return restarted->drafts()->isIdle(); }));
        EXPECT_EQ(test::RestartedJournal(restarted->drafts()->folder()).read(key), std::nullopt) << "nothing left for the next start";
        restarted->dbQueue()->close();
    }
}

TEST_F(UnsentDocumentEditsRecoveryTest, AnEmailDraftsChangedHeadersAndACellsTextAreSentOnce)
{
    log().upsert(user, "NotebookCell",
                 {{"id", "cell-1"}, {"assetId", "asset-nb"}, {"orderKey", "a0"}, {"kind", "python"}, {"executable", "true"},
                  {"source", "x = 1"}, {"revision", "2"}, {"updatedBy", "u"}, {"createdAt", "c"}, {"updatedAt", "c"}});
    const QString headersKey = DraftJournal::emailHeadersKey(QStringLiteral("asset-demo-email"));
    const QString cellsKey = DraftJournal::notebookCellsKey(QStringLiteral("asset-nb"));
    const auto fields = [](const char* subject, const char* to) {
        return emailHeadersJournalText({QString::fromUtf8(subject), QString::fromUtf8(to), QString(), QString()});
    };
    // Only the subject was changed before the crash.
    const auto restarted = restartWith({
        {headersKey, {fields("Budget review \u2013 and hiring", "dana@example.com"), fields("Budget review", "dana@example.com")}},
        {cellsKey, {notebookCellDraftsText({{QStringLiteral("cell-1"), {QStringLiteral("x = 2"), 2}}}), QString()}},
    });

    runTask(UnsentDocumentEditsRecovery::recover(restarted, client));
    EXPECT_EQ(bodies("PUT", assetPath("asset-demo-email")),
              (std::vector<nlohmann::json>{{{"emailHeaders", {{"subject", "Budget review \u2013 and hiring"}}}}}));
    const std::vector<nlohmann::json> ops = bodies("POST", "/api/private/mobile/notebooks/asset-nb/cells");
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0]["ops"], nlohmann::json::parse(R"([{"op":"update","id":"cell-1","revision":2,"source":"x = 2"}])"));
    ASSERT_TRUE(waitUntil([&] { return restarted->drafts()->isIdle(); }));
    EXPECT_TRUE(test::RestartedJournal(restarted->drafts()->folder()).keys(QString()).isEmpty());

    // Nothing is left to send at the start after.
    runTask(UnsentDocumentEditsRecovery::recover(restarted, client));
    EXPECT_EQ(server->requests("PUT", assetPath("asset-demo-email")).size(), 1u);
    EXPECT_EQ(server->requests("POST", "/api/private/mobile/notebooks/asset-nb/cells").size(), 1u);
    restarted->dbQueue()->close();
}

TEST_F(UnsentDocumentEditsRecoveryTest, WhatCannotBeSentNowIsKeptForTheScreenOrTheNextStart)
{
    const QString key = DraftJournal::documentKey(QStringLiteral("asset-demo-brief"));
    const DraftJournal::Draft typed{QStringLiteral("One, edited"), QStringLiteral("One")};
    ASSERT_TRUE(server->writeDocumentContent("asset-demo-brief", "One"));
    const auto restarted = restartWith({{key, typed}});
    server->failNext("PUT", assetPath("asset-demo-brief"), {.status = 503, .body = R"({"error":"busy"})"});

    runTask(UnsentDocumentEditsRecovery::recover(restarted, client));
    EXPECT_EQ(restarted->drafts()->read(key), typed);
    EXPECT_FALSE(restarted->drafts()->isClaimed(key)) << "the screen may take it up now";
    restarted->dbQueue()->close();
}

struct ScreenDuringStart {
    const char* name;
    // The start's read of the document: answered late, or refused (busy, gone) late.
    std::optional<int> refused;
    bool typesMore;
    // The document is closed while the start is still on its way.
    bool leaves = false;
};

class ScreenDuringStartTest : public UnsentDocumentEditsRecoveryTest,
                              public ::testing::WithParamInterface<ScreenDuringStart> {};

// The start's read of the document is slow; the document is opened while it is on its way and,
// in some cases, typed on: the screen shows the kept text at once, what it types builds on it and
// is journaled, and only its save waits for the start. Nothing older goes after anything newer.
TEST_P(ScreenDuringStartTest, AScreenOpenedWhileTheStartSendsBuildsOnTheKeptText)
{
    const ScreenDuringStart& each = GetParam();
    const QString key = DraftJournal::documentKey(QStringLiteral("asset-demo-brief"));
    const DocumentEndpoints documents(*client);
    const QString base = runTask(documents.asset(QStringLiteral("asset-demo-brief"))).content.value_or(QString());
    const QString typed = base + QStringLiteral("\nTyped before the crash");
    const QString more = typed + QStringLiteral(", and after");
    database->drafts()->write(key, {typed, base});
    server->failNext("GET", assetPath("asset-demo-brief"),
                     {.delay = std::chrono::seconds(5), .status = each.refused, .body = R"({"error":"busy"})"});
    bool done = false;
    detach([this, &done]() -> QCoro::Task<void> {
        co_await UnsentDocumentEditsRecovery::recover(database, client);
        done = true;
    }, QStringLiteral("test"));
    ASSERT_TRUE(database->drafts()->isClaimed(key));

    open("asset-demo-brief");
    ASSERT_TRUE(waitUntil([&] { return tab().asset().has_value() && !tab().isLoading(); }, syncWait));
    ASSERT_FALSE(done) << "the screen showed the document while the start was sending";
    EXPECT_EQ(tab().text().local, typed) << "the kept text shows at once";
    const QString last = each.typesMore ? more : typed;
    if (each.typesMore) {
        screen->follower()->textDidChange(more);
        ASSERT_TRUE(waitUntil([&] { return database->drafts()->isIdle(); }));
        EXPECT_EQ(test::RestartedJournal(database->drafts()->folder()).read(key)->text, more) << "a kill now keeps it";
    }
    if (each.leaves) {
        screen.reset();
        ASSERT_TRUE(waitUntil([&] { return done; }, syncWait));
        EXPECT_EQ(bodies("PUT", assetPath("asset-demo-brief")), (std::vector<nlohmann::json>{{{"content", last.toStdString()}}}))
            << "the start sends what the screen left, once";
        ASSERT_TRUE(waitUntil([&] { return !database->drafts()->read(key); }));
        return;
    }

    ASSERT_TRUE(waitUntil([&] {
        return done && tab().text().base == last && !tab().autosave().pendingSave() && !tab().autosave().isDebouncing();
    }, syncWait));
    EXPECT_EQ(tab().text().local, last);
    EXPECT_EQ(bodies("PUT", assetPath("asset-demo-brief")), (std::vector<nlohmann::json>{{{"content", last.toStdString()}}}))
        << "sent once, the newest";
    ASSERT_TRUE(waitUntil([&] { return !database->drafts()->read(key); }));
}

INSTANTIATE_TEST_SUITE_P(Cases, ScreenDuringStartTest,
                         ::testing::Values(ScreenDuringStart{"ReadRefusedTypedOn", 503, true},
                                           // Gone for the start: only the entry it read may go.
                                           ScreenDuringStart{"ReadGoneTypedOn", 404, true},
                                           ScreenDuringStart{"ReadAnsweredTypedOn", std::nullopt, true},
                                           ScreenDuringStart{"ReadAnsweredTypedOnAndLeft", std::nullopt, true, true},
                                           ScreenDuringStart{"ReadAnsweredNothingMoreTyped", std::nullopt, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The kept words reach the backend another way while the start's read is on its way (another
// device saved the same text, or the sync echoed the start's save before its answer): the screen
// takes them as the server's text and the entry goes, with nothing left for a later start.
TEST_F(UnsentDocumentEditsRecoveryTest, KeptWordsTheServerHoldsMeanwhileLeaveNoEntry)
{
    const QString key = DraftJournal::documentKey(QStringLiteral("asset-demo-brief"));
    const DocumentEndpoints documents(*client);
    const QString base = runTask(documents.asset(QStringLiteral("asset-demo-brief"))).content.value_or(QString());
    const QString typed = base + QStringLiteral("\nTyped before the crash");
    database->drafts()->write(key, {typed, base});
    server->failNext("GET", assetPath("asset-demo-brief"), {.delay = std::chrono::seconds(20)});
    bool done = false;
    detach([this, &done]() -> QCoro::Task<void> {
        co_await UnsentDocumentEditsRecovery::recover(database, client);
        done = true;
    }, QStringLiteral("test"));
    open("asset-demo-brief");
    ASSERT_TRUE(waitUntil([&] { return tab().asset().has_value() && !tab().isLoading(); }, syncWait));

    serverWrites("asset-demo-brief", typed);
    ASSERT_TRUE(waitUntil([&] { return tab().text().base == typed; }, syncWait));
    ASSERT_FALSE(done) << "the server's text arrived while the start was still reading";
    ASSERT_TRUE(waitUntil([&] { return done; }, syncWait));
    EXPECT_TRUE(server->requests("PUT", assetPath("asset-demo-brief")).empty());
    EXPECT_EQ(tab().text().local, typed);
    ASSERT_TRUE(waitUntil([&] { return database->drafts()->isIdle(); }));
    EXPECT_EQ(test::RestartedJournal(database->drafts()->folder()).read(key), std::nullopt);
}

struct PartDuringStart {
    const char* name;
    bool typesMore;
    // The item's screen is closed while the start's send is on its way.
    bool leaves;
};

// A notebook's cells and an email draft's header fields the start is sending, taken up by a screen
// opened meanwhile: what the screen holds reaches the backend once, after the start's send and
// over what it made, whether the screen stays or goes; nothing the start sent goes again, and no
// conflict is shown for the start's own save.
class PartDuringStartTest : public UnsentDocumentEditsRecoveryTest,
                            public ::testing::WithParamInterface<PartDuringStart> {
protected:
    // Waits for the start, then for one answered request after it: a save made on its release has
    // reached the backend by then.
    void finishStart(const bool& done)
    {
        ASSERT_TRUE(waitUntil([&] { return done; }, syncWait));
        runTask(DocumentEndpoints(*client).asset(QStringLiteral("asset-demo-brief")));
    }

    static QCoro::Task<bool> saveHeaders(std::shared_ptr<APIClient> client, EmailHeaderEdits edits)
    {
        const DocumentEndpoints documents(*client);
        co_return (co_await documents.setAssetEmailHeaders(QStringLiteral("asset-demo-email"), std::move(edits))).success;
    }

    void startSending(bool& done)
    {
        detach([this, &done]() -> QCoro::Task<void> {
            co_await UnsentDocumentEditsRecovery::recover(database, client);
            done = true;
        }, QStringLiteral("test"));
    }
};

TEST_P(PartDuringStartTest, ACellIsSavedOnceOverTheStartsRevision)
{
    const PartDuringStart& each = GetParam();
    log().upsert(user, "NotebookCell",
                 {{"id", "cell-1"}, {"assetId", "asset-nb"}, {"orderKey", "a0"}, {"kind", "python"}, {"executable", "true"},
                  {"source", "x = 1"}, {"revision", "2"}, {"updatedBy", "u"}, {"createdAt", "c"}, {"updatedAt", "c"}});
    const QString key = DraftJournal::notebookCellsKey(QStringLiteral("asset-nb"));
    const std::string path = "/api/private/mobile/notebooks/asset-nb/cells";
    database->drafts()->write(key, {notebookCellDraftsText({{QStringLiteral("cell-1"), {QStringLiteral("x = 2"), 2}}}), QString()});
    server->failNext("POST", path, {.delay = std::chrono::seconds(2)});
    bool done = false;
    startSending(done);
    ASSERT_TRUE(waitUntil([&] { return server->requests("POST", path).size() == 1; })) << "the start's save is on its way";

    const NotebookCellEndpoints cells(*client);
    auto editor = std::make_unique<NotebookEditor>(
        "asset-nb", [&cells](QString assetId, std::vector<CellOpRequest> ops) { return cells.applyCellOps(assetId, ops); },
        [](const QString&) {}, [](bool) {});
    editor->setJournal(database->drafts());
    NotebookCellRow row{.id = QStringLiteral("cell-1"), .kind = QStringLiteral("python"), .source = QStringLiteral("x = 1"), .revision = 2};
    editor->reconcile({row});
    ASSERT_EQ(editor->text(row), QStringLiteral("x = 2")) << "taken up at once";
    if (each.typesMore)
        editor->setDraft(QStringLiteral("cell-1"), QStringLiteral("x = 3"), row.revision);
    runTask(editor->leave({row}));
    if (each.leaves)
        editor.reset();
    finishStart(done);

    std::vector<nlohmann::json> expected{nlohmann::json::parse(R"([{"op":"update","id":"cell-1","revision":2,"source":"x = 2"}])")};
    if (each.typesMore)
        expected.push_back(nlohmann::json::parse(R"([{"op":"update","id":"cell-1","revision":3,"source":"x = 3"}])"));
    ASSERT_TRUE(waitUntil([&] { return bodies("POST", path).size() >= expected.size(); }, syncWait));
    std::vector<nlohmann::json> sent;
    for (const nlohmann::json& body : bodies("POST", path))
        sent.push_back(body["ops"]);
    EXPECT_EQ(sent, expected);
    if (editor) {
        EXPECT_EQ(editor->notice(), std::nullopt) << "the start's own save is no conflict";
        ASSERT_TRUE(waitUntil([&] { return editor->awaitedRevision(QStringLiteral("cell-1")) == qint64(expected.size()) + 2; }));
        row.source = editor->text(row);
        row.revision = qint64(expected.size()) + 2;
        editor->setEditingId(std::nullopt);
        editor->reconcile({row});
    }
    ASSERT_TRUE(waitUntil([&] { return !database->drafts()->read(key); })) << "nothing left for the next start";
    // A left editor's save may still be reading its answer: one more answered request lets it end
    // before the client goes.
    runTask(DocumentEndpoints(*client).asset(QStringLiteral("asset-demo-brief")));
}

TEST_P(PartDuringStartTest, HeaderFieldsGoOnceAndOnlyWhatStillDiffers)
{
    const PartDuringStart& each = GetParam();
    const QString key = DraftJournal::emailHeadersKey(QStringLiteral("asset-demo-email"));
    const DocumentEndpoints documents(*client);
    const std::optional<AssetEmailHeaders> held =
        runTask(documents.asset(QStringLiteral("asset-demo-email"))).data.value().emailHeaders;
    ASSERT_TRUE(held && held->subject && held->to);
    const auto fields = [](const QString& subject, const QString& to) {
        return emailHeadersJournalText({subject, to, QString(), QString()});
    };
    const QString subject = *held->subject + QStringLiteral(", v2");
    database->drafts()->write(key, {fields(subject, QStringLiteral("lee@example.com")), fields(*held->subject, *held->to)});
    server->failNext("PUT", assetPath("asset-demo-email"), {.delay = std::chrono::seconds(2)});
    bool done = false;
    startSending(done);
    ASSERT_TRUE(waitUntil([&] { return server->requests("PUT", assetPath("asset-demo-email")).size() == 1; }))
        << "the start's save is on its way";

    test::ManualSleep sleep;
    auto view = std::make_unique<MacEmailHeadersView>(held, true, [this](EmailHeaderEdits edits) {
        return saveHeaders(client, std::move(edits));
    });
    const MacWriterAutosaveController::Sleep pause = sleep.sleep();
    view->setSleep([pause](std::chrono::milliseconds duration) { return pause(duration, {}); });
    view->setJournal(database->drafts(), key);
    ASSERT_EQ(view->text(MacEmailHeadersView::Field::subject), subject) << "taken up at once";
    const QString last = each.typesMore ? subject + QStringLiteral(", v3") : subject;
    if (each.typesMore)
        view->findChild<QLineEdit*>(QStringLiteral("email-header-subject"))->setText(last);
    sleep.advance(MacEmailHeadersView::pause);
    if (each.leaves)
        view.reset();
    finishStart(done);
    if (view)
        ASSERT_TRUE(waitUntil([&] { return view->status() == MacEmailHeadersView::Status::idle; }));

    std::vector<nlohmann::json> expected{{{"emailHeaders", {{"subject", subject.toStdString()}, {"to", "lee@example.com"}}}}};
    if (each.typesMore)
        expected.push_back({{"emailHeaders", {{"subject", last.toStdString()}}}});
    EXPECT_EQ(bodies("PUT", assetPath("asset-demo-email")), expected);
    if (view)
        view.reset();
    ASSERT_TRUE(waitUntil([&] { return !database->drafts()->read(key); })) << "nothing left for the next start";
}

// The email draft's screen opened while the start sends its kept subject, typed on, and its tab
// then shows another document: the newer subject goes to its own draft, once, and nothing to the
// document shown now.
TEST_F(PartDuringStartTest, HeadersTypedOnAScreenTheTabLeftGoToTheirOwnDraft)
{
    const QString key = DraftJournal::emailHeadersKey(QStringLiteral("asset-demo-email"));
    const QString base = QStringLiteral("Budget review");
    const auto subjectOnly = [](const QString& subject) {
        return emailHeadersJournalText({subject, QStringLiteral("dana@example.com"), QString(), QString()});
    };
    database->drafts()->write(key, {subjectOnly(base + QStringLiteral(", v2")), subjectOnly(base)});
    server->failNext("PUT", assetPath("asset-demo-email"), {.delay = std::chrono::seconds(3)});
    bool done = false;
    startSending(done);
    ASSERT_TRUE(waitUntil([&] { return server->requests("PUT", assetPath("asset-demo-email")).size() == 1; }));

    MacDocumentDetailView& view = open("asset-demo-email");
    ASSERT_TRUE(waitUntil([&] { return view.emailHeaders() != nullptr && tab().isEditing(); }, syncWait))
        << "kept headers open the draft for editing";
    auto* subject = view.findChild<QLineEdit*>(QStringLiteral("email-header-subject"));
    ASSERT_TRUE(subject);
    ASSERT_EQ(subject->text(), base + QStringLiteral(", v2")) << "taken up at once";
    subject->setText(base + QStringLiteral(", v3"));
    emit subject->returnPressed();
    open("asset-demo-brief", QStringLiteral("T1"), session);
    ASSERT_TRUE(waitUntil([&] { return tab().asset() && tab().asset()->id == QStringLiteral("asset-demo-brief"); }, syncWait));
    finishStart(done);

    EXPECT_EQ(bodies("PUT", assetPath("asset-demo-brief")), std::vector<nlohmann::json>{})
        << "another document's headers are never written";
    EXPECT_EQ(bodies("PUT", assetPath("asset-demo-email")),
              (std::vector<nlohmann::json>{{{"emailHeaders", {{"subject", "Budget review, v2"}}}},
                                           {{"emailHeaders", {{"subject", "Budget review, v3"}}}}}));
    ASSERT_TRUE(waitUntil([&] { return !database->drafts()->read(key); }));
}

INSTANTIATE_TEST_SUITE_P(Cases, PartDuringStartTest,
                         ::testing::Values(PartDuringStart{"TakenUpAsKept", false, false},
                                           PartDuringStart{"TypedOn", true, false},
                                           PartDuringStart{"TakenUpAsKeptAndLeft", false, true},
                                           PartDuringStart{"TypedOnAndLeft", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Kept edits of the same account go once however often its database is opened in the run; an
// edit of a document gone from the backend is dropped, not tried again at every start; and an
// account switch waits while they are sent.
TEST_F(UnsentDocumentEditsRecoveryTest, EditsGoOnceWhileTheAccountStaysAndAGoneDocumentsAreDropped)
{
    const QString key = DraftJournal::documentKey(QStringLiteral("asset-demo-brief"));
    const QString gone = DraftJournal::documentKey(QStringLiteral("asset-gone"));
    ASSERT_TRUE(server->writeDocumentContent("asset-demo-brief", "One"));
    const QString account = QStringLiteral("edits-recovery-twice");
    auto restarted = std::make_shared<AppDatabase>(account);
    {
        DraftJournal before(restarted->drafts()->folder());
        before.write(key, {QStringLiteral("One, edited"), QStringLiteral("One")});
        before.write(gone, {QStringLiteral("x"), QString()});
    }
    auto again = std::make_shared<AppDatabase>(account);
    server->failNext("GET", assetPath("asset-demo-brief"), {.delay = std::chrono::seconds(2)});
    server->failNext("GET", assetPath("asset-gone"), {.status = 404, .body = R"({"error":"not found"})"});
    int done = 0;
    for (const auto& opened : {restarted, again}) {
        detach([opened, this, &done]() -> QCoro::Task<void> {
            co_await UnsentDocumentEditsRecovery::recover(opened, client);
            ++done;
        }, QStringLiteral("test"));
    }
    EXPECT_TRUE(LocalWork::shared().blockingReason().has_value()) << "an account switch waits";
    ASSERT_TRUE(waitUntil([&] { return done == 2; }, syncWait));
    EXPECT_FALSE(LocalWork::shared().blockingReason().has_value());
    EXPECT_EQ(bodies("PUT", assetPath("asset-demo-brief")), (std::vector<nlohmann::json>{{{"content", "One, edited"}}}));
    ASSERT_TRUE(waitUntil([&] { return restarted->drafts()->isIdle() && again->drafts()->isIdle(); }));
    EXPECT_TRUE(test::RestartedJournal(restarted->drafts()->folder()).keys(QString()).isEmpty()) << "the gone document's too";
    again->dbQueue()->close();
    restarted->dbQueue()->close();
}

} // namespace
} // namespace keldra
