/*
 * Checks the list of recently opened emails, which is kept in memory and written to a Defaults
 * store under one key. Each test gets its own store in a temporary folder, and a second
 * EmailRecents on that store plays the part of a later launch. Recording moves an email to the
 * front, drops the oldest beyond twenty and signals only when the list changes. Session cleanup
 * reaches the list through a registered callback.
 */
#include "api/models/EmailDetail.h"
#include "auth/SessionCleanup.h"
#include "core/Defaults.h"
#include "search/EmailRecents.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace keldra;

namespace {

const QString recentsKey = QStringLiteral("emails.recentlyOpened.v1");

EmailDetail opened(const QString& account, int n)
{
    EmailDetail detail;
    detail.ref = {account, QStringLiteral("m%1").arg(n)};
    detail.subject = QStringLiteral("Subject %1").arg(n);
    detail.externalUrl = QStringLiteral("https://mail.google.com/mail/u/0/?authuser=me@example.com#all/m%1").arg(n);
    return detail;
}

class EmailRecentsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Defaults defaults{dir.path() + QStringLiteral("/defaults.json")};
};

TEST_F(EmailRecentsTest, KeepsTheNewestTwentyOnceEachAcrossLaunches)
{
    EmailRecents recents(defaults);
    // One more than the list holds: m1 falls off the end, leaving m21 first and m2 last.
    for (int n = 1; n <= 21; ++n)
        recents.record(opened(QStringLiteral("google"), n), QStringLiteral("me@example.com"));
    ASSERT_EQ(recents.items().size(), 20u);
    EXPECT_EQ(recents.items().front().ref.messageId, "m21");
    EXPECT_EQ(recents.items().back().ref.messageId, "m2");

    recents.record(opened(QStringLiteral("google"), 5), {});
    // An email is identified by account and message id together. The google m5 above only moved to
    // the front, but this m5 is a new entry and pushes out the oldest, so the size stays 20.
    recents.record(opened(QStringLiteral("work/2"), 5), {});
    EXPECT_EQ(recents.items().size(), 20u);
    EXPECT_EQ(recents.items()[0].ref.accountId, "work/2");
    EXPECT_EQ(recents.items()[1].ref, (EmailRef{"google", "m5"}));
    EXPECT_TRUE(recents.items()[1].snippet.isEmpty() && !recents.items()[1].denseScore);

    const EmailRecents reopened(defaults);
    EXPECT_EQ(reopened.items(), recents.items());

    // Recording the email already first saves again but tells nobody.
    int changed = 0;
    QObject::connect(&recents, &EmailRecents::itemsChanged, [&] { ++changed; });
    // Removing the stored value first makes the write visible: the key can only be back if
    // record() saved again.
    defaults.remove(recentsKey);
    recents.record(opened(QStringLiteral("work/2"), 5), {});
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(defaults.data(recentsKey));
}

TEST_F(EmailRecentsTest, UnreadableStoredDataIsLeftAloneAndSignOutEmptiesTheList)
{
    // Valid JSON whose "ref" has the wrong type. Loading it gives an empty list and must not
    // overwrite the bytes.
    defaults.setData(recentsKey, "[{\"ref\":1}]");
    EmailRecents broken(defaults);
    EXPECT_TRUE(broken.items().empty());
    EXPECT_EQ(defaults.data(recentsKey), QByteArray("[{\"ref\":1}]"));

    EmailRecents recents(defaults);
    recents.record(opened(QStringLiteral("google"), 1), {});
    ProgramSessionCleanup::setEmailRecentsClearing([&] { recents.clear(); });
    int changed = 0;
    QObject::connect(&recents, &EmailRecents::itemsChanged, [&] { ++changed; });
    ProgramSessionCleanup().clearEmailRecents();
    // The callback is held statically and refers to the local list, so it has to be removed before
    // the test returns.
    ProgramSessionCleanup::setEmailRecentsClearing({});
    EXPECT_TRUE(recents.items().empty());
    EXPECT_FALSE(defaults.data(recentsKey));
    EXPECT_EQ(changed, 1);

    // The first "authuser" wins and is percent-decoded. The parameter name is case-sensitive, as
    // the last address below shows.
    EXPECT_EQ(EmailRecents::accountEmail(QStringLiteral("https://mail.google.com/?authuser=a%40b.c&authuser=x")), "a@b.c");
    for (const char* none : {"https://mail.google.com/#all/x", "not an address", "https://x/?AuthUser=a"})
        EXPECT_EQ(EmailRecents::accountEmail(QString::fromUtf8(none)), "") << none;
}

} // namespace
