/*
 * Runs imports from end to end against the development server: staging, preview, upload,
 * preparation, edits, publishing and discarding, and the menu and file panel that begin them. The
 * test holds two clocks: ManualSleep stops the coordinator's waits until advance(), and
 * serverOffset moves the server's time so that a draft becomes ready. The usual order is staged(),
 * startUpload(), reaches() the server stage, prepareOnServer(), then a refresh or an advanced
 * sleep that fetches the new state. Faults queued with failNext change the next answer on one
 * path. The panel tests at the end need no server.
 */
#include "auth/LocalWork.h"
#include "core/AppStorageRoots.h"
#include "core/JsonCoder.h"
#include "devserver/AssetShapeData.h"
#include "imports/ImportCoordinator.h"
#include "imports/ImportKinds.h"
#include "imports/views/ImportOpenPanel.h"
#include "storage/ContentDigest.h"
#include "support/HeldPool.h"
#include "support/ManualSleep.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QThreadPool>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

using namespace keldra;
using namespace keldra::test;
using devserver::Fault;
using json::Json;
using Stage = ImportItem::Stage;

namespace {

using namespace std::chrono_literals;

constexpr char importsPath[] = "/api/private/mobile/imports";

// The coordinator bound to an account of the stand-in, whose clock the test moves on.
class ImportFlowTest : public ::testing::Test {
protected:
    ImportFlowTest()
    {
        imports.api = [this] { return backend.sharedClient(); };
        imports.openMemory = [this](QString memoryId, QString title) { opened.emplace_back(memoryId, title); };
        // Each duration is noted before the wait is handed to ManualSleep, so a test can check
        // what was asked for and then let it pass with advance().
        imports.sleep = [this](std::chrono::milliseconds duration, std::stop_token) {
            sleepsAsked.push_back(duration);
            return sleeps.sleeper()(duration);
        };
        // The functions above have to be set before this call, because binding an account already
        // sends a listing request.
        imports.setAccount(QStringLiteral("flow-account"));
        // The binding's reload, answered in the middle of a test, would merge an upload's draft
        // before the upload ends and start polling; one awaited here makes its answer stale.
        runTask(imports.refresh());
    }

    std::string importPath(const QString& id, const char* suffix = "") const
    {
        // The parentheses matter: they make a string of the slash and the id first. Without them
        // the slash would be added to a char pointer, which moves the pointer instead of joining
        // text.
        return importsPath + ('/' + id.toStdString()) + suffix;
    }

    // The address the file itself is sent to, apart from the API's paths, so a test can fail the
    // transfer and leave the calls around it alone.
    std::string storagePath(const QString& id) const
    {
        return "/storage/imports/demo-user/" + id.toStdString() + "/source";
    }

    // The QFile goes out of scope on return, which flushes and closes it, so the bytes are on disk
    // before the import reads them. Source files have a directory of their own, apart from the
    // coordinator's storage.
    QUrl writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(files.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QUrl::fromLocalFile(file.fileName());
    }

    // Imports one file and waits for its preview; the id of its item.
    QString staged(const QUrl& file, std::optional<ImportKind> kind = std::nullopt)
    {
        // The item is added before importFiles() returns, so its id can be read from the back of
        // the list; only the staging runs on. Staging may end in preview or in failed, and the
        // wait accepts both, so a test that needs the preview has to check for it.
        const std::size_t before = imports.items().size();
        imports.importFiles({file}, kind);
        EXPECT_EQ(imports.items().size(), before + 1);
        const QString id = imports.items().back().id;
        EXPECT_TRUE(waitUntil([&] { return imports.item(id)->stage.kind != Stage::Kind::staging; }));
        return id;
    }

    bool reaches(const QString& id, Stage::Kind kind)
    {
        // The item is looked up again on each poll and may be gone by then, so its presence is
        // tested before its stage.
        return waitUntil([&] { return imports.item(id) && imports.item(id)->stage.kind == kind; });
    }

    // This and records() dereference importRoot(), so an account has to be bound when they are
    // called.
    QString folderOf(const QString& id) const { return *imports.importRoot() + u'/' + id; }
    // Reads through a new store each time, so it shows what is on disk and not what the
    // coordinator remembers.
    std::vector<ImportUploadRecord> records() const { return ImportUploadRecordStore(*imports.importRoot()).load(); }

    // Five seconds on the server's clock are enough for a preparing draft to become ready. Nothing
    // is told to the coordinator, which learns of it with its next request.
    void prepareOnServer() { serverOffset += 5000; }

    // The synced memory row of a published import, with the columns asked.
    std::optional<devserver::ShapeLog::Row> memoryRow(const QString& id, std::vector<std::string> columns)
    {
        // The draft's memoryId names the row, so the item has to exist and hold a draft.
        return devserver::liveShapeRow(backend.server().shapeLog(), "demo-user", "Transcript",
                                       imports.item(id)->draft->memoryId.toStdString(), std::move(columns));
    }

    // Declared before backend, whose clock reads it for as long as the server runs; being atomic,
    // it can be read from another thread while the test moves it.
    std::atomic<std::int64_t> serverOffset{0};
    QTemporaryDir dir;
    QTemporaryDir files;
    AppStorageRoots roots{dir.filePath(QStringLiteral("support/")), dir.filePath(QStringLiteral("caches/"))};
    LocalWork localWork;
    TestBackend backend{60s, [this] { return std::chrono::system_clock::now() + std::chrono::milliseconds(serverOffset.load()); }};
    ManualSleep sleeps;
    std::vector<std::chrono::milliseconds> sleepsAsked;
    // Declared after the backend and the sleeps that its functions use, so that it is destroyed
    // before them.
    ImportCoordinator imports{roots, localWork};
    std::vector<std::pair<QString, QString>> opened;
};

// A notes file goes the main road: staged, previewed, uploaded, prepared, reviewed and saved as a
// memory that opens; the staged copy and its record go once the backend holds the file.
TEST_F(ImportFlowTest, ANotesFileBecomesAMemory)
{
    const QString id = staged(writeFile(QStringLiteral("Weekly sync.notes.md"), "# Weekly\n\nShip it.\n"));
    const ImportItem preview = *imports.item(id);
    ASSERT_EQ(preview.stage, Stage::of(Stage::Kind::preview)) << preview.stage.message.toStdString();
    // Only the last suffix is dropped: "Weekly sync.notes.md" becomes "Weekly sync.notes".
    EXPECT_EQ(preview.title, QStringLiteral("Weekly sync.notes"));
    EXPECT_EQ(preview.kind, ImportKind::notes);
    EXPECT_EQ(imports.presentedIds(), QStringList{id});
    EXPECT_EQ(imports.selectedId(), id);

    imports.setTitle(QStringLiteral("  Weekly sync\n"), id);
    imports.startUpload(id);
    // This and the next two checks need no wait: the stage, the record and the hold on local work
    // are in place when startUpload() returns.
    EXPECT_EQ(imports.item(id)->stage, Stage::of(Stage::Kind::uploading));
    EXPECT_EQ(records().size(), 1u) << "resumable from the moment it starts";
    EXPECT_TRUE(localWork.blockingReason().has_value()) << "the upload holds local work";
    ASSERT_TRUE(reaches(id, Stage::Kind::server));
    EXPECT_EQ(imports.item(id)->draft->state, ImportDraftState::preparing);
    EXPECT_TRUE(records().empty());
    EXPECT_FALSE(QFileInfo::exists(folderOf(id)));
    EXPECT_FALSE(localWork.blockingReason().has_value());
    EXPECT_TRUE(imports.isPolling());

    const auto created = backend.server().requests("POST", importsPath);
    ASSERT_EQ(created.size(), 1u);
    const Json body = Json::parse(created[0].body);
    EXPECT_EQ(body["title"], "Weekly sync") << "sent trimmed";
    EXPECT_EQ(body["platform"], "macos");
    EXPECT_EQ(body["sha256"].get<std::string>().size(), 64u);
    // A notes file has no recording date, and the key is then left out of the body, not sent as
    // null.
    EXPECT_FALSE(body.contains("recordedAt"));
    EXPECT_EQ(imports.item(id)->title, QStringLiteral("  Weekly sync\n")) << "the item keeps what was typed";

    prepareOnServer();
    // The server's clock has to move before the sleep ends, so that the poll this releases finds
    // the draft ready. The other way round, the poll could still see it preparing and go back to a
    // sleep that nobody advances.
    sleeps.advance(2s);
    ASSERT_TRUE(waitUntil([&] { return imports.item(id)->draft->state == ImportDraftState::ready; }));
    // The state comes with the listing and the content with a request of its own, hence a second
    // wait.
    ASSERT_TRUE(waitUntil([&] { return imports.details().contains(id); })) << "a presented ready draft loads its detail";
    ASSERT_TRUE(imports.details().at(id).content);
    EXPECT_EQ(imports.details().at(id).content->kind, ImportContent::Kind::notes);
    EXPECT_FALSE(imports.isPolling()) << "nothing is in progress any more";
    const std::string notes = imports.details().at(id).content->text.toStdString();

    runTask(imports.publish(id));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, imports.item(id)->draft->memoryId);
    // The memory opens under the trimmed title, although the item still holds the text as typed.
    EXPECT_EQ(opened[0].second, QStringLiteral("Weekly sync"));
    EXPECT_EQ(imports.item(id)->draft->state, ImportDraftState::published);
    EXPECT_TRUE(imports.presentedIds().isEmpty());
    EXPECT_EQ(imports.selectedId(), std::nullopt);

    const auto memory = memoryRow(id, {"name", "userNotes", "detailVersion"});
    ASSERT_TRUE(memory) << "the memory syncs";
    EXPECT_EQ(memory->at("name"), "Weekly sync");
    EXPECT_EQ(memory->at("userNotes"), notes) << "and opens with its notes";
    // Column values are optional, so this asks only that a version is set, whatever it is.
    EXPECT_TRUE(memory->at("detailVersion"));
}

// Each failed upload step leaves what is needed to try again, and says why in the item's words.
TEST_F(ImportFlowTest, AFailedTransferKeepsItsRecordAndCopyThroughTheSheetClosing)
{
    const QString id = staged(writeFile(QStringLiteral("Call.txt"), "hello there\n"));
    Fault forbidden;
    forbidden.status = 403;
    forbidden.body = "{}";
    // Only the transfer to storage fails. The create before it went through, so the resumed upload
    // later creates an id that the server already knows.
    backend.server().failNext("PUT", storagePath(id), forbidden);
    imports.startUpload(id);
    ASSERT_TRUE(reaches(id, Stage::Kind::failed));
    // A refusal by the storage address is told in this general sentence, without its status.
    EXPECT_EQ(imports.item(id)->stage.message, QStringLiteral("The upload didn't finish. Check your connection and try again."));
    EXPECT_EQ(records().size(), 1u);
    EXPECT_FALSE(localWork.blockingReason().has_value()) << "the lease ended with the upload";

    // Closing the sheet forgets the failed item but not the copy its record names. Keldra did not
    // quit, so the upload is not offered as stopped by a quit until the account is bound again;
    // then it resumes from the copy.
    imports.sheetDidClose();
    EXPECT_FALSE(imports.item(id));
    EXPECT_TRUE(QFileInfo(folderOf(id)).isDir());
    EXPECT_TRUE(imports.interruptedUploads().empty());
    EXPECT_EQ(imports.inProgressCount(), 0);
    // Interrupted uploads are read from disk when an account is bound, so binding it again does
    // what a restart would and brings back the record of the forgotten item.
    imports.deactivate();
    imports.setAccount(QStringLiteral("flow-account"));
    // The binding's reload, answered during the resumed upload, would merge its draft early.
    runTask(imports.refresh());
    EXPECT_TRUE(QFileInfo(folderOf(id)).isDir());
    ASSERT_EQ(imports.interruptedUploads().size(), 1u);
    // The upload leaves the interrupted list at once and becomes an item again under the same id.
    imports.resumeUpload(id);
    EXPECT_TRUE(imports.interruptedUploads().empty());
    EXPECT_TRUE(imports.presentedIds().isEmpty()) << "a resumed upload is not presented";
    ASSERT_TRUE(reaches(id, Stage::Kind::server));
    EXPECT_TRUE(records().empty());
    EXPECT_EQ(backend.server().requests("POST", importsPath).size(), 2u) << "create again: the same id answers";
}

TEST_F(ImportFlowTest, CompletionWaitsOnceForAFileTheBackendDoesNotSeeYet)
{
    const QString id = staged(writeFile(QStringLiteral("Later.txt"), "later\n"));
    Fault missing;
    missing.status = 409;
    missing.body = R"({"error":"Not there yet.","code":"upload_missing"})";
    // Queued for two requests, the first completion and its one repeat, so that the repeat is
    // refused as well.
    backend.server().failNext("POST", importPath(id, "/complete"), missing, 2);
    imports.startUpload(id);
    ASSERT_TRUE(waitUntil([&] { return !sleepsAsked.empty(); }));
    EXPECT_EQ(sleepsAsked, std::vector<std::chrono::milliseconds>{2s});
    // 1999 ms is one short of the 2 seconds asked for, so the wait has to go on and only one
    // completion has been sent. The last millisecond releases the second.
    sleeps.advance(1999ms);
    EXPECT_EQ(backend.server().requests("POST", importPath(id, "/complete")).size(), 1u);
    sleeps.advance(1ms);
    ASSERT_TRUE(reaches(id, Stage::Kind::failed));
    EXPECT_EQ(imports.item(id)->stage.message, QStringLiteral("Not there yet.")) << "the second refusal's own words";
    // Two and no more: after the second refusal the upload fails and does not wait again.
    EXPECT_EQ(backend.server().requests("POST", importPath(id, "/complete")).size(), 2u);
}

// The same file again is the backend's to spot: a live draft is offered to resume, and the new
// import goes back to preview without a record.
TEST_F(ImportFlowTest, ADuplicateFileReturnsToPreviewWithTheOffer)
{
    const QUrl file = writeFile(QStringLiteral("Twice.md"), "the same bytes\n");
    const QString first = staged(file);
    imports.startUpload(first);
    ASSERT_TRUE(reaches(first, Stage::Kind::server));
    // Staging the same file again gives a new id and a new folder. What the two imports share is
    // the bytes, and with them the hash sent on create.
    const QString second = staged(file);
    imports.startUpload(second);
    // Back to preview and not to failed: the refusal is kept in the item beside a stage from which
    // the upload can be started again.
    ASSERT_TRUE(reaches(second, Stage::Kind::preview));
    const ImportItem refused = *imports.item(second);
    ASSERT_TRUE(refused.refusal && refused.refusal->duplicate);
    EXPECT_EQ(refused.refusal->duplicate->action, ImportRefusal::Duplicate::Action::resume);
    EXPECT_EQ(refused.refusal->duplicate->id, first);
    EXPECT_TRUE(records().empty());
    EXPECT_TRUE(QFileInfo(folderOf(second)).isDir()) << "the copy stays for another try";

    imports.remove(second);
    EXPECT_FALSE(imports.item(second));
    EXPECT_FALSE(QFileInfo::exists(folderOf(second)));
}

// Chosen together, every file gets its row in the order chosen, refused ones with their refusal,
// however the stagings finish.
TEST_F(ImportFlowTest, FilesChosenTogetherEachKeepTheirRow)
{
    // The file speakers.vtt stands first and last, so a file chosen twice has to get two rows and
    // the count has to come to five.
    const QStringList names{QStringLiteral("speakers.vtt"), QStringLiteral("standup.srt"), QStringLiteral("latin1.txt"),
                            QStringLiteral("untimed.vtt"), QStringLiteral("speakers.vtt")};
    QList<QUrl> chosen;
    for (const QString& name : names)
        chosen.append(QUrl::fromLocalFile(QStringLiteral(KELDRA_IMPORT_FIXTURES "/") + name));
    imports.importFiles(chosen, std::nullopt);
    // Waits for all stagings in whatever order they end. An empty list would satisfy this at once,
    // which the check of the count below catches.
    ASSERT_TRUE(waitUntil([&] {
        return std::none_of(imports.items().begin(), imports.items().end(),
                            [](const ImportItem& item) { return item.stage.kind == Stage::Kind::staging; });
    }));
    ASSERT_EQ(imports.presentedIds().size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        const std::optional<ImportItem> item = imports.item(imports.presentedIds()[i]);
        ASSERT_TRUE(item) << i;
        EXPECT_EQ(item->sourceName, names[i]);
        // Only latin1.txt, at index 2, is refused, and its row stays between its neighbours
        // instead of being dropped or moved to the end.
        const bool refused = names[i] == QStringLiteral("latin1.txt");
        EXPECT_EQ(item->stage.kind, refused ? Stage::Kind::failed : Stage::Kind::preview) << names[i].toStdString();
    }
    EXPECT_EQ(imports.item(imports.presentedIds()[2])->stage.message,
              QStringLiteral("latin1.txt isn't UTF-8 text. Save it as UTF-8 and import it again."));
}

// A staging dropped before its worker runs leaves nothing on disk: the worker finds the import gone.
TEST_F(ImportFlowTest, AStagingCancelledBeforeItsWorkerRunsLeavesNothing)
{
    // Held before the import begins, so the staging is queued but cannot start until release().
    // That makes sure the sheet closes first, which a race between the two would not.
    HeldPool pool;
    imports.importFiles({writeFile(QStringLiteral("Dropped.md"), "# dropped\n")}, std::nullopt);
    const QString id = imports.items().back().id;
    imports.sheetDidClose();
    pool.release();
    // The queued worker has to run to its end before the folder is looked for; a missing folder
    // before that would prove nothing.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(folderOf(id)); }));
    EXPECT_TRUE(imports.items().empty());
}

// Edits carry the revision they were made against; a stale one is refused with the backend's draft,
// which is merged, and the text shows under the import. Discard forgets it.
TEST_F(ImportFlowTest, EditsPublishAndDiscardFollowTheRevision)
{
    const QString id = staged(writeFile(QStringLiteral("Plan.txt"), "plan\n"));
    imports.startUpload(id);
    ASSERT_TRUE(reaches(id, Stage::Kind::server));
    prepareOnServer();
    // An awaited refresh takes the place of advancing the poll's sleep: both ask the server again
    // after its clock has moved.
    runTask(imports.refresh());
    ASSERT_EQ(imports.item(id)->draft->state, ImportDraftState::ready);

    // A nullopt argument leaves its field alone: the body checked below has the revision and the
    // title and nothing else.
    runTask(imports.saveDraft(id, QStringLiteral("Plan B"), std::nullopt, std::nullopt));
    EXPECT_EQ(imports.item(id)->draft->title, QStringLiteral("Plan B"));
    // The save named revision 1, the one it was made against, and its answer brought 2, which the
    // next change has to name.
    EXPECT_EQ(imports.item(id)->draft->revision, 2);
    const auto patched = backend.server().requests("PATCH", importPath(id));
    ASSERT_EQ(patched.size(), 1u);
    EXPECT_EQ(Json::parse(patched[0].body), Json::parse(R"({"revision":1,"title":"Plan B"})"));

    Fault conflict;
    conflict.status = 409;
    // Copied from the item's own draft so that the id matches and the reply merges into this item;
    // only the revision and the title differ.
    auto stale = *imports.item(id)->draft;
    stale.revision = 7;
    stale.title = QStringLiteral("Changed elsewhere");
    Json staleJson;
    to_json(staleJson, stale);
    conflict.body = Json{{"error", "Changed."}, {"code", "conflict"}, {"draft", staleJson}}.dump();
    backend.server().failNext("POST", importPath(id, "/publish"), conflict);
    // The refusal ends in saveErrors() and not in an exception, or runTask() would throw here.
    runTask(imports.publish(id));
    EXPECT_EQ(imports.saveErrors().at(id), QStringLiteral("This import changed since you opened it. Check it and save again."));
    EXPECT_EQ(imports.item(id)->draft->revision, 7) << "the backend's draft is merged";
    EXPECT_TRUE(opened.empty());

    // Returns before the server has answered, so the item's removal has to be waited for.
    imports.discard(id);
    ASSERT_TRUE(waitUntil([&] { return !imports.item(id); }));
    EXPECT_TRUE(imports.activityEntries().empty());
}

// The detail asked when the draft became ready, answered after a conflict brought a newer revision,
// does not take the draft back to the older one.
TEST_F(ImportFlowTest, AReplyOfAnOlderRevisionAnsweredLateIsNotMerged)
{
    const QString id = staged(writeFile(QStringLiteral("Late.txt"), "late\n"));
    imports.startUpload(id);
    ASSERT_TRUE(reaches(id, Stage::Kind::server));
    prepareOnServer();
    Fault late;
    // With a delay and neither status nor body, the fault holds back the server's own answer
    // instead of replacing it.
    late.delay = std::chrono::milliseconds(500);
    backend.server().failNext("GET", importPath(id), late);
    // The refresh that finds the draft ready also asks for its detail, as the import is presented,
    // but it does not wait for the answer. That leaves room for the conflict below to come first.
    runTask(imports.refresh());
    ASSERT_EQ(imports.item(id)->draft->state, ImportDraftState::ready);
    ASSERT_TRUE(imports.details().empty()) << "the detail is still on its way";

    auto newer = *imports.item(id)->draft;
    newer.revision = 7;
    Json newerJson;
    to_json(newerJson, newer);
    Fault conflict;
    conflict.status = 409;
    conflict.body = Json{{"error", "Changed."}, {"code", "conflict"}, {"draft", newerJson}}.dump();
    backend.server().failNext("POST", importPath(id, "/publish"), conflict);
    runTask(imports.publish(id));
    ASSERT_EQ(imports.item(id)->draft->revision, 7);
    // The late detail is still kept for showing; only the older draft that came with it is not
    // merged, as the next check proves.
    ASSERT_TRUE(waitUntil([&] { return imports.details().contains(id); }));
    EXPECT_EQ(imports.item(id)->draft->revision, 7);
}

TEST_F(ImportFlowTest, ResumingAnUploadWhoseCopyIsGoneDropsItsRecord)
{
    const QString root = *imports.importRoot();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ImportUploadRecordStore(root).upsert({id, ImportKind::notes, QStringLiteral("Gone.txt"), id + QStringLiteral("/source.txt"),
        3, QString(64, u'0'), QStringLiteral("Gone"), std::nullopt});
    // The fixture has already bound the account, so a record written past the coordinator is seen
    // only after unbinding and binding again.
    imports.deactivate();
    imports.setAccount(QStringLiteral("flow-account"));
    ASSERT_EQ(imports.interruptedUploads().size(), 1u);
    // The record names a file that was never written. Finding it missing takes no request, so the
    // notice, the dropped record and the absent item are checked without a wait.
    imports.resumeUpload(id);
    EXPECT_EQ(imports.notice(), QStringLiteral("Gone.txt is no longer staged. Import it again."));
    EXPECT_TRUE(records().empty());
    EXPECT_FALSE(imports.item(id));
}

} // namespace

namespace {

// A recording is measured after staging and sends the date its container holds.
TEST_F(ImportFlowTest, ARecordingCarriesItsLengthAndDate)
{
    QFile::copy(QStringLiteral(KELDRA_IMPORT_FIXTURES "/meeting.m4a"), files.filePath(QStringLiteral("Weekly sync.m4a")));
    const QString id = staged(QUrl::fromLocalFile(files.filePath(QStringLiteral("Weekly sync.m4a"))));
    const ImportItem preview = *imports.item(id);
    ASSERT_EQ(preview.kind, ImportKind::audio);
    // staged() waits only for the staging to end, so the length has to be there by the time the
    // item leaves that stage.
    ASSERT_TRUE(preview.audioDuration);
    EXPECT_NEAR(*preview.audioDuration, 2.86, 0.05);
    imports.startUpload(id);
    ASSERT_TRUE(reaches(id, Stage::Kind::server));
    const auto created = backend.server().requests("POST", importsPath);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(Json::parse(created[0].body)["recordedAt"], "2025-03-04T09:15:00Z");
    EXPECT_EQ(Json::parse(created[0].body)["kind"], "audio");

    // Saved, its memory syncs with the reviewed lines as its transcript.
    prepareOnServer();
    sleeps.advance(2s);
    // A detail can be held without content, so waiting for the id alone would not be enough to
    // read the lines.
    ASSERT_TRUE(waitUntil([&] { return imports.details().contains(id) && imports.details().at(id).content; }));
    // A copy, so that the comparison after publishing does not depend on what is left in details()
    // by then.
    const std::vector<ImportLine> lines = imports.details().at(id).content->lines;
    ASSERT_FALSE(lines.empty());
    runTask(imports.publish(id));
    const auto memory = memoryRow(id, {"rawOutput", "output"});
    ASSERT_TRUE(memory && memory->at("rawOutput") && memory->at("output"));
    const Json raw = Json::parse(*memory->at("rawOutput"));
    ASSERT_EQ(raw.size(), lines.size());
    // The raw output is a JSON array with one string per line of the transcript, each opening with
    // its range of times; the first line runs from 0 to 4 seconds.
    EXPECT_EQ(raw[0], "[00:00:00.000 --> 00:00:04.000] " + lines[0].text.toStdString());
    const Json segments = Json::parse(*memory->at("output"));
    // The other column holds the lines as objects, and the second is compared because its start is
    // not simply zero.
    EXPECT_EQ(segments[1]["speaker"], lines[1].speaker->toStdString());
    EXPECT_EQ(segments[1]["startSeconds"], lines[1].start);
}

// "Save to Memories" with a title typed and never entered saves it first, then publishes with the
// revision that save made, so the memory gets the typed title.
TEST_F(ImportFlowTest, ATitleTypedWithoutReturnIsSavedBeforePublishing)
{
    const QString id = staged(writeFile(QStringLiteral("Retro.txt"), "retro\n"));
    imports.startUpload(id);
    ASSERT_TRUE(reaches(id, Stage::Kind::server));
    prepareOnServer();
    runTask(imports.refresh());
    ASSERT_EQ(imports.item(id)->draft->state, ImportDraftState::ready);

    // Given a title, publish() makes two requests in order: a PATCH with the trimmed title against
    // revision 1, then the publish with revision 2, which the PATCH brought.
    runTask(imports.publish(id, QStringLiteral(" Team retro ")));
    const auto patched = backend.server().requests("PATCH", importPath(id));
    ASSERT_EQ(patched.size(), 1u);
    EXPECT_EQ(Json::parse(patched[0].body), Json::parse(R"({"revision":1,"title":"Team retro"})"));
    const auto published = backend.server().requests("POST", importPath(id, "/publish"));
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(Json::parse(published[0].body)["revision"], 2);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].second, QStringLiteral("Team retro"));

    // A save the backend refuses publishes nothing: the old title would win.
    const QString other = staged(writeFile(QStringLiteral("Other.txt"), "other\n"));
    imports.startUpload(other);
    ASSERT_TRUE(reaches(other, Stage::Kind::server));
    prepareOnServer();
    runTask(imports.refresh());
    Fault refused;
    refused.status = 500;
    refused.body = "down";
    refused.contentType = "text/plain";
    backend.server().failNext("PATCH", importPath(other), refused);
    runTask(imports.publish(other, QStringLiteral("Renamed")));
    EXPECT_TRUE(imports.saveErrors().contains(other));
    EXPECT_TRUE(backend.server().requests("POST", importPath(other, "/publish")).empty());
    // A refused save also has to end the saving state, or the import would go on showing as being
    // saved.
    EXPECT_EQ(imports.savingId(), std::nullopt);
}

// Edits and a publish asked while a save is on its way wait for its answer and carry the revision it
// made: sent at once, each would name the revision that save replaces and be refused as stale. A
// title the save before already sent is not sent again.
TEST_F(ImportFlowTest, EditsAskedDuringASaveCarryTheRevisionItMade)
{
    const QString id = staged(writeFile(QStringLiteral("Review.txt"), "review\n"));
    imports.startUpload(id);
    ASSERT_TRUE(reaches(id, Stage::Kind::server));
    prepareOnServer();
    runTask(imports.refresh());
    ASSERT_EQ(imports.item(id)->draft->state, ImportDraftState::ready);

    // A QCoro task starts running when its function is called, so all three are under way before
    // the first is awaited. Awaiting each one before making the next would never let them overlap.
    auto title = imports.saveDraft(id, QStringLiteral("Sprint review"), std::nullopt, std::nullopt);
    auto workspace = imports.saveDraft(id, std::nullopt, std::optional<QString>(QStringLiteral("ws-1")), std::nullopt);
    auto publish = imports.publish(id, QStringLiteral("Sprint review"));
    runTask(std::move(title));
    runTask(std::move(workspace));
    runTask(std::move(publish));

    const auto patched = backend.server().requests("PATCH", importPath(id));
    // Two and not three, as the publish has no new title to send. The revisions form a chain: the
    // title is saved against 1 and gives 2, the workspace is saved against 2 and gives 3, and the
    // publish names 3.
    ASSERT_EQ(patched.size(), 2u);
    EXPECT_EQ(Json::parse(patched[0].body), Json::parse(R"({"revision":1,"title":"Sprint review"})"));
    EXPECT_EQ(Json::parse(patched[1].body), Json::parse(R"({"revision":2,"workspaceId":"ws-1"})"));
    const auto published = backend.server().requests("POST", importPath(id, "/publish"));
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(Json::parse(published[0].body)["revision"], 3);
    EXPECT_FALSE(imports.saveErrors().contains(id));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].second, QStringLiteral("Sprint review"));
}

} // namespace

namespace {

// The stand-in's scripted faults on each upload step, and what the item says after them.
TEST_F(ImportFlowTest, UploadFaultsEndInTheirSentences)
{
    // One row is one fault on one step: the method and the suffix choose the request that fails,
    // and the stage and the message are what the item has to end in. Rows that end on the server
    // have an empty message.
    struct Case {
        const char* name;
        const char* method;
        const char* suffix; // after the import's path; "storage" for the signed address
        Fault fault;
        Stage::Kind stage;
        const char* message;
    };
    const auto fault = [](int status, std::string body, std::string type = "application/json") {
        Fault made;
        made.status = status;
        made.body = std::move(body);
        made.contentType = std::move(type);
        return made;
    };
    Fault slow;
    slow.delay = std::chrono::milliseconds(300);
    // The status says 200 but the body is cut short, so a check of the status alone would take the
    // transfer for done.
    Fault dropped = fault(200, std::string(4096, 'x'), "application/octet-stream");
    dropped.truncateBody = true;
    const char* transfer = "The upload didn't finish. Check your connection and try again.";
    // The 401 hits a single create and the row still ends on the server, so the request has to be
    // tried again without the user. A refusal in JSON is shown in its own words; the plain-text
    // 500 has none to quote and gets the general sentence.
    const Case cases[] = {
        {"401 once", "POST", "create", fault(401, R"({"error":"expired"})"), Stage::Kind::server, ""},
        {"refused create", "POST", "create", fault(403, R"({"error":"Imports are off for this workspace.","code":"forbidden"})"),
         Stage::Kind::failed, "Imports are off for this workspace."},
        {"plain-text 500 on complete", "POST", "/complete", fault(500, "down", "text/plain"), Stage::Kind::failed,
         "Something went wrong. Please try again."},
        {"500 on the transfer", "PUT", "storage", fault(500, "down", "text/plain"), Stage::Kind::failed, transfer},
        {"dropped mid-upload", "PUT", "storage", dropped, Stage::Kind::failed, transfer},
        {"slow upload", "PUT", "storage", slow, Stage::Kind::server, ""},
    };
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++file;
        // Each file holds its row's number, so no two have the same bytes; the server could refuse
        // equal ones as duplicates and the row would end in preview.
        const QString id = staged(writeFile(QStringLiteral("fault-%1.txt").arg(file), QByteArray::number(file)));
        const std::string suffix = c.suffix;
        // "create" and "storage" are names for whole paths and are not appended to anything; other
        // suffixes follow the import's own path.
        const std::string path = suffix == "create" ? std::string(importsPath)
            : suffix == "storage"                   ? storagePath(id)
                                                    : importPath(id, c.suffix);
        backend.server().failNext(c.method, path, c.fault);
        imports.startUpload(id);
        ASSERT_TRUE(reaches(id, c.stage));
        EXPECT_EQ(imports.item(id)->stage.message, QString::fromUtf8(c.message));
        EXPECT_EQ(records().size() == 0, c.stage == Stage::Kind::server) << "a failed upload keeps its record";
        // The records are counted for the whole account, so each row has to clear its own. A
        // record left by a failed row would break the check of a later one that succeeds.
        imports.discardUpload(id);
        imports.remove(id);
    }
}

// A listed draft in a state the program does not know fails the page, as the backend's list is
// read whole; a detail answered 404 forgets the import and says so.
TEST_F(ImportFlowTest, AnUnknownStateOrAMissingDraftChangesWhatIsShown)
{
    const QString id = staged(writeFile(QStringLiteral("Known.txt"), "known\n"));
    imports.startUpload(id);
    ASSERT_TRUE(reaches(id, Stage::Kind::server));
    const ImportDraft before = *imports.item(id)->draft;

    Json odd;
    to_json(odd, before);
    // Only the state is altered, so nothing else in the draft can be the reason the page fails.
    odd["state"] = "archived";
    Fault unknown;
    unknown.status = 200;
    unknown.body = Json{{"items", Json::array({odd})}}.dump();
    backend.server().failNext("GET", importsPath, unknown);
    runTask(imports.refresh());
    // The listing is refused without a trace: the item keeps its draft and refresh() does not
    // throw.
    EXPECT_EQ(*imports.item(id)->draft, before);

    Fault gone;
    gone.status = 404;
    gone.body = R"({"error":"Not found","code":"not_found"})";
    backend.server().failNext("GET", importPath(id), gone);
    runTask(imports.loadDetail(id));
    EXPECT_EQ(imports.notice(), QStringLiteral("This import is no longer available."));
    EXPECT_FALSE(imports.item(id));
    // The import also has to leave the presented ids, which would otherwise name an item that no
    // longer exists.
    EXPECT_FALSE(imports.presentedIds().contains(id));
}

} // namespace

namespace {

// Each File › Import choice opens the panel of its kind and imports what was chosen with that
// kind; documents become notes through their own panel, notebooks go to the notebook import, and
// nothing but the notebook choice works while no account is bound.
TEST_F(ImportFlowTest, MenuChoicesImportByKind)
{
    std::vector<std::optional<ImportKind>> panels;
    // The closures below capture this by reference, so what a panel returns is set just before
    // each choice.
    QList<QUrl> chosen;
    int documentPanels = 0;
    int notebooks = 0;
    imports.setChoose([&](std::optional<ImportKind> kind) {
        panels.push_back(kind);
        return chosen;
    });
    imports.chooseDocumentFiles = [&] {
        ++documentPanels;
        return chosen;
    };
    imports.chooseNotebook = [&] { ++notebooks; };

    // The bytes after the second percent sign are not valid UTF-8, so this file reaches the
    // preview only if it is not read as text.
    chosen = {writeFile(QStringLiteral("Plan.pdf"), "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj <<>> endobj\ntrailer <<>>\n%%EOF\n")};
    imports.choose(ImportMenuChoice::document);
    EXPECT_EQ(documentPanels, 1);
    ASSERT_EQ(imports.items().size(), 1u);
    const QString pdf = imports.items()[0].id;
    ASSERT_TRUE(reaches(pdf, Stage::Kind::preview));
    EXPECT_EQ(imports.item(pdf)->kind, ImportKind::notes);
    EXPECT_EQ(imports.item(pdf)->staged->preview.kind, ImportPreview::Kind::document);

    chosen = {writeFile(QStringLiteral("Talk.txt"), "00:00:01.000 --> 00:00:02.000\nHello\n")};
    imports.choose(ImportMenuChoice::transcript);
    const QString transcript = imports.items().back().id;
    ASSERT_TRUE(reaches(transcript, Stage::Kind::preview));
    EXPECT_EQ(imports.item(transcript)->kind, ImportKind::transcript) << "the kind asked for, where the file allows it";

    chosen = {};
    imports.choose(ImportMenuChoice::audio);
    imports.choose(ImportMenuChoice::notes);
    // The document choice is missing from this list because it went through chooseDocumentFiles
    // and not through the panel by kind.
    EXPECT_EQ(panels, (std::vector<std::optional<ImportKind>>{ImportKind::transcript, ImportKind::audio, ImportKind::notes}));
    EXPECT_EQ(imports.items().size(), 2u) << "a cancelled panel imports nothing";

    imports.deactivate();
    imports.choose(ImportMenuChoice::audio);
    imports.choose(ImportMenuChoice::notebook);
    // Still three: without an account the audio choice does not even open its panel, while the
    // notebook choice is passed on.
    EXPECT_EQ(panels.size(), 3u);
    EXPECT_EQ(notebooks, 1);
}

TEST(ImportOpenPanelTest, TheDefaultChoosersOfferTheKindsFiles)
{
    QTemporaryDir dir;
    AppStorageRoots roots{dir.filePath(QStringLiteral("support/")), dir.filePath(QStringLiteral("caches/"))};
    LocalWork work;
    ImportCoordinator imports(roots, work);
    std::vector<std::pair<QStringList, QString>> panels;
    // Takes the place of the dialog: it notes what would be offered and returns no files, as a
    // cancelled panel does. No account is bound here, so the default choosers have to work without
    // one.
    imports.presentOpenPanel = [&](QStringList globs, QString message) {
        panels.emplace_back(globs, message);
        return QList<QUrl>{};
    };
    EXPECT_TRUE(imports.defaultChooseDocumentFiles().isEmpty());
    imports.defaultChoose(ImportKind::audio);
    imports.defaultChoose(std::nullopt);
    ASSERT_EQ(panels.size(), 3u);
    // The entries follow the order of the calls: documents first, then audio, then nullopt, which
    // offers the files of all the kinds at once.
    EXPECT_TRUE(panels[0].first.contains(QStringLiteral("*.pdf")));
    EXPECT_FALSE(panels[0].first.contains(QStringLiteral("*.m4a")));
    EXPECT_EQ(panels[0].second, QStringLiteral("Choose PDF or Word documents to import into Memories."));
    EXPECT_TRUE(panels[1].first.contains(QStringLiteral("*.m4a")));
    EXPECT_EQ(panels[1].second, QStringLiteral("Choose recordings to import into Memories."));
    EXPECT_TRUE(panels[2].first.contains(QStringLiteral("*.pdf")) && panels[2].first.contains(QStringLiteral("*.vtt")));
    EXPECT_EQ(panels[2].second, QStringLiteral("Choose recordings, notes, documents or transcriptions to import into Memories."));
}


// The panel opens on the user's home folder, whatever folder the program was started from.
TEST(ImportOpenPanelTest, ThePanelOpensOnTheHomeFolder)
{
    QTemporaryDir home;
    // The environment belongs to the whole process, so the old value is kept and put back once the
    // panel has closed.
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    QString shown;
    // The panel is modal and importOpenPanel() returns only when it closes, so the look inside has
    // to be queued beforehand. A timer of 0 fires once the dialog runs its event loop.
    QTimer::singleShot(0, [&] {
        if (auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            shown = panel->directory().absolutePath();
            // Ends the dialog's loop; without it the call below would not return.
            panel->reject();
        }
    });
    EXPECT_TRUE(importOpenPanel(nullptr, {QStringLiteral("*.md")}, QStringLiteral("Choose notes")).isEmpty());
    qputenv("HOME", oldHome);
    EXPECT_EQ(shown, QDir(home.path()).absolutePath());
}

// Names typed in the panel are each chosen once, in the order typed, though the panel's own list
// loses some of them on the way.
TEST(ImportOpenPanelTest, EveryTypedNameIsChosenOnce)
{
    QTemporaryDir home;
    const QStringList names{QStringLiteral("speakers.vtt"), QStringLiteral("standup.srt"), QStringLiteral("latin1.txt"),
                            QStringLiteral("untimed.vtt")};
    for (const QString& name : names)
        QFile::copy(QStringLiteral(KELDRA_IMPORT_FIXTURES "/") + name, home.filePath(name));
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    QTimer::singleShot(0, [&] {
        auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // These are the object names inside Qt's own file dialog; a dialog drawn by the platform
        // would have no such child widgets.
        auto* rows = panel ? panel->findChild<QAbstractItemView*>(QStringLiteral("listView")) : nullptr;
        auto* field = panel ? panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        // The dialog fills its list in the background, so typing waits until all four files are
        // shown. The pointers are tested first because the wait uses them.
        if (!rows || !field || !waitUntil([&] { return rows->model()->rowCount(rows->rootIndex()) == names.size(); })) {
            // A panel that is there has to be closed on this path too, or the test would hang
            // inside the modal call instead of failing.
            ADD_FAILURE() << "the panel shows the folder's files";
            if (panel)
                panel->reject();
            return;
        }
        field->setFocus();
        // Several names are typed in quotes with spaces between them. The first is typed again at
        // the end, and has to come back once, in its first place.
        QTest::keyClicks(field, QStringLiteral("\"speakers.vtt\" \"standup.srt\" \"latin1.txt\" \"untimed.vtt\" \"speakers.vtt\""));
        QTest::keyClick(field, Qt::Key_Return);
    });
    // The transcript patterns have to let .vtt, .srt and .txt through, or the four rows awaited
    // above would not all appear.
    const QList<QUrl> chosen = importOpenPanel(nullptr, import_kinds::nameGlobs(ImportKind::transcript), QStringLiteral("Choose"));
    qputenv("HOME", oldHome);
    QStringList chosenNames;
    for (const QUrl& file : chosen)
        chosenNames.append(QFileInfo(file.toLocalFile()).fileName());
    // Comparing the joined names checks the order, the missing ones and the repeated ones in a
    // single step.
    EXPECT_EQ(chosenNames.join(u' ').toStdString(), names.join(u' ').toStdString());
}

} // namespace
