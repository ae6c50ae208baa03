/*
 * Runs whole attaches against a local test backend and checks what the user is told and which
 * requests went out. An attach digests the file, announces it with a start request, uploads the
 * bytes with PUT if the backend lacks them, and ends with a complete request that yields the
 * profile. Tests steer this by scripting the next answer for a path before the attach gets there,
 * then read the recorded requests; a missing PUT or complete matters as much as one that was sent.
 * Recorded requests and progress values pile up within a test until they are cleared.
 */
#include "api/APIError.h"
#include "chat/NotebookDataAttach.h"
#include "core/JsonCoder.h"
#include "platform/URLError.h"
#include "support/HeldPool.h"
#include "support/RunTask.h"
#include "support/TempFiles.h"
#include "support/TestBackend.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;
using devserver::Fault;
namespace attach = keldra::NotebookDataAttach;

namespace {

constexpr char notebookId[] = "nb/1";
// The notebook id travels as one path segment.
constexpr char startPath[] = "/api/private/mobile/notebooks/nb/1/files";

class NotebookDataAttachTest : public ::testing::Test {
protected:
    // Sizes and row counts in the sentences follow the default locale, which is global to the
    // process. It is fixed to get "524.3 MB" and put back to C for the tests that follow.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    QUrl writeFile(const QString& name, const QByteArray& bytes) { return writeFileIn(folder, name, bytes); }

    // A QCoro task begins to run at this call, not when it is handed to runTask, so a test can
    // change files or delete the owner in between. The progress callback holds the fixture, which
    // must outlive the task. A null owner ties the attach to no object.
    QCoro::Task<attach::Attached> start(const QUrl& file, QObject* owner = nullptr, QString notebook = notebookId)
    {
        return attach::attach(file, std::move(notebook), backend.client(),
            [this](double fraction) { fractions.push_back(fraction); }, owner);
    }

    // The sentence the user would see, or none when the attach succeeded.
    std::optional<QString> failure(const QUrl& file)
    {
        // The exception is turned into its sentence inside the handler, because
        // std::current_exception is null outside it. A successful attach gives no value, which
        // compares unequal to any expected sentence.
        try {
            runTask(start(file));
        } catch (...) {
            return attach::failureMessage(std::current_exception());
        }
        return std::nullopt;
    }

    // Matches on part of the path; the empty default is found in every path and so selects by
    // method alone. The results are copies and survive clearRequests().
    std::vector<devserver::RecordedRequest> sent(const std::string& method, const std::string& pathPart = {})
    {
        std::vector<devserver::RecordedRequest> found;
        for (const auto& request : backend.server().requests()) {
            if (request.method == method && request.path.find(pathPart) != std::string::npos)
                found.push_back(request);
        }
        return found;
    }

    // Uses the fault mechanism to script a success: status 200 with a body of the test's choosing.
    // It covers the next start request, so call it again before each further attach.
    void scriptStart(const json::Json& reply)
    {
        Fault fault;
        fault.status = 200;
        fault.body = reply.dump();
        backend.server().failNext("POST", startPath, fault);
    }

    QTemporaryDir folder;
    TestBackend backend;
    // Progress values in the order they were reported. A test that attaches twice clears them in
    // between if it wants to tell the runs apart.
    std::vector<double> fractions;
};

// The header line is not counted, which leaves three rows. The quoted comma in the last one must
// not split the field, or the row would have four.
const QByteArray salesCsv = "region,units,price\nnorth,12,3.5\nsouth,7,4.25\n\"east, far\",3,1\n";

TEST_F(NotebookDataAttachTest, NewFileIsStoredThenProfiledAndAKnownOneIsNotSentAgain)
{
    const QUrl file = writeFile(QStringLiteral("sales 2024.csv"), salesCsv);
    const auto attached = runTask(start(file));

    // The attached name loses its extension and has the space replaced, while the start request
    // below still carries the file name as it is on disk.
    EXPECT_EQ(attached.name, "sales_2024");
    EXPECT_EQ(attached.shape, "3 columns (region, units, price), 3 rows");
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(salesCsv, QCryptographicHash::Sha256).toHex());
    const auto starts = backend.server().requests("POST", startPath);
    ASSERT_EQ(starts.size(), 1u);
    // Compared as one string, so the order of the keys and the lack of spaces are fixed too.
    EXPECT_EQ(starts[0].body, (R"({"name":"sales 2024.csv","bytes":)" + std::to_string(salesCsv.size())
                                  + R"(,"sha256":")" + digest.toStdString() + R"("})"));
    const auto puts = sent("PUT");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].header("Content-Type"), "text/csv");
    // The upload goes to a storage address, and the credentials for the API must not travel with
    // it.
    EXPECT_FALSE(puts[0].header("Authorization"));
    EXPECT_EQ(puts[0].body, salesCsv.toStdString());
    const auto completes = sent("POST", "/complete");
    ASSERT_EQ(completes.size(), 1u);
    EXPECT_EQ(completes[0].path, std::string(startPath) + '/' + attached.fileId.toStdString() + "/complete");
    EXPECT_EQ(completes[0].body, "{}");
    ASSERT_FALSE(fractions.empty());
    EXPECT_EQ(fractions.back(), 1.0);
    // Equal neighbours pass; a fraction that falls back does not.
    EXPECT_TRUE(std::ranges::is_sorted(fractions));

    // The same bytes under another name, into another notebook: the backend has them.
    backend.server().clearRequests();
    fractions.clear();
    const auto again = runTask(start(writeFile(QStringLiteral("copy.csv"), salesCsv), nullptr, QStringLiteral("nb-2")));
    EXPECT_EQ(again.name, "copy");
    // Known bytes still get a file id of their own in the other notebook. The upload is skipped,
    // yet the complete request is sent and brings the same shape.
    EXPECT_NE(again.fileId, attached.fileId);
    EXPECT_EQ(again.shape, attached.shape);
    EXPECT_TRUE(sent("PUT").empty());
    // With nothing to send, progress is one single step to 1.0.
    EXPECT_EQ(fractions, std::vector<double>{1.0});
    EXPECT_EQ(sent("POST", "/complete").size(), 1u);
}

TEST_F(NotebookDataAttachTest, SizesOutsideTheLimitAreRefusedBeforeAnyRequest)
{
    EXPECT_EQ(failure(writeFile(QStringLiteral("empty.csv"), {})), "The file is empty");

    // Sparse files: the size is what counts.
    const QUrl tooLarge = writeFile(QStringLiteral("large.csv"), {});
    // The limit is 500 × 1024 × 1024 = 524,288,000 bytes, while the sentence writes sizes in
    // decimal units. One byte more is therefore told as 524.3 MB.
    ASSERT_TRUE(QFile::resize(tooLarge.toLocalFile(), attach::maximumBytes + 1));
    EXPECT_EQ(failure(tooLarge), "A data file can be at most 500 MB; this one is 524.3 MB");
    // Written as file sizes are everywhere else: no trailing zero of a round size.
    for (const auto& [bytes, written] : {std::pair{qint64(600'000'000), "600 MB"}, {qint64(2'000'000'000), "2 GB"}}) {
        ASSERT_TRUE(QFile::resize(tooLarge.toLocalFile(), bytes));
        EXPECT_EQ(failure(tooLarge), QStringLiteral("A data file can be at most 500 MB; this one is ") + written);
    }
    // Nothing has been cleared since the start of the test, so this covers all the refusals above.
    EXPECT_TRUE(backend.server().requests().empty());

    // Exactly at the limit: digested and announced.
    ASSERT_TRUE(QFile::resize(tooLarge.toLocalFile(), attach::maximumBytes));
    // Answering "uploaded" spares the test from sending 500 MB. The made-up file id is unknown to
    // the backend, so "File not found" shows that the attach got past the size check and as far as
    // the complete request.
    scriptStart({{"fileId", "f-limit"}, {"uploaded", true}});
    EXPECT_EQ(failure(tooLarge), "File not found");
    const auto starts = backend.server().requests("POST", startPath);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_NE(starts[0].body.find(R"("bytes":524288000)"), std::string::npos);
}

TEST_F(NotebookDataAttachTest, OnlyHttpsOrALoopbackBackendsOwnHttpIsSentTo)
{
    const QUrl file = writeFile(QStringLiteral("data.csv"), salesCsv);
    // Qt can write to file: addresses, so a PUT to this one could replace the file's content. It
    // is read back at the end to show that it was left alone.
    const QString victim = folder.filePath(QStringLiteral("victim.txt"));
    writeFile(QStringLiteral("victim.txt"), "keep");
    const std::string storage = backend.server().makeUploadURL("scripted/data");
    // The first four replies carry an address of the wrong kind or without a host. The others lack
    // the content type or the address, or have a line break in the content type that would start a
    // header line of its own. Those with a content type fault use a working storage address, so
    // the address can't be the reason for the refusal.
    const std::vector<json::Json> replies{
        {{"fileId", "f1"}, {"uploaded", false}, {"uploadUrl", QUrl::fromLocalFile(victim).toString().toStdString()},
            {"contentType", "text/csv"}},
        {{"fileId", "f1"}, {"uploaded", false}, {"uploadUrl", "ftp://127.0.0.1/data"}, {"contentType", "text/csv"}},
        {{"fileId", "f1"}, {"uploaded", false}, {"uploadUrl", "not a url"}, {"contentType", "text/csv"}},
        {{"fileId", "f1"}, {"uploaded", false}, {"uploadUrl", "http://"}, {"contentType", "text/csv"}},
        {{"fileId", "f1"}, {"uploaded", false}, {"uploadUrl", storage}},
        {{"fileId", "f1"}, {"uploaded", false}, {"contentType", "text/csv"}},
        {{"fileId", "f1"}, {"uploaded", false}, {"uploadUrl", storage},
            {"contentType", "text/csv\r\nAuthorization: x"}},
    };
    for (const auto& reply : replies) {
        SCOPED_TRACE(reply.dump());
        scriptStart(reply);
        // Status 0 stands for an upload that was given up before there was any HTTP answer.
        EXPECT_EQ(failure(file), "The upload failed (HTTP 0); try again");
    }
    EXPECT_TRUE(sent("PUT").empty());
    EXPECT_TRUE(sent("POST", "/complete").empty());
    QFile kept(victim);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep");

    const QUrl remote(QStringLiteral("https://api.example.com"));
    const QUrl loopback(QStringLiteral("http://127.0.0.1:8080"));
    const std::vector<std::tuple<const char*, QUrl, bool>> addresses{
        {"https://storage.example.com/x?sig=1", remote, true},
        {"http://storage.example.com/x", remote, false},
        {"http://127.0.0.1:9/x", remote, false},
        {"http://127.0.0.1:9/x", loopback, true},
        {"http://localhost:9/x", loopback, true},
        {"http://[::1]:9/x", loopback, true},
        {"http://10.0.0.1/x", loopback, false},
        {"file:///tmp/x", loopback, false},
    };
    for (const auto& [address, base, accepted] : addresses) {
        SCOPED_TRACE(address);
        EXPECT_EQ(attach::isAcceptableUploadAddress(QUrl(QString::fromLatin1(address)), base), accepted);
    }
}

TEST_F(NotebookDataAttachTest, AFailedUploadOrStartIsToldAndNothingIsCompleted)
{
    const QUrl file = writeFile(QStringLiteral("data.csv"), salesCsv);
    // No sentence means that the upload itself is accepted, as with 204. A 307 counts as a failure
    // like 403 and 500.
    const std::vector<std::pair<int, std::optional<QString>>> answers{
        {403, QStringLiteral("The upload failed (HTTP 403); try again")},
        {500, QStringLiteral("The upload failed (HTTP 500); try again")},
        {307, QStringLiteral("The upload failed (HTTP 307); try again")},
        {204, std::nullopt},
    };
    for (const auto& [status, sentence] : answers) {
        SCOPED_TRACE(status);
        // Cleared on each pass, so that the counts below belong to one status alone.
        backend.server().clearRequests();
        scriptStart({{"fileId", "f-scripted"}, {"uploaded", false},
            {"uploadUrl", backend.server().makeUploadURL("scripted/data")}, {"contentType", "text/csv"}});
        Fault answer;
        answer.status = status;
        answer.body = "";
        backend.server().failNext("PUT", "/storage/scripted/data", answer);
        // The scripted file id is unknown to the stand-in, so a complete request answers 404.
        EXPECT_EQ(failure(file), sentence.value_or(QStringLiteral("File not found")));
        // One PUT for each status: a refused upload is not repeated, and the redirect is not
        // followed with a second one.
        EXPECT_EQ(sent("PUT").size(), 1u);
        EXPECT_EQ(sent("POST", "/complete").size(), sentence ? 0u : 1u);
    }

    // Bytes changed after their digest was taken are refused by storage.
    backend.server().clearRequests();
    // With just a delay set, the start request gets its usual answer, 300 ms late. That is the gap
    // in which the file is changed.
    Fault slow;
    slow.delay = std::chrono::milliseconds(300);
    backend.server().failNext("POST", startPath, slow);
    auto attaching = start(file);
    // The digest travels in the start request, so once the server has recorded that request the
    // digest is settled and the file can be rewritten.
    ASSERT_TRUE(waitUntil([&] { return !backend.server().requests("POST", startPath).empty(); }));
    // The replacement has the same length, so the announced size still fits and the digest alone
    // gives the change away.
    writeFile(QStringLiteral("data.csv"), QByteArray(salesCsv).replace("north", "NORTH"));
    try {
        runTask(std::move(attaching));
        ADD_FAILURE() << "changed bytes were stored";
    } catch (...) {
        EXPECT_EQ(attach::failureMessage(std::current_exception()), "The upload failed (HTTP 400); try again");
    }

    // The backend's own message reaches the user in place of a general sentence.
    Fault refused;
    refused.status = 422;
    refused.body = R"({"message":"This notebook is read-only","code":"READ_ONLY"})";
    backend.server().failNext("POST", startPath, refused);
    EXPECT_EQ(failure(file), "This notebook is read-only");
}

TEST_F(NotebookDataAttachTest, NothingHappensForAnOwnerThatIsGone)
{
    const QUrl file = writeFile(QStringLiteral("data.csv"), salesCsv);

    // Gone while the digest is taken: no request at all. A small file's digest on a warm pool can
    // end before the attach awaits it, so the pool holds it back until the owner is gone.
    HeldPool pool;
    auto owner = std::make_unique<QObject>();
    auto early = start(file, owner.get());
    // The owner must go before the pool is released; the other way round, the digest could finish
    // while the owner still exists.
    owner.reset();
    pool.release();
    EXPECT_THROW(runTask(std::move(early)), URLError);
    EXPECT_TRUE(backend.server().requests().empty());

    // Gone while the start request waits for its answer: no upload, no complete, no progress.
    Fault slow;
    slow.delay = std::chrono::milliseconds(400);
    backend.server().failNext("POST", startPath, slow);
    owner = std::make_unique<QObject>();
    auto late = start(file, owner.get());
    // Waiting for the recorded request puts the deletion between request and answer, which the 400
    // ms delay keeps apart.
    ASSERT_TRUE(waitUntil([&] { return !backend.server().requests("POST", startPath).empty(); }));
    owner.reset();
    try {
        runTask(std::move(late));
        ADD_FAILURE() << "the attach went on without its owner";
    } catch (...) {
        EXPECT_TRUE(isCancellation(std::current_exception()));
    }
    EXPECT_TRUE(sent("PUT").empty());
    EXPECT_TRUE(sent("POST", "/complete").empty());
    // The list was not cleared in this test, so it speaks for both attaches.
    EXPECT_TRUE(fractions.empty());
}

// Runs without the fixture, so it sets the locale itself and restores it once the shapes are
// checked.
TEST(NotebookDataShapeTest, ShapeTextProgressAndFailureSentences)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Column names are single letters counted up from a, so nine columns are named a to i.
    const auto profile = [](int columns, qint64 rows, bool exact) {
        NotebookFileProfile made;
        for (int i = 0; i < columns; ++i)
            made.columns.push_back({QString(QChar(u'a' + i)), QStringLiteral("string")});
        made.rowCount = rows;
        made.rowCountExact = exact;
        return made;
    };
    EXPECT_EQ(attach::shapeText(profile(1, 1, true)), "1 column (a), 1 row");
    EXPECT_EQ(attach::shapeText(profile(8, 2, true)), "8 columns (a, b, c, d, e, f, g, h), 2 rows");
    // At most eight names are listed and an ellipsis stands for the rest, while the number in
    // front still counts all nine. Eight columns, one line up, get no ellipsis.
    EXPECT_EQ(attach::shapeText(profile(9, 0, true)), "9 columns (a, b, c, d, e, f, g, h, \u2026), 0 rows");
    EXPECT_EQ(attach::shapeText(profile(0, 5, true)), "0 columns (), 5 rows");
    // A row count that is not exact is marked with "about"; the comma in 48,210 comes from the
    // locale.
    EXPECT_EQ(attach::shapeText(profile(12, 48210, false)),
        "12 columns (a, b, c, d, e, f, g, h, \u2026), about 48,210 rows");
    QLocale::setDefault(QLocale::c());

    std::vector<double> reported;
    const UploadProgress progress([&](double fraction) { reported.push_back(fraction); });
    // A total of 0 or -1 gives no usable fraction, so these calls report nothing. 25 of 100 bytes
    // is the one value that arrives.
    progress.didSendBodyData(10, 0);
    progress.didSendBodyData(10, -1);
    progress.didSendBodyData(25, 100);
    EXPECT_EQ(reported, std::vector<double>{0.25});

    const auto sentence = [](auto error) { return attach::failureMessage(std::make_exception_ptr(error)); };
    EXPECT_EQ(sentence(attach::AttachError::uploadFailed(0)), "The upload failed (HTTP 0); try again");
    EXPECT_EQ(sentence(attach::AttachError::refused(QStringLiteral("No."))), "No.");
    const ServerErrorPayload inner{QStringLiteral("Inner"), {}, {}};
    // The message inside the payload wins over the outer one. An empty payload falls back to the
    // outer message, and with neither the sentence is "Upload failed", as it is for timeouts and
    // connection errors.
    EXPECT_EQ(sentence(APIError::serverError(500, QStringLiteral("Outer"), inner)), "Inner");
    EXPECT_EQ(sentence(APIError::serverError(500, QStringLiteral("Outer"), ServerErrorPayload{})), "Outer");
    EXPECT_EQ(sentence(APIError::serverError(500, std::nullopt, std::nullopt)), "Upload failed");
    EXPECT_EQ(sentence(APIError::timeout()), "Upload failed");
    EXPECT_EQ(sentence(URLError(URLError::Code::cannotConnectToHost)), "Upload failed");
}

} // namespace
