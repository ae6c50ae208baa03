// What a crash left in the draft journal of documents, sent at the next start with no screen open:
// a document's text merged over the server's, an email draft's changed headers and a notebook's
// cell texts, each once; an entry goes once the backend holds it, and a screen opened while one is
// on its way does not send it again.

#include "DocumentScreenFixture.h"
#include "api/catalog/DocumentEndpoints.h"
#include "core/Detached.h"
#include "documents/UnsentDocumentEditsRecovery.h"
#include "email/EmailHeadersJournal.h"
#include "notebooks/NotebookCellDrafts.h"
#include "storage/AppDatabase.h"
#include "storage/DraftJournal.h"
#include "support/RunTask.h"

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
        EXPECT_EQ(DraftJournal(restarted->drafts()->folder()).read(key), std::nullopt) << "nothing left for the next start";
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
    EXPECT_TRUE(DraftJournal(restarted->drafts()->folder()).keys(QString()).isEmpty());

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

// The start's request is slow; the document is opened while it is on its way.
TEST_F(UnsentDocumentEditsRecoveryTest, AScreenOpenedWhileTheStartSendsDoesNotSendItAgain)
{
    const QString key = DraftJournal::documentKey(QStringLiteral("asset-demo-brief"));
    const DocumentEndpoints documents(*client);
    const QString base = runTask(documents.asset(QStringLiteral("asset-demo-brief"))).content.value_or(QString());
    const QString typed = base + QStringLiteral("\nTyped before the crash");
    database->drafts()->write(key, {typed, base});
    server->failNext("GET", assetPath("asset-demo-brief"), {.delay = std::chrono::seconds(5)});
    bool done = false;
    detach([this, &done]() -> QCoro::Task<void> {
        co_await UnsentDocumentEditsRecovery::recover(database, client);
        done = true;
    }, QStringLiteral("test"));
    ASSERT_TRUE(database->drafts()->isClaimed(key));

    open("asset-demo-brief");
    ASSERT_TRUE(waitUntil([&] { return tab().asset().has_value() && !tab().isLoading(); }, syncWait))
        << tab().asset().has_value() << tab().isLoading() << done;
    ASSERT_FALSE(done) << "the screen showed the document while the start was sending";
    EXPECT_EQ(tab().text().local, base) << "left to the start";

    ASSERT_TRUE(waitUntil([&] { return done && tab().text().base == typed; }, syncWait));
    EXPECT_EQ(tab().text().local, typed) << "the saved text comes back as the server's";
    EXPECT_FALSE(tab().autosave().pendingSave());
    EXPECT_FALSE(tab().autosave().isDebouncing());
    EXPECT_EQ(tab().autosave().queuedSaveCount(), 0);
    EXPECT_EQ(bodies("PUT", assetPath("asset-demo-brief")), (std::vector<nlohmann::json>{{{"content", typed.toStdString()}}}));
    EXPECT_EQ(database->drafts()->read(key), std::nullopt);
}

} // namespace
} // namespace keldra
