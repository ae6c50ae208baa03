#include "api/catalog/EmailEndpoints.h"
#include "devserver/DevServer.h"
#include "email/EmailDetailViewModel.h"
#include "email/EmailDocument.h"
#include "support/SplitRemoteLog.h"
#include "support/RunDetached.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace keldra;
using namespace keldra::test;

namespace {

const std::string emailsPath = "/api/private/mobile/emails/";

// The highlight outcomes the model reports.
class HighlightLog final : public test::SplitRemoteLog {
public:
    void logged(Level, const QString& message, const QString& category, const std::optional<QString>&) override
    {
        if (category == QLatin1String("Email"))
            messages.append(message);
    }
    void evented(const QString&, const QString&) override {}
    QStringList messages;
};

class EmailDetailViewModelTest : public ::testing::Test {
protected:
    EmailDetailViewModelTest() { RemoteLog::install(log); }
    ~EmailDetailViewModelTest() override { RemoteLog::install(nullptr); }

    std::unique_ptr<EmailDetailViewModel> model(const char* messageId, std::optional<QString> query = std::nullopt)
    {
        auto made = std::make_unique<EmailDetailViewModel>(EmailRef{QStringLiteral("google"), QString::fromUtf8(messageId)},
                                                           std::nullopt, std::move(query));
        made->setService(service);
        return made;
    }

    void started(EmailDetailViewModel& m)
    {
        runTask(m.start());
        ASSERT_TRUE(waitUntil([&] { return !log->messages.isEmpty(); }));
    }

    std::vector<QString> shownIds(const EmailDetailViewModel& m) const
    {
        std::vector<QString> ids;
        for (const auto& message : m.conversation())
            ids.push_back(message.ref.messageId);
        return ids;
    }

    TestBackend backend;
    std::shared_ptr<const EmailServing> service = std::make_shared<EmailEndpoints>(backend.client());
    std::shared_ptr<HighlightLog> log = std::make_shared<HighlightLog>();
};

TEST_F(EmailDetailViewModelTest, OpensAnEmailWithItsFlagAndMarksThePassagesOfItsSearch)
{
    auto m = model("em-demo-format", QStringLiteral("  pricing NOTES \n"));
    started(*m);
    ASSERT_EQ(m->load().state, EmailDetailViewModel::Load::State::loaded);
    EXPECT_EQ(m->load().detail->subject, "Launch notes for January");
    // Its list items keep their bullets, and its picture its whole alternative text.
    const EmailDocument document = EmailDocument::parse(m->load().detail->body, m->load().detail->format);
    QStringList items;
    QStringList alts;
    for (const EmailBlock& block : document.blocks) {
        if (block.kind.kase == EmailBlock::Kind::Case::listItem && !block.inlines.empty())
            items.append(block.inlines.front().display.left(2));
        if (block.kind.kase == EmailBlock::Kind::Case::picture)
            alts.append(block.kind.picture->alt);
    }
    EXPECT_EQ(items, (QStringList{QStringLiteral("\u2022 "), QStringLiteral("\u2022 ")}));
    EXPECT_EQ(alts, QStringList{QStringLiteral("[image: Team photo]")});
    EXPECT_TRUE(m->capabilities()->interest);
    EXPECT_EQ(m->isFlagged(), false);
    EXPECT_EQ(log->messages, QStringList{QStringLiteral("Highlights: marked 2 passages, 2 drawn")});
    const auto drawn = m->drawnHighlights(*m->load().detail);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].quote, "Pricing");
    EXPECT_EQ(drawn[1].quote, "notes");

    // The flag changes on the server: a fresh model reads it back.
    runTask(m->toggleFlag());
    EXPECT_EQ(m->isFlagged(), true);
    EXPECT_FALSE(m->isFlagBusy());
    auto again = model("em-demo-format");
    runTask(again->loadCapabilities());
    EXPECT_EQ(again->isFlagged(), true);

    // A reload that brings the same revision keeps the marks.
    runTask(m->reload());
    EXPECT_EQ(m->highlights().size(), 2u);
}

// The seeded reply quotes enough of what it answers that the reader folds it until asked.
TEST_F(EmailDetailViewModelTest, TheSeededPlainReplyFoldsItsQuotedHistory)
{
    auto m = model("em-demo-plain");
    runTask(m->start());
    ASSERT_TRUE(waitUntil([&] { return m->load().state != EmailDetailViewModel::Load::State::loading; }));
    ASSERT_EQ(m->load().state, EmailDetailViewModel::Load::State::loaded);
    const EmailDocument document = EmailDocument::parse(m->load().detail->body, m->load().detail->format);
    const auto history = std::find_if(document.regions.begin(), document.regions.end(),
                                      [](const EmailRegion& region) { return region.kind == EmailRegion::Kind::history; });
    ASSERT_NE(history, document.regions.end());
    EXPECT_TRUE(history->collapsedByDefault);
    EXPECT_EQ(history->lines, 4);
}

TEST_F(EmailDetailViewModelTest, ReportsWhyNoPassagesWereMarked)
{
    const struct {
        const char* name;
        const char* messageId;
        std::optional<QString> query;
        std::string capabilities;
        std::string highlightReply;
        QString expected;
    } cases[] = {
        {"only spaces", "em-demo-format", QStringLiteral("   "), "", "", QStringLiteral("opened without a search")},
        {"not offered", "em-demo-format", QStringLiteral("notes"), R"({"native":true,"semantic":true,"interest":true})", "",
            QStringLiteral("not offered by the server")},
        {"no body", "em-demo-nobody", QStringLiteral("notes"), "", "", QStringLiteral("no body to mark")},
        {"another revision", "em-demo-format", QStringLiteral("notes"), "", R"({"state":"ok","bodyRevision":"rev-9","highlights":[]})",
            QStringLiteral("answered ok")},
        {"failed", "em-demo-format", QStringLiteral("notes"), "", "503", QStringLiteral("request failed: network(retryable: true)")},
        {"failed with a code", "em-demo-format", QStringLiteral("notes"), "", "409",
            QStringLiteral("request failed: bodyChanged")},
        {"refused", "em-demo-format", QStringLiteral("notes"), "", "400",
            QStringLiteral("request failed: invalidRequest(Bad query.)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log->messages.clear();
        if (!c.capabilities.empty())
            backend.server().failNext("GET", emailsPath + "capabilities", scriptedReply(200, c.capabilities));
        if (c.highlightReply == "503")
            backend.server().failNext("POST", emailsPath + "highlights", scriptedReply(503, "{}"));
        else if (c.highlightReply == "409")
            backend.server().failNext("POST", emailsPath + "highlights", scriptedReply(409, R"({"code":"body_changed"})"));
        else if (c.highlightReply == "400")
            backend.server().failNext("POST", emailsPath + "highlights", scriptedReply(400, R"({"code":"invalid_request","message":"Bad query."})"));
        else if (!c.highlightReply.empty())
            backend.server().failNext("POST", emailsPath + "highlights", scriptedReply(200, c.highlightReply));
        auto m = model(c.messageId, c.query);
        started(*m);
        EXPECT_EQ(log->messages, QStringList{QStringLiteral("Highlights: ") + c.expected});
        EXPECT_TRUE(m->highlights().empty());
    }
}

TEST_F(EmailDetailViewModelTest, AppliesOnlyTheNewestReadAndNothingAfterStop)
{
    auto m = model("em-demo-format");
    devserver::Fault slow = scriptedReply(200, R"({"state":"unavailable","reason":"not_found","ref":{"accountId":"google","messageId":"x"},"liveAccess":{"state":"connected"}})");
    slow.delay = std::chrono::milliseconds(300);
    backend.server().failNext("GET", emailsPath + "google/em-demo-format", slow);
    const std::size_t before = backend.server().requests("GET", emailsPath + "google/em-demo-format").size();
    auto first = m->reload();
    // The slow reply belongs to whichever read arrives first: let that be the first one's.
    ASSERT_TRUE(waitUntil([&] {
        return backend.server().requests("GET", emailsPath + "google/em-demo-format").size() > before;
    }));
    auto second = m->reload();
    runTask(std::move(second));
    runTask(std::move(first));
    EXPECT_EQ(m->load().state, EmailDetailViewModel::Load::State::loaded);

    auto stopped = model("em-demo-format");
    auto reading = stopped->reload();
    stopped->stop();
    runTask(std::move(reading));
    EXPECT_EQ(stopped->load().state, EmailDetailViewModel::Load::State::loading);

    backend.server().failNext("GET", emailsPath + "google/em-demo-format", scriptedReply(502, "{}"));
    runTask(m->reload());
    EXPECT_EQ(m->load().failure, EmailFailure::network(true));
}

// The reader may close at each await of its opening: the opening ends there, and what answers
// afterwards reaches nothing, not even the log of marked passages.
TEST_F(EmailDetailViewModelTest, AReaderReleasedAtEachAwaitOfItsOpeningEndsItThere)
{
    const struct {
        const char* name;
        const char* method;
        std::string path;
    } cases[] = {
        {"read", "GET", emailsPath + "google/em-demo-format"},
        {"capabilities", "GET", emailsPath + "capabilities"},
        {"flag", "GET", emailsPath + "google/em-demo-format/flag"},
        {"highlights", "POST", emailsPath + "highlights"},
    };
    const devserver::Fault held{.delay = std::chrono::milliseconds(300)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log->messages.clear();
        backend.server().clearRequests();
        backend.server().failNext(c.method, c.path, held);
        auto released = model("em-demo-format", QStringLiteral("notes"));
        auto opening = released->start();
        ASSERT_TRUE(waitUntil([&] { return !backend.server().requests(c.method, c.path).empty(); }));
        released.reset();
        const bool highlights = c.path.ends_with("highlights");
        EXPECT_EQ(runDetachedToEnd(std::move(opening)), highlights) << "the marking runs on its own";

        // Another reader opens. Its marking, held as long, is logged after the released one's answer.
        if (highlights)
            backend.server().failNext(c.method, c.path, held);
        auto witness = model("em-demo-format", QStringLiteral("notes"));
        started(*witness);
        EXPECT_EQ(witness->load().state, EmailDetailViewModel::Load::State::loaded);
        EXPECT_EQ(log->messages.size(), 1) << log->messages.join('|').toStdString();
    }
}

// The newest message of a thread is alone at the end of its page: the first page around it still
// holds the messages before it, so the screen has rows to show besides the email itself.
TEST_F(EmailDetailViewModelTest, TheFirstPageAroundTheNewestMessageHoldsTheOnesBeforeIt)
{
    auto m = model("em-demo-thread-5");
    runTask(m->reload());
    runTask(m->loadConversation());
    ASSERT_EQ(m->conversationLoad().state, EmailDetailViewModel::ConversationLoad::State::loaded);
    EXPECT_EQ(shownIds(*m), (std::vector<QString>{"em-demo-thread-3", "em-demo-thread-4", "em-demo-thread-5"}));
    EXPECT_TRUE(m->conversation().back().isMatch);
    ASSERT_TRUE(m->earlierCursor());
    runTask(m->loadMoreConversation(m->earlierCursor(), true));
    runTask(m->loadMoreConversation(m->earlierCursor(), true));
    EXPECT_EQ(shownIds(*m).size(), 7u);
    EXPECT_FALSE(m->earlierCursor() || m->laterCursor());
}

TEST_F(EmailDetailViewModelTest, PagesTheConversationBothWaysWithoutRepeats)
{
    auto m = model("em-demo-thread-4");
    runTask(m->reload());
    auto first = m->loadConversation();
    runTask(m->loadConversation()); // while the first page loads: nothing is sent
    runTask(std::move(first));
    EXPECT_EQ(backend.server().requests().size(), 2u);
    ASSERT_EQ(m->conversationLoad().state, EmailDetailViewModel::ConversationLoad::State::loaded);
    EXPECT_EQ(m->conversationTotal(), 7);
    EXPECT_EQ(shownIds(*m), (std::vector<QString>{"em-demo-thread-2", "em-demo-thread-3", "em-demo-thread-4"}));
    EXPECT_TRUE(m->conversation()[2].isMatch);

    // An earlier page that repeats a shown message, and repeats one of its own, adds each once.
    const std::string repeated = R"({"state":"ok","conversation":{"accountId":"google","accountEmail":"a","gmailThreadId":"gt-demo-format","externalUrl":"","messages":[)"
        R"({"ref":{"accountId":"google","messageId":"em-demo-plain"},"gmailThreadId":"g","subject":"","from":"","to":[],"cc":[],"date":"","bodyRevision":"r","truncated":false,"attachments":[],"isMatch":false},)"
        R"({"ref":{"accountId":"google","messageId":"em-demo-plain"},"gmailThreadId":"g","subject":"","from":"","to":[],"cc":[],"date":"","bodyRevision":"r","truncated":false,"attachments":[],"isMatch":false},)"
        R"({"ref":{"accountId":"google","messageId":"em-demo-thread-2"},"gmailThreadId":"g","subject":"","from":"","to":[],"cc":[],"date":"","bodyRevision":"r","truncated":false,"attachments":[],"isMatch":false}],)"
        R"("totalMessages":7,"truncated":false,"previousCursor":"p0"}})";
    backend.server().failNext("GET", emailsPath + "google/conversations/gt-demo-format", scriptedReply(200, repeated));
    runTask(m->loadMoreConversation(m->earlierCursor(), true));
    EXPECT_EQ(shownIds(*m).front(), "em-demo-plain");
    EXPECT_EQ(shownIds(*m).size(), 4u);
    runTask(m->loadMoreConversation(m->earlierCursor(), true));
    runTask(m->loadMoreConversation(m->laterCursor(), false));
    // Kept messages go before the shown ones in the page's order: the scripted page put "plain" first.
    EXPECT_EQ(shownIds(*m), (std::vector<QString>{"em-demo-format", "em-demo-thread-1", "em-demo-plain", "em-demo-thread-2",
                                                  "em-demo-thread-3", "em-demo-thread-4", "em-demo-thread-5"}));
    EXPECT_FALSE(m->earlierCursor() || m->laterCursor());

    backend.server().clearRequests();
    runTask(m->loadMoreConversation(std::nullopt, false));
    EXPECT_TRUE(backend.server().requests().empty());
    EXPECT_FALSE(m->isLoadingMoreConversation());

    auto kept = model("em-demo-kept");
    runTask(kept->reload());
    runTask(kept->loadConversation());
    ASSERT_EQ(kept->conversationLoad().state, EmailDetailViewModel::ConversationLoad::State::unavailable);
    EXPECT_TRUE(kept->conversationLoad().unavailable->liveAccess.reconnect.value_or(false));
}

TEST_F(EmailDetailViewModelTest, PutsTheFlagBackWhenItsChangeFailsAndOffersNoneWithoutInterest)
{
    auto m = model("em-demo-plain");
    runTask(m->loadCapabilities());
    backend.server().failNext("PUT", emailsPath + "google/em-demo-plain/flag", scriptedReply(503, "{}"));
    runTask(m->toggleFlag());
    EXPECT_EQ(m->isFlagged(), false);
    EXPECT_EQ(m->flagFailure(), EmailFailure::network(true));
    EXPECT_FALSE(m->isFlagBusy());

    backend.server().failNext("GET", emailsPath + "capabilities",
                              scriptedReply(200, R"({"native":true,"semantic":false,"interest":false})"));
    auto without = model("em-demo-plain");
    backend.server().clearRequests();
    runTask(without->loadCapabilities());
    runTask(without->toggleFlag());
    EXPECT_EQ(without->isFlagged(), std::nullopt);
    EXPECT_EQ(backend.server().requests().size(), 1u);
}

TEST_F(EmailDetailViewModelTest, DrawsOnlyHighlightsThatFitTheBodyInUtf16Units)
{
    const std::string body = "Party \xF0\x9F\x8E\x89 tonight";
    backend.server().failNext("GET", emailsPath + "google/m1",
        scriptedReply(200, R"({"state":"ok","detail":{"ref":{"accountId":"google","messageId":"m1"},"gmailThreadId":"g","subject":"s","from":"f","to":[],"cc":[],"date":"","body":")"
            + body + R"(","bodyRevision":"r1","externalUrl":"","origin":"gmail","truncated":false,"attachments":[]}})"));
    backend.server().failNext("POST", emailsPath + "highlights",
        scriptedReply(200, R"({"state":"ok","bodyRevision":"r1","highlights":[)"
            R"({"start":9,"end":16,"quote":"tonight"},{"start":9,"end":17,"quote":"tonight"},{"start":3,"end":3,"quote":""},)"
            R"({"start":6,"end":8,"quote":"\ud83c\udf89"},{"start":0,"end":5,"quote":"party"}]})"));
    auto m = model("m1", QStringLiteral("tonight"));
    started(*m);
    const auto drawn = m->drawnHighlights(*m->load().detail);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].quote, "tonight");
    EXPECT_EQ(drawn[1].start, 6);
    EmailDetail other = *m->load().detail;
    other.bodyRevision = QStringLiteral("r2");
    EXPECT_TRUE(m->drawnHighlights(other).empty());
}

} // namespace
