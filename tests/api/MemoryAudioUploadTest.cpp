/*
 * Drives the upload of a memory's audio against a local test server. A POST announces the file's
 * name, size and kind, its answer names a storage address and content type, and a PUT then carries
 * the bytes to that address. The tests let the server answer by itself or script the answer to
 * either step, run the upload to its end, and then read the requests the server recorded. Scripted
 * answers are queued before the upload they are meant for.
 */
#include "api/APIError.h"
#include "api/catalog/MemoryEndpoints.h"
#include "core/JsonCoder.h"
#include "platform/URLError.h"
#include "support/APIErrorKind.h"
#include "support/RunTask.h"
#include "support/TempFiles.h"
#include "support/TestBackend.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;
using devserver::Fault;

namespace {

constexpr char memoryId[] = "mem-demo-1";
constexpr char announcePath[] = "/api/private/mobile/memories/mem-demo-1/audio";
// Used both in the scripted announcement and in the path of the scripted PUT answer, so the two
// meet in the same upload.
constexpr char scriptedObject[] = "scripted/take.m4a";

class MemoryAudioUploadTest : public ::testing::Test {
protected:
    QUrl writeFile(const QString& name, const QByteArray& bytes) { return writeFileIn(folder, name, bytes); }

    // Blocks until the upload has finished; a failure comes out as the exception the task threw,
    // which the callers catch or expect.
    void upload(const QUrl& file, MemoryAudioKind kind = MemoryAudioKind::recording)
    {
        runTask(MemoryEndpoints(backend.client()).uploadMemoryAudio(QString::fromLatin1(memoryId), file, kind));
    }

    // The announcement answers with the given storage address and content type.
    void scriptAnnouncement(const std::string& uploadUrl, const std::string& contentType = "audio/mp4")
    {
        Fault fault;
        // Despite the name failNext, a scripted answer can be a success: with status 200 the
        // client goes on to the address in the body.
        fault.status = 200;
        fault.body = json::Json{{"uploadUrl", uploadUrl}, {"uploadPath", scriptedObject},
            {"contentType", contentType}}.dump();
        backend.server().failNext("POST", announcePath, fault);
    }

    std::vector<devserver::RecordedRequest> puts()
    {
        // Collects PUTs to whatever path, so a test expecting none also notices one sent to the
        // wrong object.
        std::vector<devserver::RecordedRequest> found;
        for (const auto& request : backend.server().requests()) {
            if (request.method == "PUT")
                found.push_back(request);
        }
        return found;
    }

    // Turns the expected failure into a code to compare. Exceptions other than URLError pass
    // through and fail the test; a successful upload records a failure and returns unknown, which
    // no caller expects.
    URLError::Code uploadError(const QUrl& file)
    {
        try {
            upload(file);
        } catch (const URLError& error) {
            return error.code();
        }
        ADD_FAILURE() << "the upload succeeded";
        return URLError::Code::unknown;
    }

    // Members are destroyed in reverse order, so the backend goes before the folder holding the
    // files it was sent.
    QTemporaryDir folder;
    TestBackend backend;
};

TEST_F(MemoryAudioUploadTest, AnnouncesThenStoresTheBytesWithoutAuthorisation)
{
    const QByteArray bytes(1024, 'a');
    const QUrl file = writeFile(QStringLiteral("take 1.m4a"), bytes);
    upload(file);

    const auto announcements = backend.server().requests("POST", announcePath);
    ASSERT_EQ(announcements.size(), 1u);
    // The size is the file's byte count, 1024 here, and the name keeps its space.
    EXPECT_EQ(announcements[0].body, R"({"filename":"take 1.m4a","size":1024,"kind":"recording"})");
    const auto sent = puts();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("Content-Type"), "audio/mp4");
    // The bytes go to an address taken from a reply, so the client's own credentials and
    // identifier must not travel with them.
    EXPECT_FALSE(sent[0].header("Authorization"));
    EXPECT_FALSE(sent[0].header("X-CLIENT-ID"));
    EXPECT_EQ(sent[0].body, bytes.toStdString());

    // The recording now plays from storage.
    const auto audio = runTask(MemoryEndpoints(backend.client()).memoryAudio(QString::fromLatin1(memoryId)));
    EXPECT_EQ(audio.contentType, "audio/mp4");
    EXPECT_TRUE(audio.expiresAt);
    // Cutting the "/storage/" prefix leaves the object's key: "/storage/a/b" would give "a/b". The
    // same key must find the stored bytes and appear in the playback address.
    const auto uploadPath = sent[0].path.substr(std::string("/storage/").size());
    EXPECT_EQ(backend.server().storedObject(uploadPath), bytes.toStdString());
    EXPECT_TRUE(audio.url.contains(QString::fromStdString(uploadPath)));
}

TEST_F(MemoryAudioUploadTest, SourcesKindAndAnUnreadableFile)
{
    upload(writeFile(QStringLiteral("sources.wav"), QByteArray(10, 's')), MemoryAudioKind::sources);
    EXPECT_EQ(backend.server().requests("POST", announcePath).back().body,
        R"({"filename":"sources.wav","size":10,"kind":"sources"})");
    backend.server().clearRequests();

    // No size is announced for a file the file system does not know; its bytes cannot be sent.
    const QUrl missing = QUrl::fromLocalFile(folder.filePath(QStringLiteral("gone.m4a")));
    // The announcement still goes out, without a size key, and the failure comes when the bytes
    // are needed; hence one POST but no PUT.
    EXPECT_THROW(upload(missing), URLError);
    EXPECT_EQ(backend.server().requests("POST", announcePath).at(0).body, R"({"filename":"gone.m4a","kind":"recording"})");
    EXPECT_TRUE(puts().empty());
}

TEST_F(MemoryAudioUploadTest, OnlyA2xxAnswerCountsAsStored)
{
    const QUrl file = writeFile(QStringLiteral("take.m4a"), QByteArray(64, 'x'));
    // The pairs sit on both sides of the range's edges: 299 counts as stored, 304 does not,
    // although it is no error status.
    const std::vector<std::pair<int, bool>> cases{{200, true}, {204, true}, {299, true}, {304, false}, {399, false},
        {400, false}, {403, false}, {500, false}};
    for (const auto& [status, stored] : cases) {
        SCOPED_TRACE(status);
        // Clearing per case keeps the two counts below at one each; a case that sent either
        // request twice would show as 2.
        backend.server().clearRequests();
        scriptAnnouncement(backend.server().makeUploadURL(scriptedObject));
        Fault answer;
        answer.status = status;
        answer.body = "";
        // The path has to match the address scripted above, or the PUT would get the server's own
        // answer instead of this status.
        backend.server().failNext("PUT", std::string("/storage/") + scriptedObject, answer);
        if (stored)
            EXPECT_NO_THROW(upload(file));
        else
            EXPECT_EQ(uploadError(file), URLError::Code::badServerResponse);
        EXPECT_EQ(backend.server().requests("POST", announcePath).size(), 1u);
        EXPECT_EQ(puts().size(), 1u);
    }
}

TEST_F(MemoryAudioUploadTest, UnusableAddressesAreNeverSentTo)
{
    const QUrl file = writeFile(QStringLiteral("take.m4a"), QByteArray(8, 'x'));
    // This file is the target of the file: address below. An upload that followed that address
    // would overwrite it.
    const QString victim = folder.filePath(QStringLiteral("victim.txt"));
    writeFile(QStringLiteral("victim.txt"), "keep");
    const std::vector<std::pair<std::string, URLError::Code>> cases{
        {"", URLError::Code::badURL},
        {"not a url", URLError::Code::badURL},
        {"http://", URLError::Code::badURL},
        {QUrl::fromLocalFile(victim).toString().toStdString(), URLError::Code::unsupportedURL},
    };
    for (const auto& [address, code] : cases) {
        SCOPED_TRACE(address);
        scriptAnnouncement(address);
        EXPECT_EQ(uploadError(file), code);
    }
    // A content type that would split the request's head.
    scriptAnnouncement(backend.server().makeUploadURL(scriptedObject), "audio/mp4\r\nAuthorization: x");
    EXPECT_EQ(uploadError(file), URLError::Code::badServerResponse);

    // The server sees just what reaches it over HTTP, so a write through the file: address is
    // ruled out separately by reading the file back.
    EXPECT_TRUE(puts().empty());
    QFile kept(victim);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep");
}

TEST_F(MemoryAudioUploadTest, AFailedAnnouncementSendsNothing)
{
    const QUrl file = writeFile(QStringLiteral("take.m4a"), QByteArray(8, 'x'));
    // Nothing is scripted for this identifier: the server itself refuses the unknown memory, and
    // that surfaces as an APIError, not a URLError.
    EXPECT_EQ(apiErrorKind([&] {
        runTask(MemoryEndpoints(backend.client()).uploadMemoryAudio(QStringLiteral("mem-missing"), file, MemoryAudioKind::recording));
    }), APIError::Kind::serverError);
    Fault incomplete;
    incomplete.status = 200;
    // Lacks uploadPath, one of the three keys scriptAnnouncement writes. The reply fails to decode
    // even though the address and content type are there.
    incomplete.body = R"({"uploadUrl":"http://127.0.0.1:1/x","contentType":"audio/mp4"})";
    backend.server().failNext("POST", announcePath, incomplete);
    EXPECT_EQ(apiErrorKind([&] { upload(file); }), APIError::Kind::decodingError);
    EXPECT_TRUE(puts().empty());
}

} // namespace
