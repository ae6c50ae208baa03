// The journal of unsent typed text on real files: what a restart finds, what a successful save
// removes, and that an account's entries stay in its own folder and go with its data.

#include "storage/AppDatabase.h"
#include "storage/DatabaseLocation.h"
#include "storage/DatabasePool.h"
#include "storage/DraftJournal.h"
#include "support/RestartedJournal.h"
#include "support/RunTask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::waitUntil;
using Draft = DraftJournal::Draft;

const QString notesKey = DraftJournal::memoryNotesKey(QStringLiteral("mem-1"));

class DraftJournalTest : public ::testing::Test {
protected:
    void SetUp() override { QDir(DatabaseLocation::databasesRoot()).removeRecursively(); }
    void TearDown() override { QDir(DatabaseLocation::databasesRoot()).removeRecursively(); }

    static std::shared_ptr<AppDatabase> account(const char* user)
    {
        return std::make_shared<AppDatabase>(QStringLiteral("api.example.com/") + QString::fromLatin1(user));
    }

    // What a program started afresh on the account's folder finds.
    static std::optional<Draft> afterRestart(const DraftJournal& journal, const QString& key)
    {
        EXPECT_TRUE(waitUntil([&] { return journal.isIdle(); }));
        return test::RestartedJournal(journal.folder()).read(key);
    }
};

TEST_F(DraftJournalTest, TheLatestTextOfEachKeyIsReadAtOnceAndAfterARestart)
{
    const auto database = account("user-1");
    DraftJournal& journal = *database->drafts();
    const QString otherKey = DraftJournal::memoryNotesKey(QStringLiteral("mem-2"));
    // Typed faster than the disk takes it: every keystroke a write, read back at once.
    QString typed;
    for (const QChar key : QStringLiteral("Call Ann about the offer")) {
        typed += key;
        journal.write(notesKey, {typed, QStringLiteral("Agenda")});
        ASSERT_EQ(journal.read(notesKey), (Draft{typed, QStringLiteral("Agenda")}));
    }
    journal.write(otherKey, {QStringLiteral("Ünïcode\nlines"), QString()});

    EXPECT_EQ(afterRestart(journal, notesKey), (Draft{QStringLiteral("Call Ann about the offer"), QStringLiteral("Agenda")}));
    EXPECT_EQ(afterRestart(journal, otherKey), (Draft{QStringLiteral("Ünïcode\nlines"), QString()}));
    EXPECT_EQ(afterRestart(journal, DraftJournal::memoryNotesKey(QStringLiteral("mem-3"))), std::nullopt);
    // The entries are the account's alone.
    for (const QFileInfo& entry : QDir(journal.folder()).entryInfoList(QDir::Files))
        EXPECT_EQ(entry.permissions() & 0x0077, 0) << entry.fileName().toStdString();
}

TEST_F(DraftJournalTest, AnEntryGoesOnlyOnceExactlyItsTextWasSaved)
{
    const auto database = account("user-1");
    DraftJournal& journal = *database->drafts();
    journal.write(notesKey, {QStringLiteral("Milk"), QString()});
    journal.write(notesKey, {QStringLiteral("Milk and bread"), QString()});

    // A save of an older text leaves the newer one kept.
    journal.settle(notesKey, QStringLiteral("Milk"));
    EXPECT_EQ(afterRestart(journal, notesKey), (Draft{QStringLiteral("Milk and bread"), QString()}));

    journal.settle(notesKey, QStringLiteral("Milk and bread"));
    EXPECT_EQ(journal.read(notesKey), std::nullopt);
    EXPECT_EQ(afterRestart(journal, notesKey), std::nullopt);

    // Typed again after the save, then let go by its writer.
    journal.write(notesKey, {QStringLiteral("Eggs"), QStringLiteral("Milk and bread")});
    EXPECT_EQ(afterRestart(journal, notesKey), (Draft{QStringLiteral("Eggs"), QStringLiteral("Milk and bread")}));
    journal.remove(notesKey);
    EXPECT_EQ(afterRestart(journal, notesKey), std::nullopt);
}

// Text emptied on the way to new words is never taken up after a crash: it would replace what the
// backend holds. A blank entry an earlier build left on disk reads as none and can be removed.
TEST_F(DraftJournalTest, BlankTextIsNeverTakenUp)
{
    const auto database = account("user-1");
    DraftJournal& journal = *database->drafts();
    for (const QString& blank : {QString(), QStringLiteral("  \n\t")}) {
        journal.write(notesKey, {QStringLiteral("Saved words"), QStringLiteral("Saved")});
        journal.write(notesKey, {blank, QStringLiteral("Saved")});
        EXPECT_EQ(journal.read(notesKey), std::nullopt);
        EXPECT_EQ(afterRestart(journal, notesKey), std::nullopt);
        EXPECT_FALSE(journal.keys(QStringLiteral("memory-notes:")).contains(notesKey));
    }

    // An entry of blank text written as a file, as an earlier build did, found by the next run.
    QTemporaryDir earlier;
    const QString folder = earlier.filePath(QStringLiteral("drafts"));
    {
        DraftJournal written(folder);
        written.write(notesKey, {QStringLiteral("x"), QString()});
    }
    const QStringList files = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile file(folder + u'/' + files.front());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray entry = file.readAll();
    entry.replace("\"text\":\"x\"", "\"text\":\" \"");
    file.resize(0);
    file.write(entry);
    file.close();
    DraftJournal later(folder);
    EXPECT_EQ(later.read(notesKey), std::nullopt);
    later.remove(notesKey);
    ASSERT_TRUE(waitUntil([&] { return later.isIdle(); }));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

TEST_F(DraftJournalTest, AnAccountsEntriesAreNeverReadByAnotherAndGoWithItsData)
{
    const auto first = account("user-1");
    const auto second = account("user-2");
    first->drafts()->write(notesKey, {QStringLiteral("first's text"), QString()});
    ASSERT_TRUE(waitUntil([&] { return first->drafts()->isIdle(); }));

    EXPECT_EQ(second->drafts()->read(notesKey), std::nullopt);
    EXPECT_EQ(afterRestart(*second->drafts(), notesKey), std::nullopt);
    EXPECT_NE(first->drafts()->folder(), second->drafts()->folder());

    // Signed out: the entries go with the account's folder, and a write still on its way after
    // that makes nothing of it again.
    const QString folder = QFileInfo(first->drafts()->folder()).absolutePath();
    first->dbQueue()->close();
    AppDatabase::removeDatabase(QStringLiteral("api.example.com/user-1"));
    first->drafts()->write(notesKey, {QStringLiteral("late"), QString()});
    ASSERT_TRUE(waitUntil([&] { return first->drafts()->isIdle(); }));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(test::RestartedJournal(first->drafts()->folder()).read(notesKey), std::nullopt);
    second->dbQueue()->close();
}

// The same account opened twice at once: what either journal writes, settles or removes the other
// reads at once, and a restart finds the latest of both.
TEST_F(DraftJournalTest, TwoJournalsOfOneFolderHoldTheSameEntries)
{
    const auto database = account("user-1");
    DraftJournal& journal = *database->drafts();
    auto reopened = std::make_unique<DraftJournal>(journal.folder());
    const QString other = DraftJournal::documentKey(QStringLiteral("doc-1"));
    EXPECT_EQ(reopened->read(notesKey), std::nullopt);

    journal.write(notesKey, {QStringLiteral("Milk"), QString()});
    EXPECT_EQ(reopened->read(notesKey), (Draft{QStringLiteral("Milk"), QString()}));
    reopened->write(notesKey, {QStringLiteral("Milk and bread"), QString()});
    EXPECT_EQ(journal.read(notesKey), (Draft{QStringLiteral("Milk and bread"), QString()}));
    journal.settle(notesKey, QStringLiteral("Milk and bread"));
    EXPECT_EQ(reopened->read(notesKey), std::nullopt);
    EXPECT_TRUE(reopened->keys(QStringLiteral("memory-notes:")).isEmpty());

    // Written by one that goes at once: on disk all the same.
    reopened->write(other, {QStringLiteral("Draft"), QString()});
    reopened.reset();
    EXPECT_EQ(journal.read(other), (Draft{QStringLiteral("Draft"), QString()}));
    EXPECT_EQ(test::RestartedJournal(journal.folder()).read(other), (Draft{QStringLiteral("Draft"), QString()}));
    EXPECT_EQ(afterRestart(journal, notesKey), std::nullopt);
}

// A claim holds for the account's folder, however many journals the run opened on it; a screen that
// took a key up keeps it from being claimed; whoever waits on a claim hears of its release.
TEST_F(DraftJournalTest, ClaimsHoldForTheFolderAndTheirReleaseIsTold)
{
    const auto database = account("user-1");
    DraftJournal& journal = *database->drafts();
    DraftJournal reopened(journal.folder());
    const QString other = DraftJournal::documentKey(QStringLiteral("doc-1"));

    ASSERT_TRUE(journal.claim(notesKey));
    EXPECT_FALSE(reopened.claim(notesKey)) << "the same account opened again";
    EXPECT_TRUE(reopened.isClaimed(notesKey));
    EXPECT_FALSE(account("user-2")->drafts()->isClaimed(notesKey)) << "another account's folder";
    QObject waiter;
    int told = 0;
    reopened.whenReleased(notesKey, &waiter, [&] { ++told; });
    {
        QObject gone;
        reopened.whenReleased(notesKey, &gone, [&] { told += 100; });
    }
    journal.release(notesKey);
    ASSERT_TRUE(waitUntil([&] { return told > 0; }));
    EXPECT_EQ(told, 1) << "once, and not to a receiver that is gone";
    EXPECT_TRUE(reopened.claim(notesKey));
    reopened.release(notesKey);

    journal.takeUp(other);
    reopened.takeUp(other);
    EXPECT_FALSE(journal.claim(other)) << "a screen shows it";
    journal.letGo(other);
    EXPECT_FALSE(reopened.claim(other)) << "another screen still shows it";
    reopened.letGo(other);
    EXPECT_TRUE(journal.claim(other));
    journal.release(other);
}

} // namespace
} // namespace keldra
