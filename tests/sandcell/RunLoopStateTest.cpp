/*
 * Drives RunLoopState against a backend that records its calls, a fake kernel peer and a local
 * file server. A test adjusts the fixture's fields, builds a loop with state(), runs its
 * coroutines through runTask, then compares the results with what the backend recorded. Loop and
 * test share the same api object, and the file list is read when the loop asks for it, so flags
 * and files set after construction still take effect. Tests that talk to a kernel call
 * openChannel() before state(), because the channel is handed over at construction.
 */
#include "FakeBridgePeer.h"
#include "FileServer.h"
#include "RecordingRunAPI.h"
#include "support/RunTask.h"

#include <sandcell/KernelChannel.h>
#include <sandcell/RunLoopState.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>


using namespace sandcell;
using keldra::test::runTask;

namespace {

using test::RecordingRunAPI;

// Answers the execution the peer was just sent with printed lines and a reply status.
void answerProbe(test::FakeBridgePeer& peer, const std::vector<const char*>& printed, const char* status)
{
    // Takes one line off the bridge, so the probe has to be started before this helper is called.
    const JSONValue sent = JSONValue::parse(peer.readLine());
    EXPECT_EQ(*(*(*sent["msg"])["content"])["code"]->string(), RunLoopState::chartProbeCode);
    // Jupyter ties output to its execution through the request's msg_id, so each message written
    // below repeats it.
    const QString id = *(*(*sent["msg"])["header"])["msg_id"]->string();
    const auto line = &test::FakeBridgePeer::jupyterLine;
    for (const char* text : printed)
        peer.write(line("iopub", id, "stream", JSONValue::Object{{"name", "stdout"}, {"text", text}}));
    peer.write(line("shell", id, "execute_reply", JSONValue::Object{{"status", status}}));
    // Idle is Jupyter's mark that an execution's output has ended, so it follows both the printed
    // lines and the reply.
    peer.write(line("iopub", id, "status", JSONValue::Object{{"execution_state", "idle"}}));
}

QString stagedDigest(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A loop's state over a recording backend, a work folder and a file server.
class RunLoopStateTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    // Initialised from root, so root must stay declared above it.
    QString work = root.filePath(QStringLiteral("nb/work"));
    test::FileServer server;
    QNetworkAccessManager network;
    std::shared_ptr<RecordingRunAPI> api = std::make_shared<RecordingRunAPI>();
    std::vector<FileCellSnapshot> files;
    std::shared_ptr<KernelChannel> channel;

    void SetUp() override
    {
        QDir().mkpath(work);
        // Captures the fixture, which holds the server for as long as the test runs.
        api->downloadAddress = [this](QString fileId) { return server.url(fileId.toStdString()); };
    }

    // Replaces any channel from an earlier peer, which lets one test work through several kernels.
    // The client is built on the peer's path before the peer accepts, and the channel starts last.
    void openChannel(test::FakeBridgePeer& peer)
    {
        channel = std::make_shared<KernelChannel>(std::make_unique<KernelBridgeClient>(peer.path()),
                                                  std::chrono::milliseconds(200));
        peer.accept();
        channel->start([](const QString&) {});
    }

    // Without openChannel() the loop gets a null channel, which is enough for the session and file
    // tests.
    RunLoopState state()
    {
        NotebookRunLoop::Parameters parameters = test::recordedLoopParameters(api, channel, work);
        // Copies the list at each call, so a test may fill files after the loop exists, as the
        // staging test does.
        parameters.fileCells = [this]() -> QCoro::Task<std::vector<FileCellSnapshot>> { co_return std::vector<FileCellSnapshot>(files); };
        return RunLoopState(std::move(parameters), &network, RunLoopState::stagingFolderFor(work));
    }

    FileCellSnapshot servedFile(const char* fileId, const QByteArray& bytes)
    {
        server.put(fileId, bytes);
        // The digest and size are taken from the served bytes, so the download matches its
        // snapshot until a test alters one of them.
        return {QStringLiteral("cell-") + QString::fromLatin1(fileId), QString::fromLatin1(fileId),
                QString::fromLatin1(fileId) + QStringLiteral(".csv"), QStringLiteral("csv"), stagedDigest(bytes),
                bytes.size(), std::nullopt, std::nullopt};
    }

    // Plays the part of whatever counts rows in the work folder. Opening a file for writing does
    // not create its folder, so the files must have been staged first.
    void writeRowCount(const FileCellSnapshot& file, qint64 rows)
    {
        // The count is filed under the content's digest, not the file id: two rows give
        // <sha256>.json holding {"rowCount": 2}. Leaving the function closes the file, so the text
        // is on disk before the loop looks.
        QFile counts(work + QStringLiteral("/.keldra/files/") + file.sha256 + QStringLiteral(".json"));
        ASSERT_TRUE(counts.open(QIODevice::WriteOnly));
        counts.write(QStringLiteral(R"({"rowCount": %1})").arg(rows).toUtf8());
    }
};

RunClaim claimOf(std::vector<qint64> orders)
{
    RunClaim claim{QStringLiteral("run-1"), QStringLiteral("attempt-1"), QStringLiteral("cells"), {}};
    // Ids follow position, not order: orders {3, 1} give cell-0 with order 3 and cell-1 with order
    // 1. Duplicate orders are kept.
    for (const qint64 order : orders)
        claim.manifest.push_back({order, QStringLiteral("cell-%1").arg(claim.manifest.size()), std::nullopt,
                                  QStringLiteral("code"), 1, {}, QStringLiteral("x"), std::nullopt});
    return claim;
}

} // namespace

TEST_F(RunLoopStateTest, OpensOneBackendSessionAndClosesItOnce)
{
    RunLoopState loop = state();
    api->failStart = true;
    // A failed start reaches the caller and leaves no session id behind, so the next call can try
    // again.
    EXPECT_THROW(runTask(loop.ensureSession()), std::runtime_error);
    EXPECT_EQ(loop.currentSessionId(), std::nullopt);

    api->failStart = false;
    // A new session restarts the sequence, so 5 becomes 0. Asking again while the session is open
    // returns the same id and must leave the 2 alone.
    loop.executionSeq = 5;
    EXPECT_EQ(runTask(loop.ensureSession()), QStringLiteral("session-1"));
    EXPECT_EQ(loop.executionSeq, 0);
    loop.executionSeq = 2;
    EXPECT_EQ(runTask(loop.ensureSession()), QStringLiteral("session-1"));
    EXPECT_EQ(loop.executionSeq, 2);
    ASSERT_EQ(api->started.size(), 1u);
    EXPECT_EQ(api->started[0], (std::vector<QString>{"asset-1", "device-1", "sha256:image"}));

    // The backend records the end and then fails it. The loop swallows the failure and still
    // forgets the session, so the second call with "quit" has nothing left to end.
    api->failEnd = true;
    runTask(loop.endSession(QStringLiteral("idle")));
    runTask(loop.endSession(QStringLiteral("quit")));
    ASSERT_EQ(api->ended.size(), 1u);
    EXPECT_EQ(api->ended[0], (std::pair<QString, QString>{"asset-1/session-1", "idle"}));
    EXPECT_EQ(loop.currentSessionId(), std::nullopt);
    // Ending leaves the sequence as it was; the reset belongs to opening a session.
    EXPECT_EQ(loop.executionSeq, 2);
    EXPECT_EQ(runTask(loop.ensureSession()), QStringLiteral("session-2"));
}

TEST_F(RunLoopStateTest, ProbesTheKernelForChartsOnceItAnswers)
{
    const struct {
        std::vector<const char*> printed;
        const char* status;
        std::vector<QString> capabilities;
    } cases[] = {
        {{"KELDRA_CHARTS", " True\n"}, "ok", {QStringLiteral("charts")}},
        {{"KELDRA_CHARTS False\n"}, "ok", {}},
        {{}, "error", {}},
    };
    for (const auto& c : cases) {
        test::FakeBridgePeer peer;
        openChannel(peer);
        // The answer is remembered per loop, so each case needs a fresh one.
        RunLoopState loop = state();
        // A QCoro task runs up to its first suspension when called, so the probe is on its way
        // before the peer reads.
        auto probed = loop.capabilities();
        answerProbe(peer, c.printed, c.status);
        EXPECT_EQ(runTask(std::move(probed)), c.capabilities) << c.status;
        // Known now: answered without another probe, which the peer would leave unanswered.
        EXPECT_EQ(runTask(loop.capabilities(), std::chrono::seconds(2)), c.capabilities);
        EXPECT_FALSE(channel->isBusy());
    }
}

TEST_F(RunLoopStateTest, ProbesAgainWhenTheChannelCouldNotAnswer)
{
    test::FakeBridgePeer peer;
    openChannel(peer);
    RunLoopState loop = state();

    // Occupies the channel with an execution that gets no reply. The probe cannot run meanwhile,
    // and the empty list must not be stored as "no charts": rendersCharts stays unset so that a
    // later call can ask again.
    auto running = channel->execute(QStringLiteral("busy()"), false);
    peer.readLine();
    EXPECT_EQ(runTask(loop.capabilities()), std::vector<QString>{});
    EXPECT_EQ(loop.rendersCharts, std::nullopt);

    // Hanging up fails the waiting execution. A dead channel is handled like a busy one, with an
    // empty list and nothing remembered.
    peer.hangUp();
    EXPECT_THROW(runTask(std::move(running)), KernelChannel::ChannelError);
    EXPECT_EQ(runTask(loop.capabilities()), std::vector<QString>{});
    EXPECT_EQ(loop.rendersCharts, std::nullopt);
}

TEST_F(RunLoopStateTest, StagesTheRunsFilesAndCountsEachOnce)
{
    RunLoopState loop = state();
    // No files means success without a single request to the server.
    EXPECT_EQ(runTask(loop.stageFiles()), std::nullopt);
    EXPECT_TRUE(loop.runFiles.empty());
    EXPECT_TRUE(server.ranges().empty());

    files = {servedFile("f1", "a,b\n1,2\n"), servedFile("f2", "c\n3\n4\n")};
    EXPECT_EQ(runTask(loop.stageFiles()), std::nullopt);
    EXPECT_EQ(loop.runFiles, files);
    EXPECT_TRUE(QFile::exists(work + QStringLiteral("/.keldra/files/") + files[0].fileName()));
    // The finished file ends up in the work folder and no copy stays behind in staging.
    EXPECT_FALSE(QFile::exists(RunLoopState::stagingFolderFor(work) + u'/' + files[0].fileName()));

    EXPECT_TRUE(loop.newFileCounts().empty());
    writeRowCount(files[1], 2);
    // A file is reported once its count appears, whatever its place in the list, so f2 comes
    // before f1. Later calls leave out what was already reported.
    EXPECT_EQ(loop.newFileCounts(), (std::vector<ExecutionReport::FileCount>{{"f2", 2}}));
    writeRowCount(files[0], 1);
    EXPECT_EQ(loop.newFileCounts(), (std::vector<ExecutionReport::FileCount>{{"f1", 1}}));
    EXPECT_TRUE(loop.newFileCounts().empty());
}

TEST_F(RunLoopStateTest, ReportsUnavailableFilesOnTheFirstEntry)
{
    RunLoopState loop = state();
    FileCellSnapshot file = servedFile("f1", "a\n1\n");
    // The server still sends the original bytes, so the download succeeds but its digest does not
    // match the snapshot.
    file.sha256 = stagedDigest("other");
    files = {file};
    const std::optional<QString> message = runTask(loop.stageFiles());
    ASSERT_TRUE(message.has_value());
    EXPECT_FALSE(message->isEmpty());

    // An empty claim has no entry to carry the error, and a session that cannot start has nowhere
    // to send it. Both calls return quietly with no report.
    runTask(loop.reportFilesUnavailable(claimOf({}), *message));
    api->failStart = true;
    runTask(loop.reportFilesUnavailable(claimOf({3, 1}), *message));
    EXPECT_TRUE(api->reports.empty());

    api->failStart = false;
    // The lowest order is chosen, not the first manifest position: {3, 1, 1} gives one report for
    // order 1, even though that order occurs twice.
    runTask(loop.reportFilesUnavailable(claimOf({3, 1, 1}), *message));
    ASSERT_EQ(api->reports.size(), 1u);
    EXPECT_EQ(api->reports[0].first, QStringLiteral("run-1/attempt-1/session-1"));
    const ExecutionReport& report = api->reports[0].second;
    EXPECT_EQ(report.order, 1);
    EXPECT_EQ(report.status, QStringLiteral("error"));
    // No code ran, so the report takes no sequence number, its start and finish are the same
    // instant, and the loop's own counter stays at 0.
    EXPECT_EQ(report.executionSeq, std::nullopt);
    EXPECT_EQ(report.startedAt, report.finishedAt);
    EXPECT_EQ(report.results, std::vector<QByteArray>{});
    ASSERT_TRUE(report.outputs && report.outputs->size() == 1);
    const JSONValue row = JSONValue::parse(report.outputs->front());
    EXPECT_EQ(row, JSONValue(JSONValue::Object{{"index", 0},
                                               {"outputType", "error"},
                                               {"ename", "DataFileUnavailable"},
                                               {"evalue", *message},
                                               {"traceback", JSONValue::Array{*message}}}));
    EXPECT_EQ(loop.executionSeq, 0);
}
