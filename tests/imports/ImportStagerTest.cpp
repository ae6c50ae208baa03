/*
 * Exercises import staging and the upload record list against real temporary directories. The
 * first fixture feeds source files to a stager and checks the copy, its digest, permissions and
 * preview, or else the intake error that was thrown. The second writes, reloads and damages
 * `uploads.json`, the file that sits beside the per-import folders under the same kind of root. An
 * import id ties the two halves together: it names the staged folder and begins the relative path
 * held in a record. Each test gets fresh directories from its fixture, so no state passes between
 * tests.
 */
#include "imports/ImportIntakeError.h"
#include "imports/ImportStager.h"
#include "imports/ImportUploadRecordStore.h"
#include "core/JsonCoder.h"
#include "platform/FileDigest.h"
#include "platform/FileManager.h"
#include "storage/ContentDigest.h"
#include "support/FileModes.h"
#include "support/RunTask.h"
#include "support/TempFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace keldra;
using namespace keldra::test;

namespace {

// Gives a lowercase, hyphenated UUID without braces. The id becomes a folder name under the root,
// and the stager refuses ids of other shapes, so tests that expect success take their ids from
// here.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A file that can't be opened also yields an empty array, so comparing the result with non-empty
// bytes proves that the file exists as well as what it holds.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ImportStagerTest : public ::testing::Test {
protected:
    QString source(const QString& name, const QByteArray& bytes) { return writeFileIn(sources, name, bytes).toLocalFile(); }

    StagedImportFile stage(const QString& path, const QString& id) { return runTask(stager.stage(path, id)); }

    // The intake error staging the file gives; none when it stages.
    std::optional<ImportIntakeError> refusal(const QString& path, const QString& id = newId())
    {
        // Only an intake error becomes a return value. Any other exception escapes and fails the
        // test, so a storage fault can't pass for a refusal.
        try {
            stage(path, id);
        } catch (const ImportIntakeError& error) {
            return error;
        }
        return std::nullopt;
    }

    // A file of that size without writing its bytes.
    QString sparse(const QString& name, qint64 size)
    {
        // Resizing a new file extends it with zero bytes, which keeps the size-limit cases quick.
        // Zero bytes are also valid UTF-8, so a text file made this way can fail on its size but
        // not on its encoding.
        const QString path = sources.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(size));
        return path;
    }

    // Members are built in declaration order: `root` is derived from `support`, and `stager` takes
    // `root`, so these lines can't be reordered freely. `QTemporaryDir` creates only `support`
    // itself; the `imports/` path below it doesn't exist until something is written there.
    QTemporaryDir sources;
    QTemporaryDir support;
    QString root = support.filePath(QStringLiteral("imports/") + sha256Hex(QStringLiteral("account-1")));
    ImportStager stager{root};
};

TEST_F(ImportStagerTest, StagesACopyWithDigestKindsAndPreview)
{
    const QByteArray audio(4096, 'a');
    const QString id = newId();
    const auto staged = stage(source(QStringLiteral("Take 1.M4A"), audio), id);
    EXPECT_EQ(staged.sourceName, QStringLiteral("Take 1.M4A"));
    // The staged name is fixed apart from the extension, which is lowercased: `Take 1.M4A` becomes
    // `source.m4a`, while `sourceName` keeps the user's spelling.
    EXPECT_EQ(staged.stagedPath, root + u'/' + id + QStringLiteral("/source.m4a"));
    EXPECT_EQ(readAll(staged.stagedPath), audio);
    EXPECT_EQ(staged.byteCount, 4096);
    EXPECT_EQ(staged.sha256, QString::fromLatin1(QCryptographicHash::hash(audio, QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(staged.kinds, std::vector{ImportKind::audio});
    EXPECT_EQ(staged.preview, ImportPreview{ImportPreview::Kind::audio});
    EXPECT_EQ(modeOf(root + u'/' + id), 0700);
    EXPECT_EQ(modeOf(staged.stagedPath), 0600);

    const auto notes = stage(source(QStringLiteral("Notes.MD"), "\xEF\xBB\xBF# Plan\nShip it"), newId());
    EXPECT_TRUE(notes.stagedPath.endsWith(QStringLiteral("/source.md")));
    EXPECT_EQ(notes.kinds, std::vector{ImportKind::notes});
    EXPECT_EQ(notes.preview.kind, ImportPreview::Kind::text);
    EXPECT_EQ(notes.preview.text, QStringLiteral("# Plan\nShip it"));
    // One mark is removed; a second is the file's own text.
    const auto twice = stage(source(QStringLiteral("Twice.md"), "\xEF\xBB\xBF\xEF\xBB\xBF# Plan"), newId());
    EXPECT_EQ(twice.preview.text, QChar(0xFEFF) + QStringLiteral("# Plan"));
    // The count covers the bytes on disk, including the mark that the preview drops: 3 for the
    // mark, 6 for `# Plan`, 1 for the newline and 7 for `Ship it`.
    EXPECT_EQ(notes.byteCount, 17);

    const auto subtitles = stage(source(QStringLiteral("call.vtt"), "WEBVTT\n\n00:01.000 --> 00:02.500\nAna: Hi\n"), newId());
    ASSERT_EQ(subtitles.preview.subtitleLines.size(), 1u);
    EXPECT_EQ(subtitles.preview.subtitleLines[0].speaker, QStringLiteral("Ana"));
    EXPECT_EQ(subtitles.preview.subtitleProblem, std::nullopt);

    // These times lack the milliseconds that SRT cues carry, so no line is parsed. That is
    // reported in the preview rather than thrown, and the file still stages.
    const auto broken = stage(source(QStringLiteral("call.srt"), "1\n00:01 --> 00:02\nHi\n"), newId());
    EXPECT_TRUE(broken.preview.subtitleLines.empty());
    EXPECT_EQ(broken.preview.subtitleProblem,
              QStringLiteral("This file looks like subtitles, but no timed lines could be read."));
    // A `.txt` file may be notes or a transcript, so both kinds are offered. Text without cues is
    // ordinary here and must not raise the subtitle problem that a `.srt` file gets.
    const auto plain = stage(source(QStringLiteral("memo.txt"), "Alice: hello"), newId());
    EXPECT_EQ(plain.kinds, (std::vector{ImportKind::notes, ImportKind::transcript}));
    EXPECT_EQ(plain.preview.subtitleProblem, std::nullopt);

    // Documents are not read here: the backend extracts their text.
    EXPECT_EQ(stage(source(QStringLiteral("brief.pdf"), "\xFF\xFE not text"), newId()).preview.kind,
              ImportPreview::Kind::document);
}

TEST_F(ImportStagerTest, RefusesWhatCannotBeImported)
{
    using Kind = ImportIntakeError::Kind;
    QDir(sources.path()).mkdir(QStringLiteral("Folder.txt"));
    // The files are created while this list is built, before the loop stages any of them.
    // `Folder.txt` has a supported extension, so its refusal must come from its being a directory.
    // In `latin.txt` the final byte 0xE9 opens a three-byte UTF-8 sequence that never continues.
    // The two `big` files are each one byte over their limit.
    const std::vector<std::tuple<QString, Kind, const char*>> cases{
        {sources.filePath(QStringLiteral("Folder.txt")), Kind::directory,
            "Folder.txt is a folder. Choose the files inside it instead."},
        {source(QStringLiteral("clip.mov"), "x"), Kind::unsupported,
            "clip.mov isn't a supported file. Import recordings, Markdown or text notes, PDF or Word documents, or "
            "VTT/SRT transcriptions."},
        {source(QStringLiteral("blank.txt"), ""), Kind::empty, "blank.txt is empty."},
        {source(QStringLiteral("latin.txt"), "caf\xE9"), Kind::notUTF8,
            "latin.txt isn't UTF-8 text. Save it as UTF-8 and import it again."},
        {sparse(QStringLiteral("big.md"), 1'000'001), Kind::tooLarge, "big.md is larger than the 1 MB limit."},
        {sparse(QStringLiteral("big.mp3"), 52'428'801), Kind::tooLarge, "big.mp3 is larger than the 52.4 MB limit."},
        {sources.filePath(QStringLiteral("gone.txt")), Kind::unreadable, "gone.txt couldn't be read."},
    };
    for (const auto& [path, kind, message] : cases) {
        const auto error = refusal(path);
        ASSERT_TRUE(error) << message;
        EXPECT_EQ(error->kind(), kind) << message;
        EXPECT_EQ(error->userMessage(), QString::fromUtf8(message));
    }
    // Limits are inclusive: a note of exactly 1,000,000 bytes stages, while the 1,000,001-byte one
    // above is refused. The PDF has its own, larger limit.
    EXPECT_FALSE(refusal(sparse(QStringLiteral("edge.md"), 1'000'000)));
    EXPECT_FALSE(refusal(sparse(QStringLiteral("edge.pdf"), 26'214'400)));
}

TEST_F(ImportStagerTest, FailedChecksKeepOrDropTheFolderAsTheyShould)
{
    const QString emptyId = newId();
    // The returned error is ignored because only the state left on disk matters here. An empty
    // source leaves its import folder behind, while a missing source leaves none.
    refusal(source(QStringLiteral("blank.txt"), ""), emptyId);
    // The coordinator drops it with the import, or the next binding does.
    EXPECT_TRUE(QFileInfo(stager.folderOf(emptyId)).isDir());
    const QString goneId = newId();
    refusal(sources.filePath(QStringLiteral("missing.md")), goneId);
    EXPECT_FALSE(QFileInfo::exists(stager.folderOf(goneId)));
}

TEST_F(ImportStagerTest, PipesAndForeignIdsNeverReachTheDisk)
{
    // A pipe never ends: copying it would hang staging.
    const QString pipe = sources.filePath(QStringLiteral("notes.txt"));
    ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    const auto error = refusal(pipe);
    ASSERT_TRUE(error);
    // The pipe is named `notes.txt`, a supported extension, so this kind shows that the refusal
    // rests on what the path is and not on its name.
    EXPECT_EQ(error->kind(), ImportIntakeError::Kind::unreadable);

    const QString file = source(QStringLiteral("memo.txt"), "hello");
    // Each id is paired with a file that would otherwise stage, so the id alone causes the
    // refusal. The last one has the length and hyphens of a UUID but uppercase letters, unlike
    // those from `newId()`.
    for (const QString& id : {QStringLiteral("../escape"), QStringLiteral(""), QStringLiteral("ABCDEF00-0000-0000-0000-000000000000")})
        EXPECT_TRUE(refusal(file, id)) << id.toStdString();
    // Joined to the root, `../escape` would climb out of the account's folder and land at
    // `imports/escape`, so that is the place to look for a stray copy.
    EXPECT_FALSE(QFileInfo::exists(support.filePath(QStringLiteral("imports/escape"))));
}

TEST_F(ImportStagerTest, RemovalNeverFollowsLinks)
{
    QTemporaryDir outside;
    writeFileIn(outside, QStringLiteral("precious.txt"), "keep");
    const QString kept = newId();
    const QString orphan = newId();
    const QString linked = newId();
    stage(source(QStringLiteral("a.txt"), "a"), kept);
    stage(source(QStringLiteral("b.txt"), "b"), orphan);
    // The link takes the place of an import folder. It must come after the two stagings, because
    // they create the root and a link can't be made in a missing directory.
    ASSERT_TRUE(QFile::link(outside.path(), stager.folderOf(linked)));
    ImportUploadRecordStore(root).write({});

    stager.remove(linked);
    // `kept` is the only id passed, so `orphan` goes. `uploads.json` is in the same directory but
    // isn't an import folder, and must survive the sweep.
    stager.removeOrphans({kept});
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("precious.txt"))));
    EXPECT_TRUE(QFileInfo(stager.folderOf(kept)).isDir());
    EXPECT_FALSE(QFileInfo::exists(stager.folderOf(orphan)));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/uploads.json")));

    // An empty list means that nothing is kept, not that there is nothing to do: the folder spared
    // by the previous call is now removed.
    stager.removeOrphans({});
    EXPECT_FALSE(QFileInfo::exists(stager.folderOf(kept)));
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("precious.txt"))));
}

TEST_F(ImportStagerTest, DigestsAndAccountKeys)
{
    EXPECT_EQ(fileSha256Hex(source(QStringLiteral("abc"), "abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_THROW(fileSha256Hex(sources.filePath(QStringLiteral("none"))), FileSystemError);
    // The text digest is the first 24 hex characters of the SHA-256, whereas the file digest above
    // has all 64. The length stays 24 even for a null string, so the result can always serve as a
    // folder name.
    EXPECT_EQ(sha256Hex(QStringLiteral("abc")), QStringLiteral("ba7816bf8f01cfea414140de"));
    EXPECT_EQ(sha256Hex(QString()).size(), 24);
}

class ImportUploadRecordStoreTest : public ::testing::Test {
protected:
    // The staged path is relative to the root and starts with the record's own id, the form that
    // `load()` accepts. Tests break one part of it at a time to get a record that is dropped.
    ImportUploadRecord record(const QString& id, const QString& title = QStringLiteral("Standup"))
    {
        return {id, ImportKind::audio, QStringLiteral("standup.m4a"), id + QStringLiteral("/source.m4a"), 2048,
            QString(64, u'a'), title, std::nullopt};
    }

    // Bypasses the store so that a test can plant content the store wouldn't write. The file is
    // closed on return, which flushes the bytes before the next `load()`.
    void writeRaw(const QByteArray& bytes)
    {
        QDir().mkpath(root.path());
        QFile file(root.filePath(QStringLiteral("uploads.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir root;
    ImportUploadRecordStore store{root.path()};
};

TEST_F(ImportUploadRecordStoreTest, UpsertReplacesAndMovesToTheEnd)
{
    const QString a = newId();
    const QString b = newId();
    EXPECT_TRUE(store.load().empty());
    store.upsert(record(a));
    auto withWorkspace = record(b);
    withWorkspace.workspaceId = QStringLiteral("ws-1");
    store.upsert(withWorkspace);
    store.upsert(record(a, QStringLiteral("Renamed")));
    // The list goes from [a] to [a, b] and then to [b, a]: the second upsert of `a` replaces its
    // old entry and appends the new one, so ids stay unique and the latest change comes last.
    EXPECT_EQ(store.load(), (std::vector{withWorkspace, record(a, QStringLiteral("Renamed"))}));

    const QByteArray before = readAll(root.filePath(QStringLiteral("uploads.json")));
    store.remove(newId());
    EXPECT_EQ(readAll(root.filePath(QStringLiteral("uploads.json"))), before);
    EXPECT_FALSE(before.contains('\n'));
    EXPECT_EQ(modeOf(root.filePath(QStringLiteral("uploads.json"))), 0600);
    store.remove(a);
    EXPECT_EQ(store.load(), std::vector{withWorkspace});
    EXPECT_EQ(store.stagedFile(withWorkspace), root.path() + u'/' + b + QStringLiteral("/source.m4a"));
}

TEST_F(ImportUploadRecordStoreTest, DamagedFilesReadAsEmptyAndUnsafeRecordsAreDropped)
{
    const QString id = newId();
    // Three depths of damage: text that isn't JSON, valid JSON that is an object instead of an
    // array, and an array whose entry lacks most of its fields.
    for (const QByteArray& damaged : {QByteArray("not json"), QByteArray(R"({"id":"x"})"),
             QByteArray(R"([{"id":")") + id.toLatin1() + R"(","kind":"audio"}])"}) {
        writeRaw(damaged);
        EXPECT_TRUE(store.load().empty()) << damaged.constData();
    }
    // The last damaged content is still on disk at this point, so this also shows that an upsert
    // can start over from an unreadable list.
    store.upsert(record(id));
    EXPECT_EQ(store.load(), std::vector{record(id)});

    // Each bad record breaks a different rule: `climbing` begins with its own id but then leaves
    // the folder, `otherFolder` points into another import's folder, and `foreignId` has a
    // matching path but an id that isn't a UUID. They are encoded directly, so the check under
    // test is the one made on loading. The valid record comes last and must survive its
    // neighbours.
    auto climbing = record(id);
    climbing.stagedPath = id + QStringLiteral("/../../../home/user/.ssh/id_rsa");
    auto otherFolder = record(newId());
    otherFolder.stagedPath = id + QStringLiteral("/source.m4a");
    auto foreignId = record(QStringLiteral(".."));
    foreignId.stagedPath = QStringLiteral("../source.m4a");
    json::Json j;
    json::JsonCoder<std::vector<ImportUploadRecord>>::encode(j, {climbing, otherFolder, foreignId, record(id)});
    writeRaw(json::serialize(j));
    EXPECT_EQ(store.load(), std::vector{record(id)});
}

} // namespace
