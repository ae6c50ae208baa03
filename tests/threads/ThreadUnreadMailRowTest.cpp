/*
 * Presses the buttons of a ThreadUnreadMailRow and reads its child widgets, found by object name,
 * to check what it shows before, during and after a mail body is read. The fixture's loader is a
 * coroutine that asks a TestBackend for the email, so a test scripts the next GET reply first,
 * then presses the more button and spins a Qt event loop until the read ends. Counters on the
 * fixture tell reads begun from reads answered. The state's choice of text and the header are
 * checked without a backend.
 */
#include "core/JsonCoder.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"
#include "threads/views/ThreadUnreadMailRow.h"

#include <nlohmann/json.hpp>

#include <QLabel>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace keldra;
using namespace keldra::test;

namespace {

// The last two segments repeat the providerId and gmailMessageId set in unreadMessage(). The
// loader uses this constant directly, so changing the message alone does not change the path that
// is read.
const std::string emailPath = "/api/private/mobile/emails/gmail/m-1";

// The line break in the snippet matters: the folded row is expected to show it as a space, while
// an expanded body keeps its breaks.
APIThreadIncomingMessage unreadMessage()
{
    APIThreadIncomingMessage message;
    message.id = QStringLiteral("in-1");
    message.fromName = QStringLiteral("Ada Lovelace");
    message.subject = QStringLiteral("Engine notes");
    message.snippet = QStringLiteral("First lines\nof the mail");
    message.providerId = QStringLiteral("gmail");
    message.gmailMessageId = QStringLiteral("m-1");
    return message;
}

// Building the reply with dump() escapes quotes and line breaks, so bodies with markup or several
// lines still arrive as valid JSON.
std::string emailReply(const std::string& body)
{
    return nlohmann::json{{"state", "ok"}, {"detail", {{"body", body}}}}.dump();
}

QString shownText(const ThreadUnreadMailRow& row)
{
    return row.findChild<QLabel*>("thread-new-email-text")->text();
}

QToolButton* moreButton(const ThreadUnreadMailRow& row)
{
    return row.findChild<QToolButton*>("thread-new-email-more");
}

// Uses isHidden() because the rows here are never shown: isVisible() would be false for the label
// whether or not the row had revealed it.
bool failureShown(const ThreadUnreadMailRow& row)
{
    return !row.findChild<QLabel*>("thread-new-email-failed")->isHidden();
}

// Reads the email from the stand-in as the Thread screen does: the body of an "ok" answer, trimmed.
class UnreadMailRowTest : public ::testing::Test {
protected:
    ThreadUnreadMailRow::LoadBody loadBody()
    {
        return [this]() -> QCoro::Task<std::optional<QString>> {
            // Counted before the await, so a read that fails still counts as begun; finishedReads
            // below rises only once a reply has come back.
            ++reads;
            const QString path = QString::fromStdString(emailPath);
            const json::Json reply = co_await backend.client().get<json::Json>(path);
            ++finishedReads;
            // A reply without "state" gives the empty default and so counts as no body.
            if (reply.value("state", "") != "ok")
                co_return std::nullopt;
            // A body of blanks only becomes an empty string here, not nullopt, so the row has to
            // treat both as a failed read.
            co_return QString::fromStdString(reply["detail"]["body"].get<std::string>()).trimmed();
        };
    }

    // Presses More and returns once the row signals the end of the read. The button and label are
    // checked between the click and exec(), while the reply is still pending. A fatal failure
    // leaves only this helper, and the calling test goes on.
    void pressMoreAndWait(ThreadUnreadMailRow& row)
    {
        QEventLoop loop;
        // Connected before the click, so the end of the read cannot slip by unheard. The timer
        // below ends the loop with 1 instead of 0, which turns a hung read into a failure.
        QObject::connect(&row, &ThreadUnreadMailRow::bodyReadEnded, &loop, [&loop] { loop.exit(0); });
        QTimer::singleShot(std::chrono::seconds(20), &loop, [&loop] { loop.exit(1); });
        moreButton(row)->click();
        EXPECT_EQ(moreButton(row)->text(), QStringLiteral("Loading…"));
        EXPECT_FALSE(moreButton(row)->isEnabled());
        EXPECT_FALSE(failureShown(row));
        ASSERT_EQ(loop.exec(), 0) << "the read never ended";
    }

    TestBackend backend;
    int reads = 0;
    int finishedReads = 0;
    int opens = 0;
};

TEST_F(UnreadMailRowTest, MoreReadsTheWholeEmailOnceAndLessFoldsIt)
{
    backend.server().failNext("GET", emailPath, scriptedReply(200, emailReply("\n Dear Charles,\nthe whole body.\n")));
    ThreadUnreadMailRow row(unreadMessage(), loadBody(), [this] { ++opens; }, {});
    EXPECT_EQ(shownText(row), QStringLiteral("First lines of the mail"));

    pressMoreAndWait(row);
    EXPECT_TRUE(row.state().expanded());
    EXPECT_EQ(shownText(row), QStringLiteral("Dear Charles,\nthe whole body."));
    EXPECT_EQ(moreButton(row)->text(), QStringLiteral("Less"));

    moreButton(row)->click();
    EXPECT_EQ(shownText(row), QStringLiteral("First lines of the mail"));
    EXPECT_EQ(moreButton(row)->text(), QStringLiteral("More"));
    moreButton(row)->click();
    EXPECT_EQ(shownText(row), QStringLiteral("Dear Charles,\nthe whole body."));
    // Three presses, More, Less and More, give one read and two opens: the second More shows the
    // body already held.
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(opens, 2);
}

// Destroys the row while its read is in flight. The real check is that the continuation runs
// without reaching into the destroyed row.
TEST_F(UnreadMailRowTest, ARowClosedWhileReadingIsNotTouchedWhenTheReadEnds)
{
    backend.server().failNext("GET", emailPath, scriptedReply(200, emailReply("Too late")));
    auto row = std::make_unique<ThreadUnreadMailRow>(unreadMessage(), loadBody(), [] {}, std::function<void()>());
    moreButton(*row)->click();
    row.reset();

    QEventLoop loop;
    QTimer poll;
    // The row that would emit bodyReadEnded is gone, so the loop watches the fixture's counter,
    // which the loader raises when the reply arrives.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (finishedReads == 1)
            loop.exit(0);
    });
    poll.start(5);
    QTimer::singleShot(std::chrono::seconds(20), &loop, [&loop] { loop.exit(1); });
    ASSERT_EQ(loop.exec(), 0) << "the read never ended";
    // finishedReads rises before the loader returns, so one more round of events lets anything
    // still queued behind it run while the test is watching.
    QCoreApplication::processEvents();
    EXPECT_EQ(reads, 1);
}

TEST_F(UnreadMailRowTest, AFailedOrEmptyReadKeepsTheRowFoldedAndMoreTriesAgain)
{
    struct Case {
        const char* name;
        devserver::Fault firstReply;
    };
    // The three cases fail at different points: the HTTP status, the "state" field, and a body
    // that is empty after trimming.
    const Case cases[] = {
        {"server error", scriptedReply(500, R"({"error":"down"})")},
        {"unavailable", scriptedReply(200, R"({"state":"unavailable"})")},
        {"blank body", scriptedReply(200, emailReply(" \n\t"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so the count starts over to make the 2 below mean this
        // row's two presses.
        reads = 0;
        backend.server().failNext("GET", emailPath, c.firstReply);
        ThreadUnreadMailRow row(unreadMessage(), loadBody(), [] {}, {});

        pressMoreAndWait(row);
        EXPECT_TRUE(failureShown(row));
        EXPECT_FALSE(row.state().expanded());
        EXPECT_EQ(moreButton(row)->text(), QStringLiteral("More"));
        EXPECT_EQ(shownText(row), QStringLiteral("First lines of the mail"));

        // A failure is not remembered as an answer: the second press must send a new request, and
        // pressMoreAndWait() also checks that the old failure label goes away at once.
        backend.server().failNext("GET", emailPath, scriptedReply(200, emailReply("Now it reads.")));
        pressMoreAndWait(row);
        EXPECT_FALSE(failureShown(row));
        EXPECT_EQ(shownText(row), QStringLiteral("Now it reads."));
        EXPECT_EQ(reads, 2);
    }
}

// The state is fresh and holds no body, so the table covers the steps after it. Only the snippet
// is trimmed: " Subject " is expected back with its blanks.
TEST(UnreadMailRowStateTest, DisplayTextFallsFromBodyToSnippetSubjectAndEmail)
{
    struct Case {
        const char* name;
        std::optional<QString> snippet;
        std::optional<QString> subject;
        QString shown;
    };
    const Case cases[] = {
        {"snippet trimmed", QStringLiteral("  hello \n"), QStringLiteral("Subject"), QStringLiteral("hello")},
        {"blank snippet gives the subject", QStringLiteral(" \n\t"), QStringLiteral(" Subject "), QStringLiteral(" Subject ")},
        {"no snippet, no subject", std::nullopt, std::nullopt, QStringLiteral("Email")},
        {"empty snippet, no subject", QString(), std::nullopt, QStringLiteral("Email")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        APIThreadIncomingMessage mail;
        mail.snippet = c.snippet;
        mail.subject = c.subject;
        UnreadMailRowState state;
        EXPECT_EQ(state.displayText(mail), c.shown);
    }
}

TEST(UnreadMailRowHeaderTest, TheHeaderShowsOnlyWhatTheMessageHas)
{
    struct Case {
        const char* name;
        bool isSent;
        APIThreadIncomingMessage::State state;
        bool hasDate;
        bool canRemove;
        QString sender;
    };
    const Case cases[] = {
        {"new, dated, removable", false, APIThreadIncomingMessage::State::new_, true, true, QStringLiteral("Ada Lovelace")},
        {"seen, undated", false, APIThreadIncomingMessage::State::seen, false, false, QStringLiteral("Ada Lovelace")},
        {"sent by the user", true, APIThreadIncomingMessage::State::new_, false, false, QStringLiteral("You replied")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        APIThreadIncomingMessage mail = unreadMessage();
        mail.isSent = c.isSent;
        mail.state = c.state;
        if (c.hasDate)
            mail.sentAt = Timestamp(std::chrono::seconds(1'700'000'000));
        int removes = 0;
        std::function<void()> onRemove;
        if (c.canRemove)
            onRemove = [&removes] { ++removes; };
        // The loader is empty because More is not pressed here. An empty onRemove is what leaves
        // the remove button out.
        ThreadUnreadMailRow row(mail, {}, [] {}, onRemove);

        EXPECT_EQ(row.findChild<QLabel*>("thread-new-email-sender")->text(), c.sender);
        // The "new" label is expected to exist in every case and only be hidden, whereas the date
        // label and remove button are not created at all when they do not apply.
        EXPECT_EQ(!row.findChild<QLabel*>("thread-new-email-new")->isHidden(),
                  c.state == APIThreadIncomingMessage::State::new_);
        auto* date = row.findChild<QLabel*>("thread-new-email-date");
        EXPECT_EQ(date != nullptr, c.hasDate);
        if (date) {
            EXPECT_FALSE(date->text().isEmpty());
        }
        auto* remove = row.findChild<QToolButton*>("thread-new-email-remove");
        ASSERT_EQ(remove != nullptr, c.canRemove);
        if (remove) {
            EXPECT_EQ(remove->toolTip(), QStringLiteral("Remove from this Thread"));
            remove->click();
            EXPECT_EQ(removes, 1);
        }
    }
}

TEST_F(UnreadMailRowTest, MarkupInAnEmailShowsAsTextAndOpensNothing)
{
    // The raw string needs the x delimiter: the text contains a closing parenthesis followed by a
    // quote, which would end a plain raw string early.
    const std::string hostile = R"x(<a href="javascript:alert(1)">click</a> <b>bold</b>)x";
    backend.server().failNext("GET", emailPath, scriptedReply(200, emailReply(hostile)));
    ThreadUnreadMailRow row(unreadMessage(), loadBody(), [] {}, {});
    pressMoreAndWait(row);
    auto* text = row.findChild<QLabel*>("thread-new-email-text");
    EXPECT_EQ(text->text(), QString::fromStdString(hostile));
    // QLabel guesses the format by default and would render these tags, so plain text has to be
    // set explicitly. Selecting with the mouse stays possible.
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_FALSE(text->textInteractionFlags() & Qt::LinksAccessibleByMouse);
    EXPECT_TRUE(text->textInteractionFlags() & Qt::TextSelectableByMouse);
}

} // namespace
