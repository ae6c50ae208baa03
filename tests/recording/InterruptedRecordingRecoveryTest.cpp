#include "audio/AudioChunkProcessor.h"
#include "audio/AudioEncoder.h"
#include "audio/LocalRecordingStore.h"
#include "auth/LocalWork.h"
#include "api/models/TranscriptCommitRequest.h"
#include "recording/InterruptedRecordingRecovery.h"
#include "recording/RecordingFollowUp.h"
#include "recording/RecordingViewModel.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "support/OutputCapture.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>
#include <QtEndian>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <future>

namespace keldra::test {
namespace {

using ::testing::HasSubstr;

constexpr double recordedSeconds = 12.5;

// A second of a 440 Hz tone, many times over, so that the encoder has sound to keep.
QByteArray toneSeconds(double seconds)
{
    const auto samples = static_cast<qsizetype>(seconds * 16000);
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < samples; ++i)
        qToLittleEndian(static_cast<qint16>(8000 * std::sin(2 * M_PI * 440 * double(i) / 16000)), pcm.data() + 2 * i);
    return pcm;
}

nlohmann::json bodyOf(const devserver::RecordedRequest& request)
{
    return nlohmann::json::parse(request.body);
}

class InterruptedRecordingRecoveryTest : public ::testing::Test {
protected:
    // The row a start wrote and the file its recording wrote when the program was killed: all the
    // audio behind a header that still counts none of it.
    void leaveRecording(const QString& path)
    {
        QFile file(path);
        const QByteArray bytes = AudioChunkProcessor::wavHeader(1, 16000, 0) + toneSeconds(recordedSeconds);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        insertRow(path);
    }

    // The M4A copy a stop makes (the encoder removes the WAV), of a WAV holding that many channels.
    static void leaveEncoded(const QString& wav, std::uint32_t channels)
    {
        QFile file(wav);
        const QByteArray pcm = toneSeconds(channels * recordedSeconds);
        const QByteArray bytes = AudioChunkProcessor::wavHeader(channels, 16000, pcm.size()) + pcm;
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        runTask(AudioEncoder::encodeM4A(QUrl::fromLocalFile(wav)));
    }

    void insertRow(const QString& path) { insertRow(path, memoryId); }
    void insertRow(const QString& path, const QString& id)
    {
        const std::string stored = nlohmann::json{{"originalPath", path.toStdString()},
                                                  {"url", QUrl::fromLocalFile(path).toString().toStdString()}}
                                       .dump();
        database->dbQueue()->write([&](SQLite::Database& db) {
            SQLite::Statement insert(
                db, "INSERT INTO transcript (id, date, status, processingStatus, captureType, createdAt, updatedAt, "
                    "fileExists, isDeleted, isFavorite, file) VALUES (?, '2027-01-02 10:00:00.000', 'recording', "
                    "'recording', '1-1-notes', '2027-01-02 10:00:00.000', '2027-01-02 10:00:00.000', 1, 0, 0, ?)");
            insert.bind(1, id.toStdString());
            insert.bind(2, stored);
            insert.exec();
        });
    }

    void recover()
    {
        runTask(InterruptedRecordingRecovery::recover(database, backend.sharedClient(), folder.path(),
                                                      [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; }),
                std::chrono::seconds(60));
    }

    std::optional<std::string> column(const char* name) { return column(name, memoryId); }
    std::optional<std::string> column(const char* name, const QString& id)
    {
        return database->dbQueue()->read([&](SQLite::Database& db) -> std::optional<std::string> {
            SQLite::Statement query(db, std::string("SELECT ") + name + " FROM transcript WHERE id = ?");
            query.bind(1, id.toStdString());
            if (!query.executeStep() || query.getColumn(0).isNull())
                return std::nullopt;
            return query.getColumn(0).getString();
        });
    }

    std::vector<devserver::RecordedRequest> commits()
    {
        return backend.server().requests("POST", "/api/private/transcribe-manage");
    }

    std::size_t requestsTo(const char* method, const char* tail)
    {
        return backend.server().requests(method, "/api/private/mobile/memories/" + memoryId.toStdString() + tail).size();
    }

    QString m4aPath() const
    {
        return QFileInfo(wavPath).path() + u'/' + QFileInfo(wavPath).completeBaseName() + QStringLiteral(".m4a");
    }

    // A stop (or a recovery) killed while its commit was under way: the row as it left it, the
    // commit held beside the steps after it, and nothing running them any more.
    void leaveCutOffCommit(const QString& memory, const char* status, const std::optional<std::vector<QString>>& lines)
    {
        insertRow(m4aPath(), memory);
        database->dbQueue()->write([&](SQLite::Database& db) {
            SQLite::Statement update(db, "UPDATE transcript SET status = ? WHERE id = ?");
            update.bind(1, status);
            update.bind(2, memory.toStdString());
            update.exec();
        });
        TranscriptCommitRequest commit;
        commit.memoryId = memory;
        commit.lines = lines;
        commit.file = StoredMediaFile{m4aPath(), QUrl::fromLocalFile(m4aPath()).toString()};
        commit.captureType = QStringLiteral("1-1-notes");
        const CaptureSelection selection(QStringLiteral("1-1-notes"), std::nullopt);
        const auto after =
            RecordingFollowUp::stepsAfterCommit(lines ? std::nullopt : std::optional(m4aPath()), std::nullopt, selection);
        runTask(RecordingFollowUp::hold(database->dbQueue(), commit, after));
        for (const auto step : {RecordingFollowUp::Step::commit, RecordingFollowUp::Step::recording,
                                RecordingFollowUp::Step::summary})
            runTask(RecordingFollowUp::settle(nullptr, memory, step, false));
    }

    TestBackend backend;
    QTemporaryDir folder;
    const QString memoryId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::shared_ptr<AppDatabase> database =
        std::make_shared<AppDatabase>(QStringLiteral("local.test/recovery-") + memoryId);
    const QString wavPath = folder.filePath(QStringLiteral("recording-")
                                            + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                                            + QStringLiteral(".wav"));
};

// At the next start the recording is saved as its stop would have saved it: its length from the
// file, its header repaired (the encoded copy holds all the audio), committed, uploaded, summarised.
TEST_F(InterruptedRecordingRecoveryTest, ARecordingLeftByAKilledProgramIsSavedAsItsStopWould)
{
    leaveRecording(wavPath);
    const QString sourcesPath = QFileInfo(wavPath).path() + u'/' + QFileInfo(wavPath).completeBaseName()
        + QStringLiteral(".sources.wav");
    QFile sources(sourcesPath);
    ASSERT_TRUE(sources.open(QIODevice::WriteOnly));
    sources.write(AudioChunkProcessor::wavHeader(2, 16000, 0) + toneSeconds(2 * recordedSeconds));
    sources.close();

    recover();

    ASSERT_EQ(commits().size(), 1u);
    const auto commit = bodyOf(commits()[0]);
    EXPECT_EQ(commit["memoryId"], memoryId.toStdString());
    EXPECT_EQ(commit["action"], "commit");
    EXPECT_EQ(commit["captureType"], "1-1-notes");
    EXPECT_EQ(commit["recordingStart"], "2027-01-02T10:00:00.000Z");
    EXPECT_EQ(commit["file"]["originalPath"], m4aPath().toStdString());
    EXPECT_FALSE(QFile::exists(wavPath)) << "encoded as a stop encodes it";
    const std::optional<double> encoded = runTask(LocalRecordingStore::loadMediaDuration(m4aPath()));
    ASSERT_TRUE(encoded);
    EXPECT_NEAR(*encoded, recordedSeconds, 0.1);
    EXPECT_EQ(column("duration"), "12.5");
    EXPECT_THAT(column("file").value_or(""), HasSubstr(m4aPath().toStdString()));
    // The last 2.5 s were never sent: they go as the stop's final chunk would, before the commit.
    const auto chunks = backend.server().transcribedChunks(memoryId.toStdString());
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].chunkId, "chunk-1");
    EXPECT_EQ(chunks[0].audio.size(), std::size_t(AudioChunkProcessor::wavHeaderSize + 2.5 * 32000));
    std::vector<std::string> order;
    for (const auto& request : backend.server().requests())
        if (request.path.starts_with("/api/private/transcribe"))
            order.push_back(request.path);
    EXPECT_EQ(order, (std::vector<std::string>{"/api/private/transcribe", "/api/private/transcribe-manage"}));
    const auto uploads =
        backend.server().requests("POST", "/api/private/mobile/memories/" + memoryId.toStdString() + "/audio");
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(bodyOf(uploads[0])["kind"], "recording");
    EXPECT_EQ(bodyOf(uploads[1])["kind"], "sources");
    EXPECT_EQ(requestsTo("POST", "/summarize"), 1u);
    EXPECT_TRUE(LocalWork::shared().active().empty());

    recover();
    EXPECT_EQ(commits().size(), 1u) << "a recording saved is not saved again";
}

// A stop (or a recovery) encodes before it commits: a kill while the commit was under way leaves
// the row "recording" on the M4A copy, or on the WAV the encoder had already removed. The next
// start commits it once, with its sources, whether or not the cut-off commit reached the backend.
TEST_F(InterruptedRecordingRecoveryTest, ARecordingCutOffInItsCommitIsCommittedOnce)
{
    const QString sourcesWav = QFileInfo(wavPath).path() + u'/' + QFileInfo(wavPath).completeBaseName()
        + QStringLiteral(".sources.wav");
    for (const bool rowOnTheCopy : {true, false}) {
        SCOPED_TRACE(rowOnTheCopy);
        backend.server().clearRequests();
        const QString memory = QUuid::createUuid().toString(QUuid::WithoutBraces);
        leaveEncoded(wavPath, 1);
        leaveEncoded(sourcesWav, 2);
        insertRow(rowOnTheCopy ? m4aPath() : wavPath, memory);

        recover();
        recover();

        ASSERT_EQ(commits().size(), 1u);
        EXPECT_EQ(bodyOf(commits()[0])["memoryId"], memory.toStdString());
        EXPECT_EQ(bodyOf(commits()[0])["file"]["originalPath"], m4aPath().toStdString());
        EXPECT_EQ(column("duration", memory), "12.5");
        EXPECT_EQ(column("status", memory), "done");
        const std::string memoryPath = "/api/private/mobile/memories/" + memory.toStdString();
        const auto uploads = backend.server().requests("POST", memoryPath + "/audio");
        ASSERT_EQ(uploads.size(), 2u);
        EXPECT_EQ(bodyOf(uploads[0])["kind"], "recording");
        EXPECT_EQ(bodyOf(uploads[1])["kind"], "sources");
        EXPECT_EQ(backend.server().requests("POST", memoryPath + "/summarize").size(), 1u);
        EXPECT_TRUE(QFile::exists(m4aPath()));
    }
}

// A kill right after the commit's answer leaves the steps after it in the account's file, and the
// sync soon brings the backend's committed row: the next start uploads the audio and its sources
// and asks for the summary, once each, and commits nothing again.
TEST_F(InterruptedRecordingRecoveryTest, WhatACommitLeftUnansweredIsFinishedOnceAtTheNextStart)
{
    const QString sourcesWav = QFileInfo(wavPath).path() + u'/' + QFileInfo(wavPath).completeBaseName()
        + QStringLiteral(".sources.wav");
    const QString sourcesM4a = QFileInfo(wavPath).path() + u'/' + QFileInfo(wavPath).completeBaseName()
        + QStringLiteral(".sources.m4a");
    leaveEncoded(wavPath, 1);
    leaveEncoded(sourcesWav, 2);
    insertRow(m4aPath());
    TranscriptCommitRequest commit;
    commit.memoryId = memoryId;
    runTask(RecordingViewModel::postCommit(backend.sharedClient(), commit));
    backend.server().clearRequests();
    database->dbQueue()->write([&](SQLite::Database& db) {
        db.exec("UPDATE transcript SET status = 'done', processingStatus = 'processing'");
        SQLite::Statement owed(db, "INSERT INTO recording_follow_up (memoryId, step, file, captureType) "
                                   "VALUES (?1, 'recording', ?2, '1-1-notes'), (?1, 'sources', ?3, '1-1-notes'), "
                                   "(?1, 'summary', NULL, '1-1-notes')");
        owed.bind(1, memoryId.toStdString());
        owed.bind(2, m4aPath().toStdString());
        owed.bind(3, sourcesM4a.toStdString());
        owed.exec();
    });
    backend.server().failNext("POST", "/api/private/mobile/memories/" + memoryId.toStdString() + "/summarize",
                              {.status = 503, .body = "{}"});

    recover();
    recover();
    recover();

    EXPECT_TRUE(commits().empty());
    const auto uploads =
        backend.server().requests("POST", "/api/private/mobile/memories/" + memoryId.toStdString() + "/audio");
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(bodyOf(uploads[0])["kind"], "recording");
    EXPECT_EQ(bodyOf(uploads[0])["filename"], QFileInfo(m4aPath()).fileName().toStdString());
    EXPECT_EQ(bodyOf(uploads[1])["kind"], "sources");
    EXPECT_EQ(bodyOf(uploads[1])["filename"], QFileInfo(sourcesM4a).fileName().toStdString());
    // The backend could not answer the first start's request; the second start's was answered.
    const auto summaries = backend.server().requests("POST", "/api/private/mobile/memories/" + memoryId.toStdString() + "/summarize");
    ASSERT_EQ(summaries.size(), 2u);
    EXPECT_EQ(bodyOf(summaries[1])["captureType"], "1-1-notes");
    EXPECT_TRUE(LocalWork::shared().active().empty());
}

struct CutOffCommit {
    const char* name;
    // The row's status as the stop left it.
    const char* status;
    // The lines the on-device engine commits itself.
    std::optional<std::vector<QString>> lines;
};

// A kill while the commit is under way leaves it held beside the steps after it: the next start
// sends it again as it was sent, whatever the row's status (the on-device engine's stop marks its
// row "done" before the commit) and whether or not its audio is still there, and then the steps
// after it; a later start sends nothing.
TEST_F(InterruptedRecordingRecoveryTest, ACommitCutOffIsSentAgainBeforeTheStepsAfterIt)
{
    const CutOffCommit cases[] = {
        {"the on-device engine's lines", "done", std::vector<QString>{QStringLiteral("[00:00] Hello there")}},
        {"a recording whose audio is gone", "recording", std::nullopt},
    };
    for (const CutOffCommit& cut : cases) {
        SCOPED_TRACE(cut.name);
        backend.server().clearRequests();
        const QString memory = QUuid::createUuid().toString(QUuid::WithoutBraces);
        leaveCutOffCommit(memory, cut.status, cut.lines);

        recover();
        recover();

        std::vector<std::string> sent;
        for (const auto& request : backend.server().requests())
            if (request.method == "POST")
                sent.push_back(request.path);
        const std::string memoryPath = "/api/private/mobile/memories/" + memory.toStdString();
        EXPECT_EQ(sent, (std::vector<std::string>{"/api/private/transcribe-manage", memoryPath + "/summarize"}));
        EXPECT_EQ(commits().size(), 1u);
        if (commits().empty())
            continue;
        const auto resent = bodyOf(commits()[0]);
        EXPECT_EQ(resent["memoryId"], memory.toStdString());
        EXPECT_EQ(resent["file"]["originalPath"], m4aPath().toStdString());
        EXPECT_EQ(resent.contains("lines"), cut.lines.has_value());
        if (cut.lines)
            EXPECT_EQ(resent["lines"], nlohmann::json::array({"[00:00] Hello there"}));
        EXPECT_EQ(column("status", memory), "done");
        EXPECT_TRUE(runTask(RecordingFollowUp::owed(database->dbQueue(), memory)).empty());
        EXPECT_TRUE(LocalWork::shared().active().empty());
    }
}

// A resent commit the backend refuses gives up the steps after it, and the memory says so where a
// refused recovery says so; no later start commits it again, from its kept request or its audio.
TEST_F(InterruptedRecordingRecoveryTest, ARefusedResentCommitLeavesANoticeOnItsMemory)
{
    const CutOffCommit cases[] = {
        {"the on-device engine's lines", "done", std::vector<QString>{QStringLiteral("[00:00] Hello there")}},
        {"a recording whose audio is kept", "recording", std::nullopt},
    };
    leaveEncoded(wavPath, 1);
    for (const CutOffCommit& cut : cases) {
        SCOPED_TRACE(cut.name);
        backend.server().clearRequests();
        const QString memory = QUuid::createUuid().toString(QUuid::WithoutBraces);
        leaveCutOffCommit(memory, cut.status, cut.lines);
        backend.server().failNext("POST", "/api/private/transcribe-manage",
                                  {.status = 409, .body = R"({"message":"This memory was deleted"})"});

        recover();
        recover();

        EXPECT_EQ(commits().size(), 1u);
        EXPECT_EQ(backend.server().requests("POST", "/api/private/mobile/memories/" + memory.toStdString() + "/summarize").size(), 0u);
        EXPECT_TRUE(runTask(RecordingFollowUp::owed(database->dbQueue(), memory)).empty());
        EXPECT_EQ(column("status", memory), "failed");
        EXPECT_EQ(column("processingStatus", memory), "failed");
        EXPECT_THAT(column("progress", memory).value_or(""),
                    HasSubstr(RecordingFollowUp::refusedNotice(QStringLiteral("This memory was deleted")).toStdString()));
        // The backend's row never comes: the header reads the length the player plays.
        EXPECT_NEAR(std::stod(column("duration", memory).value_or("0")), recordedSeconds, 0.1);
        EXPECT_TRUE(LocalWork::shared().active().empty());
    }
}

// The first commit, held on its way, reached the backend after its resend went out, and the
// backend refuses the duplicate: the memory is committed there, so its audio and summary still go,
// once, and it shows no notice.
TEST_F(InterruptedRecordingRecoveryTest, AResentCommitRefusedAsAlreadyHeldGoesOnWithTheStepsAfterIt)
{
    leaveEncoded(wavPath, 1);
    TranscriptCommitRequest first;
    first.memoryId = memoryId;
    runTask(RecordingViewModel::postCommit(backend.sharedClient(), first));
    backend.server().clearRequests();
    leaveCutOffCommit(memoryId, "recording", std::nullopt);
    backend.server().failNext("POST", "/api/private/transcribe-manage",
                              {.status = 409, .body = R"({"message":"This memory is already committed"})"});

    recover();
    recover();

    EXPECT_EQ(commits().size(), 1u);
    const auto uploads =
        backend.server().requests("POST", "/api/private/mobile/memories/" + memoryId.toStdString() + "/audio");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(bodyOf(uploads[0])["kind"], "recording");
    EXPECT_EQ(requestsTo("POST", "/summarize"), 1u);
    EXPECT_TRUE(runTask(RecordingFollowUp::owed(database->dbQueue(), memoryId)).empty());
    EXPECT_EQ(column("status"), "done");
    EXPECT_EQ(column("progress"), std::nullopt);
    EXPECT_TRUE(LocalWork::shared().active().empty());
}

// A commit no start got answered is given up with the steps after it, each named with the starts
// it waited: those steps were never sent themselves, they waited for their commit.
TEST_F(InterruptedRecordingRecoveryTest, AGivenUpCommitNamesTheStartsItsStepsWaited)
{
    leaveCutOffCommit(memoryId, "done", std::vector<QString>{QStringLiteral("[00:00] Hello there")});
    backend.server().failNext("POST", "/api/private/transcribe-manage", {.status = 503, .body = "{}"}, 100);
    for (int start = 0; start < RecordingFollowUp::maxStarts; ++start)
        recover();

    OutputCapture output;
    recover();

    EXPECT_EQ(commits().size(), std::size_t(RecordingFollowUp::maxStarts));
    const QString starts = QString::number(RecordingFollowUp::maxStarts);
    EXPECT_EQ(output.linesStartingWith(QStringLiteral("[RecordingFollowUp] Gave up")),
              (QStringList{QStringLiteral("[RecordingFollowUp] Gave up the commit of memory %1: unanswered in %2 starts")
                               .arg(memoryId, starts),
                           QStringLiteral("[RecordingFollowUp] Gave up the summary of memory %1: its commit unanswered in "
                                          "%2 starts")
                               .arg(memoryId, starts)}));
    EXPECT_TRUE(runTask(RecordingFollowUp::owed(database->dbQueue(), memoryId)).empty());
}

// The start's work holds quitting and switching accounts only while the recording is kept and
// committed: its summary request, kept on disk until answered, holds neither.
TEST_F(InterruptedRecordingRecoveryTest, TheSummaryRequestHoldsNoSwitchOfAccounts)
{
    leaveRecording(wavPath);
    backend.server().failNext("POST", "/api/private/mobile/memories/" + memoryId.toStdString() + "/summarize",
                              {.delay = std::chrono::seconds(3)});

    auto recovering = InterruptedRecordingRecovery::recover(
        database, backend.sharedClient(), folder.path(), [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
    ASSERT_TRUE(waitUntil([&] { return requestsTo("POST", "/summarize") == 1; }, std::chrono::seconds(60)));
    EXPECT_TRUE(LocalWork::shared().active().empty());
    runTask(std::move(recovering), std::chrono::seconds(60));

    EXPECT_EQ(commits().size(), 1u);
    EXPECT_EQ(requestsTo("POST", "/audio"), 1u);
    EXPECT_TRUE(runTask(RecordingFollowUp::owed(database->dbQueue(), memoryId)).empty());
}

// A stop's commit dropped (its row could not be written, or the commit failed) leaves the memory to
// the stop until the stop ends: a start of the account meanwhile commits nothing.
TEST_F(InterruptedRecordingRecoveryTest, AStopKeepsItsMemoryAfterItsCommitIsDropped)
{
    leaveEncoded(wavPath, 1);
    insertRow(m4aPath());
    {
        const RecordingFollowUp::CommitClaim stop(memoryId);
        TranscriptCommitRequest commit;
        commit.memoryId = memoryId;
        commit.file = StoredMediaFile{m4aPath(), QUrl::fromLocalFile(m4aPath()).toString()};
        const auto after = RecordingFollowUp::stepsAfterCommit(m4aPath(), std::nullopt,
                                                               CaptureSelection(QStringLiteral("1-1-notes"), std::nullopt));
        runTask(RecordingFollowUp::hold(database->dbQueue(), commit, after));
        runTask(RecordingFollowUp::drop(database->dbQueue(), memoryId));

        recover();

        EXPECT_TRUE(commits().empty()) << "the stop still works on it";
        EXPECT_TRUE(RecordingFollowUp::isClaimed(memoryId));
    }
    EXPECT_FALSE(RecordingFollowUp::isClaimed(memoryId));
}

// Two starts of the account at once: the one that reads first takes the memory, so its summary is
// asked for once.
TEST_F(InterruptedRecordingRecoveryTest, TwoStartsAtOnceFinishAMemoryOnce)
{
    leaveEncoded(wavPath, 1);
    insertRow(m4aPath());
    database->dbQueue()->write([&](SQLite::Database& db) {
        db.exec("UPDATE transcript SET status = 'done', processingStatus = 'processing'");
        SQLite::Statement owed(db, "INSERT INTO recording_follow_up (memoryId, step, captureType) "
                                   "VALUES (?1, 'summary', '1-1-notes')");
        owed.bind(1, memoryId.toStdString());
        owed.exec();
    });
    const auto noSleep = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
    auto first = InterruptedRecordingRecovery::recover(database, backend.sharedClient(), folder.path(), noSleep);
    auto second = InterruptedRecordingRecovery::recover(database, backend.sharedClient(), folder.path(), noSleep);
    runTask(std::move(first), std::chrono::seconds(60));
    runTask(std::move(second), std::chrono::seconds(60));
    EXPECT_EQ(requestsTo("POST", "/summarize"), 1u);
    EXPECT_TRUE(runTask(RecordingFollowUp::owed(database->dbQueue(), memoryId)).empty());
}

// A step the backend never answers is sent once a start, not again by the same start, and given
// up after a few starts.
TEST_F(InterruptedRecordingRecoveryTest, AStepNeverAnsweredIsSentOnceAStartAndThenGivenUp)
{
    leaveRecording(wavPath);
    backend.server().failNext("POST", "/api/private/mobile/memories/" + memoryId.toStdString() + "/summarize",
                              {.status = 503, .body = "{}"}, 100);
    backend.server().failNext("POST", "/api/private/mobile/memories/" + memoryId.toStdString() + "/audio",
                              {.status = 503, .body = "{}"}, 100);

    std::vector<std::size_t> summaries;
    for (int start = 0; start < RecordingFollowUp::maxStarts + 3; ++start) {
        recover();
        summaries.push_back(requestsTo("POST", "/summarize"));
        EXPECT_TRUE(LocalWork::shared().active().empty());
    }

    // One try a start, the recovery's own the first, until it is given up.
    std::vector<std::size_t> expected;
    for (int start = 0; start < RecordingFollowUp::maxStarts + 3; ++start)
        expected.push_back(std::size_t(std::min(start + 1, RecordingFollowUp::maxStarts)));
    EXPECT_EQ(summaries, expected);
    EXPECT_EQ(requestsTo("POST", "/audio"), 2u * std::size_t(RecordingFollowUp::maxStarts)) << "two tries a start";
    EXPECT_EQ(commits().size(), 1u);
    EXPECT_TRUE(runTask(RecordingFollowUp::owed(database->dbQueue(), memoryId)).empty());
}

// A commit the backend refuses leaves the recording on this device, playable, with a notice that
// says so; it is not sent again.
TEST_F(InterruptedRecordingRecoveryTest, ARefusedRecordingStaysPlayableWithANotice)
{
    leaveRecording(wavPath);
    backend.server().failNext("POST", "/api/private/transcribe-manage",
                              {.status = 409, .body = R"({"message":"This memory was deleted"})"});

    recover();

    EXPECT_EQ(column("status"), "failed");
    EXPECT_EQ(column("processingStatus"), "failed");
    EXPECT_THAT(column("progress").value_or(""),
                HasSubstr(RecordingFollowUp::refusedNotice(QStringLiteral("This memory was deleted"))
                              .toStdString()));
    EXPECT_EQ(column("duration"), "12.5");
    const LocalRecordingStore store(folder.path(), Clock::system(), &LocalRecordingStore::loadMediaDuration);
    EXPECT_EQ(runTask(store.localRecordingURL(memoryId, database)), QUrl::fromLocalFile(m4aPath()));
    EXPECT_EQ(requestsTo("POST", "/audio"), 0u);
    EXPECT_EQ(requestsTo("POST", "/summarize"), 0u);

    recover();
    EXPECT_EQ(commits().size(), 1u);
}

// Without an answer the recording waits for the next start, which saves it.
TEST_F(InterruptedRecordingRecoveryTest, AnUnreachableBackendIsTriedAgainAtTheNextStart)
{
    leaveRecording(wavPath);
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    backend.pointAt(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));

    recover();

    EXPECT_EQ(column("status"), "recording");
    EXPECT_THAT(column("progress").value_or(""), HasSubstr(InterruptedRecordingRecovery::unreachableNotice().toStdString()));
    EXPECT_TRUE(QFile::exists(m4aPath()));

    backend.pointAt(QUrl(QString::fromStdString(backend.server().baseURL())));
    recover();

    ASSERT_EQ(commits().size(), 1u);
    EXPECT_EQ(bodyOf(commits()[0])["file"]["originalPath"], m4aPath().toStdString());
    EXPECT_EQ(column("duration"), "12.5");
    EXPECT_EQ(column("processingStatus"), "processing");
    EXPECT_EQ(requestsTo("POST", "/summarize"), 1u);
}

// The recording this program is making, or another running copy, is left to its own stop.
TEST_F(InterruptedRecordingRecoveryTest, ARecordingUnderWayIsLeftAlone)
{
    AudioChunkProcessor processor(1, 16000, 10);
    const QString path = processor.startRecording(folder.path());
    processor.process(toneSeconds(1), [](std::vector<AudioChunkProcessor::AudioChunkPayload>, float) {});
    insertRow(path);

    recover();

    EXPECT_TRUE(commits().empty());
    EXPECT_EQ(column("duration"), std::nullopt);
    EXPECT_TRUE(QFile::exists(path));
    std::promise<void> stopped;
    processor.stop(0, [&](AudioChunkProcessor::StopResult) { stopped.set_value(); });
    stopped.get_future().get();
}

} // namespace
} // namespace keldra::test
