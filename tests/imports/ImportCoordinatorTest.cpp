/*
 * Tests how ImportCoordinator binds an account, reads its upload records and merges the server's
 * listing with the imports it holds. The fixture puts a coordinator on temporary storage and a
 * scripted server. A test queues a listing with scriptList() and then causes the request through
 * setAccount() or refresh(). Binding sends a listing request of its own, so tests wait for its
 * effect before they queue another reply, which that request could otherwise take. Imports the
 * coordinator holds are in items() and other listed drafts in serverDrafts(); apply() moves a
 * draft from the second to the first.
 */
#include "auth/LocalWork.h"
#include "core/AppStorageRoots.h"
#include "core/JsonCoder.h"
#include "imports/ImportCoordinator.h"
#include "storage/ContentDigest.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;
using devserver::Fault;
using json::Json;

namespace {

constexpr char listPath[] = "/api/private/mobile/imports";

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Drafts made here differ only in their id and state. The title is unlike the local ones, so a
// test can tell whose title won a merge.
Json draftJson(const QString& id, const char* state)
{
    return Json{{"id", id.toStdString()}, {"memoryId", "mem-1"}, {"kind", "audio"}, {"state", state}, {"attempt", 1},
        {"revision", 1}, {"title", "Server title"}, {"sourceName", "s.m4a"}, {"sourceContentType", "audio/mp4"},
        {"byteCount", 5}, {"notifyWhenReady", false}, {"createdAt", "c"}, {"updatedAt", "u"}};
}

class ImportCoordinatorTest : public ::testing::Test {
protected:
    // api is a function that gives the client, and it captures the fixture, so the coordinator
    // must not outlive the fixture's backend.
    ImportCoordinatorTest()
    {
        imports.api = [this] { return backend.sharedClient(); };
    }

    // Works out the account's folder without asking the coordinator, so that the two can be
    // compared. The folder is the SHA-256 of the account in hex; the path is joined without a
    // separator and relies on the trailing slash given in roots.
    QString rootOf(const QString& account) const
    {
        return roots.applicationSupport + QStringLiteral("imports/") + sha256Hex(account);
    }

    // Answers the next list request with these drafts.
    void scriptList(const Json& drafts)
    {
        Fault fault;
        fault.status = 200;
        fault.body = Json{{"items", drafts}}.dump();
        backend.server().failNext("GET", listPath, fault);
    }

    // Counts from the start of the test, so the request sent by the binding is the first.
    std::size_t listRequests() { return backend.server().requests("GET", listPath).size(); }

    QTemporaryDir dir;
    AppStorageRoots roots{dir.filePath(QStringLiteral("support/")), dir.filePath(QStringLiteral("caches/"))};
    LocalWork localWork;
    TestBackend backend;
    // Declared last so that it is destroyed first: it is built from roots and localWork, and its
    // api function uses backend.
    ImportCoordinator imports{roots, localWork};
};

TEST_F(ImportCoordinatorTest, BindingReadsInterruptedUploadsAndDropsUnrecordedFolders)
{
    const QString root = rootOf(QStringLiteral("account-a"));
    const QString first = newId();
    const QString second = newId();
    const QString stray = newId();
    // The records have to be on disk before the binding, which is when the coordinator reads them.
    ImportUploadRecordStore store(root);
    for (const QString& id : {first, second}) {
        store.upsert({id, ImportKind::audio, QStringLiteral("a.m4a"), id + QStringLiteral("/source.m4a"), 3,
            QString(64, u'0'), QStringLiteral("A"), std::nullopt});
    }
    // Three folders but two records: the stray folder is the one that the binding has to sweep.
    for (const QString& id : {first, second, stray})
        QDir().mkpath(root + u'/' + id);

    // Queued before setAccount(), because the binding's own reload takes this reply.
    scriptList(Json::array());
    imports.setAccount(QStringLiteral("account-a"));
    EXPECT_EQ(imports.accountKey(), sha256Hex(QStringLiteral("account-a")));
    EXPECT_EQ(imports.importRoot(), root);
    ASSERT_EQ(imports.interruptedUploads().size(), 2u);
    EXPECT_EQ(imports.interruptedUploads()[0].id, first);
    EXPECT_TRUE(QFileInfo(root + u'/' + first).isDir());
    EXPECT_TRUE(QFileInfo(root + u'/' + second).isDir());
    EXPECT_FALSE(QFileInfo::exists(root + u'/' + stray));
    ASSERT_TRUE(waitUntil([&] { return listRequests() == 1; }));

    // The same account again resets nothing: a folder made since is not swept.
    const QString later = newId();
    QDir().mkpath(root + u'/' + later);
    imports.setAccount(QStringLiteral("account-a"));
    EXPECT_TRUE(QFileInfo(root + u'/' + later).isDir());
    EXPECT_EQ(imports.interruptedUploads().size(), 2u);

    imports.deactivate();
    EXPECT_EQ(imports.accountKey(), std::nullopt);
    EXPECT_TRUE(imports.interruptedUploads().empty());
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/uploads.json"))) << "files stay for the next binding";
}

TEST_F(ImportCoordinatorTest, RefreshMergesHeldDraftsAndListsTheRest)
{
    const QString root = rootOf(QStringLiteral("account-b"));
    const QString interrupted = newId();
    // This upload has a record but no item. That is what keeps its draft out of the server drafts
    // below for as long as the draft says "uploading".
    ImportUploadRecordStore(root).upsert({interrupted, ImportKind::audio, QStringLiteral("i.m4a"),
        interrupted + QStringLiteral("/source.m4a"), 3, QString(64, u'0'), QStringLiteral("I"), std::nullopt});
    scriptList(Json::array());
    imports.setAccount(QStringLiteral("account-b"));
    // The binding's request has to be on the server before the next listing is queued, or it could
    // take that reply instead.
    ASSERT_TRUE(waitUntil([&] { return listRequests() == 1; }));

    // The import gets its item before importFiles() returns, titled with the file's name without
    // its suffix, and that is all the merge needs.
    imports.importFiles({QUrl::fromLocalFile(dir.filePath(QStringLiteral("Board meeting.m4a")))}, std::nullopt);
    ASSERT_EQ(imports.items().size(), 1u);
    const QString local = imports.items()[0].id;
    // The file is not there: its staging ends off-thread, and must end before the listing does.
    ASSERT_TRUE(waitUntil([&] { return imports.item(local)->stage.kind != ImportItem::Stage::Kind::staging; }));
    const QString other = newId();
    // Three drafts with three outcomes: the local one merges into its item, the interrupted one is
    // left to its record, and only the third is listed.
    scriptList(Json::array({draftJson(local, "preparing"), draftJson(interrupted, "uploading"), draftJson(other, "ready")}));
    runTask(imports.refresh());

    const auto merged = imports.item(local);
    ASSERT_TRUE(merged && merged->draft);
    // Whatever the staging ended in, a merged draft puts the item in the server stage.
    EXPECT_EQ(merged->stage, ImportItem::Stage::of(ImportItem::Stage::Kind::server));
    EXPECT_EQ(merged->title, QStringLiteral("Board meeting")) << "the local title holds";
    ASSERT_EQ(imports.serverDrafts().size(), 1u);
    EXPECT_EQ(imports.serverDrafts()[0].id, other);

    // Once the interrupted import is past uploading it is listed; a failed reload changes nothing.
    scriptList(Json::array({draftJson(interrupted, "preparing")}));
    runTask(imports.refresh());
    // The draft listed before is missing from this listing and is gone: a listing replaces the
    // server drafts and does not add to them.
    ASSERT_EQ(imports.serverDrafts().size(), 1u);
    EXPECT_EQ(imports.serverDrafts()[0].id, interrupted);
    Fault down;
    down.status = 500;
    down.body = "down";
    down.contentType = "text/plain";
    backend.server().failNext("GET", listPath, down);
    // That runTask() returns normally is part of the check: refresh() takes the failed request
    // without throwing.
    runTask(imports.refresh());
    ASSERT_EQ(imports.serverDrafts().size(), 1u);
    EXPECT_EQ(imports.serverDrafts()[0].id, interrupted);
}

// Two listings on their own connections can be answered out of order: the one asked for first and
// answered last must not undo the newer one.
TEST_F(ImportCoordinatorTest, AnOlderListingAnsweredLateDoesNotUndoANewerOne)
{
    scriptList(Json::array());
    imports.setAccount(QStringLiteral("account-d"));
    ASSERT_TRUE(waitUntil([&] { return listRequests() == 1; }));
    const QString id = newId();
    Fault late;
    // The newer listing has no delay, so its answer overtakes this one by about half a second.
    late.delay = std::chrono::milliseconds(500);
    late.status = 200;
    late.body = Json{{"items", Json::array({draftJson(id, "preparing")})}}.dump();
    backend.server().failNext("GET", listPath, late);
    bool olderDone = false;
    // Started without waiting for its end, so that a second refresh can overlap it. The lambda
    // takes its references as parameters because a coroutine keeps those in its frame, while
    // captures would be gone with this temporary lambda at the first suspension.
    [](ImportCoordinator& coordinator, bool& done) -> QCoro::Task<void> {
        co_await coordinator.refresh();
        done = true;
    }(imports, olderDone);
    // The second request means that the older refresh has taken the delayed reply, so the next one
    // queued goes to the newer refresh.
    ASSERT_TRUE(waitUntil([&] { return listRequests() == 2; }));

    scriptList(Json::array({draftJson(id, "ready")}));
    runTask(imports.refresh());
    // Checked any sooner, the list would look right merely because the older answer had not
    // arrived yet.
    ASSERT_TRUE(waitUntil([&] { return olderDone; }));
    ASSERT_EQ(imports.serverDrafts().size(), 1u);
    EXPECT_EQ(imports.serverDrafts()[0].state, ImportDraftState::ready);
}

TEST_F(ImportCoordinatorTest, MergedDraftsFeedTheActivityAndItsCounts)
{
    const QString root = rootOf(QStringLiteral("account-c"));
    const QString interrupted = newId();
    ImportUploadRecordStore(root).upsert({interrupted, ImportKind::audio, QStringLiteral("i.m4a"),
        interrupted + QStringLiteral("/source.m4a"), 3, QString(64, u'0'), QStringLiteral("I"), std::nullopt});
    const QString listed = newId();
    scriptList(Json::array({draftJson(listed, "ready")}));
    imports.setAccount(QStringLiteral("account-c"));
    ASSERT_TRUE(waitUntil([&] { return imports.serverDrafts().size() == 1; }));
    EXPECT_EQ(imports.inProgressCount(), 1) << "the interrupted upload";
    // The listed draft counts as ready although no item holds it.
    EXPECT_EQ(imports.readyCount(), 1);

    // A draft no item holds becomes an item of its own and leaves the server drafts.
    auto ready = json::JsonCoder<ImportDraft>::decode(draftJson(listed, "ready"));
    ready.title = QStringLiteral("Renamed on the server");
    imports.apply(ready);
    EXPECT_TRUE(imports.serverDrafts().empty());
    const auto adopted = imports.item(listed);
    ASSERT_TRUE(adopted);
    EXPECT_EQ(adopted->stage, ImportItem::Stage::of(ImportItem::Stage::Kind::server));
    EXPECT_EQ(adopted->title, QStringLiteral("Renamed on the server"));

    // Merged again, the item keeps its own title.
    auto preparing = ready;
    preparing.state = ImportDraftState::preparing;
    preparing.title = QStringLiteral("Other");
    imports.apply(preparing);
    EXPECT_EQ(imports.item(listed)->title, QStringLiteral("Renamed on the server"));
    // The activity shows the merged draft itself, with the title "Other"; only the item holds on
    // to its earlier title.
    EXPECT_EQ(imports.activityEntries(), std::vector{preparing});
    // One is the interrupted upload, the other the draft that went from ready back to preparing.
    EXPECT_EQ(imports.inProgressCount(), 2);
    EXPECT_EQ(imports.readyCount(), 0);

    auto published = preparing;
    published.state = ImportDraftState::published;
    imports.apply(published);
    EXPECT_EQ(imports.activityEntries().size(), 1u) << "listed, counted nowhere";
    // Only the interrupted upload is left in progress.
    EXPECT_EQ(imports.inProgressCount(), 1);
    EXPECT_EQ(imports.readyCount(), 0);
    EXPECT_EQ(ImportCoordinator::openPanelMessage(ImportKind::transcript),
              QStringLiteral("Choose transcriptions to import into Memories."));
}

} // namespace
