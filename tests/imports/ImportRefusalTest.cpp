/*
 * Checks what becomes of a request the backend turns down, and of a file sent to a storage
 * address. Scripted replies go through the real client, and the exception it throws is handed to
 * ImportRefusal::from, which gives a refusal for an error reply and nothing for other failures.
 * The upload tests send a file to the test backend's storage and look at what arrived there, or at
 * the URLError code that came back. Each reply has to be scripted before the request that is to
 * meet it.
 */
#include "api/APIError.h"
#include "api/catalog/ImportUpload.h"
#include "api/models/ImportRefusal.h"
#include "api/models/ImportRequests.h"
#include "core/JsonCoder.h"
#include "platform/URLError.h"
#include "support/RunTask.h"
#include "support/TempFiles.h"
#include "support/TestBackend.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;
using devserver::Fault;
using json::Json;

namespace {

// The route does not matter to the refusal, which is read from the exception. It only has to be
// the one that the scripted reply is registered for.
constexpr char scriptedPath[] = "/api/private/mobile/memories";
constexpr char fallback[] = "Something went wrong. Please try again.";

// Complete enough to decode as a draft. Revision 7 is what the conflict test looks for.
const Json draftJson{{"id", "imp-1"}, {"memoryId", "mem-1"}, {"kind", "notes"}, {"state", "ready"}, {"attempt", 1},
    {"revision", 7}, {"title", "Notes"}, {"sourceName", "n.txt"}, {"sourceContentType", "text/plain"},
    {"byteCount", 5}, {"notifyWhenReady", false}, {"createdAt", "c"}, {"updatedAt", "u"}};

// Holds the backend and a temporary folder anew for each test, so scripted replies and recorded
// requests do not carry over.
class ImportRefusalTest : public ::testing::Test {
protected:
    // The refusal read from a request the backend answers with this status and body.
    std::optional<ImportRefusal> refusalFor(int status, const std::string& body, const char* type = "application/json")
    {
        Fault fault;
        fault.status = status;
        fault.body = body;
        fault.contentType = type;
        backend.server().failNext("GET", scriptedPath, fault);
        try {
            runTask(backend.client().get<Json>(QString::fromLatin1(scriptedPath)));
        } catch (...) {
            // The exception is read inside the handler, because current_exception is empty once
            // the handler has ended.
            return ImportRefusal::from(std::current_exception());
        }
        // Reached only when the request returned normally. The failure is recorded here, since an
        // empty result alone could also mean that the exception was no refusal.
        ADD_FAILURE() << "the request succeeded";
        return std::nullopt;
    }

    // Only a URLError is caught. Any other exception leaves the helper and fails the test by
    // itself.
    URLError::Code uploadError(const QString& path, const ImportUploadAuthorization& authorization)
    {
        try {
            runTask(uploadImportFile(path, authorization));
        } catch (const URLError& error) {
            return error.code();
        }
        ADD_FAILURE() << "the upload succeeded";
        // None of the tests expects this code, so an upload that wrongly succeeds also fails the
        // caller's comparison.
        return URLError::Code::unknown;
    }

    ImportUploadAuthorization storageAddress(const std::string& object, const QString& method = QStringLiteral("PUT"))
    {
        // The expiry lies in the past on purpose: an upload to this address has to be attempted
        // all the same.
        return {QString::fromStdString(backend.server().makeUploadURL(object)), method,
            QStringLiteral("audio/mp4"), QStringLiteral("2000-01-01T00:00:00Z")};
    }

    std::size_t storageRequests()
    {
        std::size_t count = 0;
        // rfind from position 0 matches only at the start, so this counts the paths that begin
        // with /storage/.
        for (const auto& request : backend.server().requests())
            count += request.path.rfind("/storage/", 0) == 0;
        return count;
    }

    QTemporaryDir folder;
    TestBackend backend;
};

TEST_F(ImportRefusalTest, ErrorBodiesBecomeRefusals)
{
    using Duplicate = ImportRefusal::Duplicate;
    struct Case {
        const char* name;
        int status;
        Json body;
        std::optional<QString> code;
        QString message;
        std::optional<Duplicate> duplicate;
    };
    // The id that belongs to a duplicate depends on its action: open_existing needs memoryId and
    // resume needs draftId. If that id is missing or the action is unknown, the duplicate is
    // dropped and the message stays. A duplicate with no action at all makes the body undecodable,
    // so the message falls back, yet the code is still there.
    const std::vector<Case> cases{
        {"open existing", 409,
            Json{{"error", "Already imported."}, {"code", "duplicate"},
                {"duplicate", {{"action", "open_existing"}, {"memoryId", "mem-4"}}}},
            QStringLiteral("duplicate"), QStringLiteral("Already imported."),
            Duplicate{Duplicate::Action::openExisting, QStringLiteral("mem-4")}},
        {"resume", 409,
            Json{{"error", "In progress."}, {"code", "duplicate"}, {"duplicate", {{"action", "resume"}, {"draftId", "imp-2"}}}},
            QStringLiteral("duplicate"), QStringLiteral("In progress."),
            Duplicate{Duplicate::Action::resume, QStringLiteral("imp-2")}},
        {"resume without a draft", 409,
            Json{{"error", "In progress."}, {"code", "duplicate"}, {"duplicate", {{"action", "resume"}}}},
            QStringLiteral("duplicate"), QStringLiteral("In progress."), std::nullopt},
        {"unknown action", 409, Json{{"error", "Hm."}, {"duplicate", {{"action", "merge"}, {"draftId", "imp-2"}}}},
            std::nullopt, QStringLiteral("Hm."), std::nullopt},
        {"duplicate without action discards the body", 409,
            Json{{"error", "Lost."}, {"code", "duplicate"}, {"duplicate", {{"draftId", "imp-2"}}}},
            QStringLiteral("duplicate"), QString::fromLatin1(fallback), std::nullopt},
        {"no error text", 422, Json{{"code", "digest_mismatch"}}, QStringLiteral("digest_mismatch"),
            QString::fromLatin1(fallback), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto refusal = refusalFor(c.status, c.body.dump());
        ASSERT_TRUE(refusal) << c.name;
        EXPECT_EQ(refusal->status, c.status) << c.name;
        EXPECT_EQ(refusal->code, c.code) << c.name;
        EXPECT_EQ(refusal->message, c.message) << c.name;
        EXPECT_EQ(refusal->duplicate, c.duplicate) << c.name;
        // None of these bodies carries a draft.
        EXPECT_EQ(refusal->current, std::nullopt) << c.name;
    }
}

TEST_F(ImportRefusalTest, ConflictCarriesTheCurrentDraftAndPlainTextFallsBack)
{
    const auto conflict = refusalFor(409, Json{{"error", "Changed elsewhere."}, {"code", "conflict"}, {"draft", draftJson}}.dump());
    ASSERT_TRUE(conflict && conflict->current);
    // The draft in the reply tells the caller which revision to build the next change on.
    EXPECT_EQ(conflict->current->revision, 7);
    EXPECT_EQ(conflict->userMessage(), QStringLiteral("Changed elsewhere."));

    // An incomplete draft makes the body unusable as a whole.
    Json partial = draftJson;
    // The revision is a required key of a draft, and its absence costs the readable message too.
    partial.erase("revision");
    const auto broken = refusalFor(409, Json{{"error", "Changed."}, {"draft", partial}}.dump());
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->message, QString::fromLatin1(fallback));
    EXPECT_EQ(broken->current, std::nullopt);

    const auto plain = refusalFor(500, "upstream exploded", "text/plain");
    ASSERT_TRUE(plain);
    ImportRefusal expected;
    expected.status = 500;
    expected.message = QString::fromLatin1(fallback);
    // Comparing whole values also shows that code, duplicate and current draft are unset.
    EXPECT_EQ(*plain, expected);
}

TEST_F(ImportRefusalTest, FailuresWithoutAnErrorReplyAreNoRefusal)
{
    EXPECT_EQ(ImportRefusal::from(std::make_exception_ptr(APIError::unauthorized())), std::nullopt);
    EXPECT_EQ(ImportRefusal::from(std::make_exception_ptr(APIError::timeout())), std::nullopt);
    EXPECT_EQ(ImportRefusal::from(std::make_exception_ptr(URLError(URLError::Code::timedOut))), std::nullopt);
    EXPECT_EQ(ImportRefusal::from(std::make_exception_ptr(std::runtime_error("x"))), std::nullopt);

    Fault unauthorized;
    unauthorized.status = 401;
    unauthorized.body = R"({"error":"no"})";
    // Scripted for two requests, so a second attempt by the client would meet the same answer.
    backend.server().failNext("GET", scriptedPath, unauthorized, 2);
    try {
        runTask(backend.client().get<Json>(QString::fromLatin1(scriptedPath)));
        ADD_FAILURE() << "the request succeeded";
    } catch (...) {
        // The body does hold an error text, but a 401 is about the session and is not presented as
        // a refused import.
        EXPECT_EQ(ImportRefusal::from(std::current_exception()), std::nullopt);
    }
}

TEST_F(ImportRefusalTest, UploadSendsTheStagedBytesWithTheNamedMethodAndType)
{
    // 300 * 1024 = 307200 bytes, so a shortened or repeated transfer shows in the comparison
    // below.
    const QByteArray bytes(300 * 1024, 'z');
    const QUrl file = writeFileIn(folder, QStringLiteral("take.m4a"), bytes);
    // An expired address is still tried: the backend decides.
    runTask(uploadImportFile(file.toLocalFile(), storageAddress("imports/take.m4a")));
    EXPECT_EQ(backend.server().storedObject("imports/take.m4a"), bytes.toStdString());
    const auto puts = backend.server().requests("PUT", "/storage/imports/take.m4a");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].header("Content-Type"), "audio/mp4");
    // The storage address stands on its own; the account's authorization must not be sent along
    // with it.
    EXPECT_FALSE(puts[0].header("Authorization"));
}

TEST_F(ImportRefusalTest, UploadRefusesAddressesAndStatusesItCannotTrust)
{
    const QUrl file = writeFileIn(folder, QStringLiteral("take.m4a"), QByteArray("abc"));
    // A PUT to a file: address could overwrite a local file. This one exists so that its content
    // can be compared afterwards.
    const QString victim = folder.filePath(QStringLiteral("victim.txt"));
    writeFileIn(folder, QStringLiteral("victim.txt"), QByteArray("keep me"));
    // Plain http is refused for another host although the test storage itself is reached over it,
    // and a loopback host does not make up for the ftp scheme.
    for (const QString& url : {QUrl::fromLocalFile(victim).toString(), QStringLiteral("not an address"),
             QStringLiteral("http://example.com/storage/x"), QStringLiteral("ftp://127.0.0.1/x")}) {
        EXPECT_EQ(uploadError(file.toLocalFile(), {url, QStringLiteral("PUT"), QStringLiteral("audio/mp4"), {}}),
                  URLError::Code::badURL)
            << url.toStdString();
    }
    QFile kept(victim);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
    // The refusal happens before anything is sent, also for the addresses that name a reachable
    // host.
    EXPECT_EQ(storageRequests(), 0u);

    for (const int status : {400, 403, 500}) {
        Fault fault;
        fault.status = status;
        backend.server().failNext("PUT", "/storage/imports/refused.m4a", fault);
        EXPECT_EQ(uploadError(file.toLocalFile(), storageAddress("imports/refused.m4a")),
                  URLError::Code::badServerResponse)
            << status;
    }
    // A 204 has no body and still counts as success: runTask would throw otherwise and fail the
    // test.
    Fault noContent;
    noContent.status = 204;
    backend.server().failNext("PUT", "/storage/imports/empty.m4a", noContent);
    runTask(uploadImportFile(file.toLocalFile(), storageAddress("imports/empty.m4a")));
}

} // namespace
