#include "api/catalog/NotebookRunAPIClient.h"

#include "api/APIError.h"
#include "devserver/NotebookRunRoutes.h"
#include "platform/URLError.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using namespace keldra::test;
using devserver::Fault;
using sandcell::ClaimAnswer;
using sandcell::PostAnswer;

class NotebookRunAPIClientTest : public ::testing::Test {
protected:
    devserver::NotebookRuns& runs() { return backend.server().notebookRuns(); }

    // The path is relative to the notebooks prefix, so calls about a notebook start with "nb-1/"
    // and calls about a run with "runs/". Status 200 is used too, to hand the client a successful
    // reply with a chosen body.
    void scriptError(const std::string& path, int status, const std::string& body)
    {
        Fault fault;
        fault.status = status;
        fault.body = body;
        backend.server().failNext("POST", "/api/private/mobile/notebooks/" + path, fault);
    }

    QString writeResult(const QString& name, const QByteArray& bytes)
    {
        const QString path = results.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    TestBackend backend;
    NotebookRunAPIClient api{backend.client()};
    QTemporaryDir results;
};

TEST_F(NotebookRunAPIClientTest, ASessionRunsAQueuedRunToItsEnd)
{
    const QString session = runTask(api.startSession("nb-1", "device-1", "sha256:abc"));
    EXPECT_EQ(runs().openSessions().at(session.toStdString()), "nb-1");
    EXPECT_EQ(runTask(api.claim("nb-1", "device-1", {"python"})), ClaimAnswer{ClaimAnswer::NothingQueued{}});

    const std::string runId = runs().queue("nb-1", nlohmann::ordered_json::parse(
        R"j([{"order":0,"cellId":"c1","kind":"code","revision":3,"sourceHash":"h","source":"print(1)"}])j"));
    const ClaimAnswer claimed = runTask(api.claim("nb-1", "device-1", {"python"}));
    const auto* claim = std::get_if<sandcell::RunClaim>(&claimed.value);
    ASSERT_TRUE(claim);
    EXPECT_EQ(claim->runId.toStdString(), runId);
    ASSERT_EQ(claim->manifest.size(), 1u);
    EXPECT_EQ(claim->manifest[0].source, "print(1)");
    EXPECT_EQ(claim->manifest[0].name, std::nullopt);
    // The run claimed above is not finished yet, so this claim answers Busy where the one before
    // the queueing answered NothingQueued.
    EXPECT_EQ(runTask(api.claim("nb-1", "device-1", {})), ClaimAnswer{ClaimAnswer::Busy{}});

    sandcell::ExecutionReport report;
    report.order = 0;
    report.status = "ok";
    // 1700000000123 ms after the epoch is 2023-11-14T22:13:20.123Z; the odd 123 shows that
    // milliseconds survive into the stored report.
    report.startedAt = sandcell::ExecutionReport::Instant(std::chrono::milliseconds(1700000000123));
    report.outputs = std::vector<QByteArray>{R"({"type":"stream","text":"1\n"})"};
    // The list is set but empty, and the stored execution compared below has no files key.
    report.files = std::vector<sandcell::ExecutionReport::FileCount>{};
    EXPECT_EQ(runTask(api.heartbeat(claim->runId, claim->attemptId)), PostAnswer{});
    EXPECT_EQ(runTask(api.reportExecution(claim->runId, claim->attemptId, session, "sha256:abc", report)), PostAnswer{});
    // A heartbeat under another attempt id is refused by value, not by exception, and leaves the
    // current attempt alone: the finish that follows still succeeds.
    EXPECT_EQ(runTask(api.heartbeat(claim->runId, "attempt-old")), PostAnswer{"stale_attempt"});
    EXPECT_EQ(runTask(api.finish(claim->runId, claim->attemptId, "ok")), PostAnswer{});
    EXPECT_EQ(runTask(api.heartbeat(claim->runId, claim->attemptId)), PostAnswer{"final"});

    const auto run = runs().run(runId);
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->finished);
    ASSERT_EQ(run->executions.size(), 1u);
    // Comparing the dumped text checks the order of the keys and the absence of extra ones as well
    // as the values.
    EXPECT_EQ(run->executions[0].dump(),
              R"({"order":0,"status":"ok","startedAt":"2023-11-14T22:13:20.123Z","outputs":[{"type":"stream","text":"1\n"}]})");

    runTask(api.endSession("nb-1", session, "quit"));
    EXPECT_TRUE(runs().openSessions().empty());
    EXPECT_EQ(runs().endReasons(), std::vector<std::string>{"quit"});
}

TEST_F(NotebookRunAPIClientTest, OnlyTheCodesThatMeanSomethingAreAnswers)
{
    scriptError("nb-1/runs/claim", 409, R"({"error":{"code":"busy"}})");
    EXPECT_EQ(runTask(api.claim("nb-1", "d", {})), ClaimAnswer{ClaimAnswer::Busy{}});
    // A stale attempt is an answer to a heartbeat but not to a claim, so here it throws, as do a
    // 409 with an empty body and one whose JSON is null.
    const char* thrown[] = {R"({"code":"stale_attempt"})", "", "null"};
    for (const char* body : thrown) {
        scriptError("nb-1/runs/claim", 409, body);
        EXPECT_THROW(runTask(api.claim("nb-1", "d", {})), APIError) << body;
    }
    // Success without a body tells a claim nothing about whether a run was queued, so it throws; a
    // finish, further down, is content with "{}".
    scriptError("nb-1/runs/claim", 200, "");
    EXPECT_THROW(runTask(api.claim("nb-1", "d", {})), APIError);
    scriptError("runs/r1", 409, R"({"code":"FINAL"})");
    EXPECT_THROW(runTask(api.heartbeat("r1", "a")), APIError);
    scriptError("runs/r1", 200, "{}");
    EXPECT_EQ(runTask(api.finish("r1", "a", "ok")), PostAnswer{});

    // Status 404 means there is no such result and gives an empty optional; a 500 says nothing
    // about the result and must stay an error.
    scriptError("nb-1/results/export", 404, "{}");
    EXPECT_EQ(runTask(api.resultDownloadURL("nb-1", "nope")), std::nullopt);
    scriptError("nb-1/results/export", 500, "{}");
    EXPECT_THROW(runTask(api.resultDownloadURL("nb-1", "nope")), APIError);

    // Ids are one path segment each: "../settings" cannot reach another endpoint.
    EXPECT_THROW(runTask(api.heartbeat("..", "a")), URLError);
    // The slash is encoded, so "../settings" stays a single segment. A bare ".." holds no slash to
    // encode, which is why the heartbeat above throws.
    EXPECT_EQ(NotebookRunAPIClient::notebookPath("../settings", "/listing"),
              "/api/private/mobile/notebooks/..%2Fsettings/listing");
}

TEST_F(NotebookRunAPIClientTest, ResultsUploadToStorageAndComeBack)
{
    // Uploads are limited to this folder, which the refusals below depend on.
    api.setResultsFolder(results.path());
    const QString file = writeResult("table.parquet", QByteArray(1000, 'p'));
    const std::optional<QString> ref = runTask(api.uploadResult("nb-1", file));
    ASSERT_TRUE(ref);
    // The reference is relative to the notebook: the stored object's key is "notebooks/nb-1/"
    // followed by it.
    EXPECT_EQ(backend.server().storedObject("notebooks/nb-1/" + ref->toStdString()), std::string(1000, 'p'));
    const std::optional<QUrl> url = runTask(api.resultDownloadURL("nb-1", *ref));
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->toString().startsWith(QString::fromStdString(backend.server().baseURL()) + "/storage/"));
    EXPECT_TRUE(runTask(api.fileDownloadURL("nb-1", "f1")).isValid());

    // Nothing is sent for an empty file, a link, a folder, or a file outside the results folder.
    QTemporaryDir outside;
    const QString secret = outside.filePath("secret.txt");
    QFile(secret).open(QIODevice::WriteOnly);
    QFile s(secret);
    s.open(QIODevice::WriteOnly);
    s.write("private");
    s.close();
    // The link itself lies in the results folder while its target lies outside, so looking at the
    // link's own path would not be enough to refuse it.
    ASSERT_TRUE(QFile::link(secret, results.filePath("link.txt")));
    QDir(results.path()).mkdir("sub");
    for (const QString& refused : {writeResult("empty.csv", {}), results.filePath("link.txt"), results.filePath("sub"), secret})
        EXPECT_EQ(runTask(api.uploadResult("nb-1", refused)), std::nullopt) << refused.toStdString();
    // A file that does not exist is an error, unlike the refusals above, which return an empty
    // optional.
    EXPECT_THROW(runTask(api.uploadResult("nb-1", results.filePath("gone.csv"))), std::exception);

    // The 1000-byte file exceeds a limit of 10 and is refused without an exception. The limit then
    // goes up to 1,048,576 bytes, so that the cases below fail for their addresses and not for
    // size.
    runs().uploadLimit = 10;
    EXPECT_EQ(runTask(api.uploadResult("nb-1", file)), std::nullopt);
    runs().uploadLimit = 1 << 20;

    // Addresses other than https, or http to this computer, are not used.
    const std::pair<std::string, bool> places[] = {
        {R"({"storageRef":"r","uploadUrl":"file:///tmp/overwritten","contentType":"text/plain"})", false},
        {R"({"storageRef":"r","uploadUrl":"http://example.com/x","contentType":"text/plain"})", false},
        {R"({"storageRef":"r","uploadUrl":"not a url","contentType":"text/plain"})", false},
    };
    for (const auto& [body, sent] : places) {
        scriptError("nb-1/results/upload", 200, body);
        EXPECT_EQ(runTask(api.uploadResult("nb-1", file)).has_value(), sent) << body;
    }
    // An upload address that is not used gives an empty optional, but a download address of that
    // sort throws.
    scriptError("nb-1/files/f1/download", 200, R"({"url":"file:///etc/passwd"})");
    EXPECT_THROW(runTask(api.fileDownloadURL("nb-1", "f1")), URLError);
}

} // namespace
} // namespace keldra
