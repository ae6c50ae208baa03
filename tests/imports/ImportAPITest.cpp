/*
 * Checks ImportAPI against a scripted HTTP server: a call is answered with a prepared reply, and
 * the request that arrived is compared with the method, path, body and headers expected. The
 * fixture's sent() scripts the reply, runs the call and looks the request up, so a test supplies a
 * reply that the call can decode and a closure that makes the call. Refusals are scripted with
 * failNext, or leave sent() as exceptions. GoogleTest builds a new fixture for each test, so each
 * gets its own TestBackend and ImportAPI.
 */
#include "api/APIError.h"
#include "api/catalog/ImportAPI.h"
#include "api/models/ImportRefusal.h"
#include "core/JsonCoder.h"
#include "support/OutputCapture.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include <gtest/gtest.h>

#include <functional>

using namespace keldra;
using namespace keldra::test;
using devserver::Fault;
using json::Json;

namespace {

constexpr char id[] = "4f1c2b7e-0d5a-4c1e-9a64-3b2f8e6d1a90";

// Used both as a whole reply and nested under "draft" or in "items". It has no "content" key,
// which the detail case relies on when it expects none.
const Json draft{{"id", id}, {"memoryId", "mem-1"}, {"kind", "audio"}, {"state", "uploading"}, {"attempt", 2},
    {"revision", 7}, {"title", "Standup"}, {"sourceName", "s.m4a"}, {"sourceContentType", "audio/mp4"},
    {"byteCount", 5}, {"notifyWhenReady", false}, {"createdAt", "c"}, {"updatedAt", "u"}};
// The signature in the query is the text the log test searches for, so this value and that test
// have to change together.
const Json address{{"url", "https://storage.example/x?signature=0123secret"}, {"method", "PUT"},
    {"contentType", "audio/mp4"}, {"expiresAt", "e"}};

class ImportAPITest : public ::testing::Test {
protected:
    // Answers the next request to the path with the reply, runs the call and gives what was sent.
    devserver::RecordedRequest sent(const std::string& method, const std::string& path, const Json& reply,
                                    const std::function<void(const ImportAPI&)>& call)
    {
        // A Fault is also how a success is scripted: with status 200 and a body, the server gives
        // exactly this reply.
        Fault fault;
        fault.status = 200;
        fault.body = reply.dump();
        backend.server().failNext(method, path, fault);
        call(api);
        const auto requests = backend.server().requests(method, path);
        // The server keeps the requests it has seen, so within one test sent() can be used once
        // for a method and path; a second use would find two.
        EXPECT_EQ(requests.size(), 1u) << method << " " << path;
        // The EXPECT above does not end the function, so an empty list still needs a value to
        // return, as back() on it would be undefined.
        return requests.empty() ? devserver::RecordedRequest{} : requests.back();
    }

    TestBackend backend;
    // Declared after backend because members are built in order and this initializer calls
    // backend.client().
    ImportAPI api{backend.client()};
};

TEST_F(ImportAPITest, EachOperationSendsItsMethodPathAndBody)
{
    const std::string one = std::string("/api/private/mobile/imports/") + id;
    const QString qid = QString::fromLatin1(id);
    // The body has three meanings: nullopt skips the body check, an empty string demands a request
    // without a body, and other text must match to the byte.
    struct Case {
        std::string method;
        std::string path;
        Json reply;
        std::function<void(const ImportAPI&)> call;
        std::optional<std::string> body;
    };
    const std::vector<Case> cases{
        {"GET", "/api/private/mobile/imports", Json{{"items", Json::array({draft})}, {"nextCursor", "c2"}},
            [](const ImportAPI& a) { EXPECT_EQ(runTask(a.listImports()).items.size(), 1u); }, ""},
        {"POST", "/api/private/mobile/imports", Json{{"draft", draft}, {"upload", address}},
            [](const ImportAPI& a) {
                CreateImportRequest request{QString::fromLatin1(id), ImportKind::audio, QStringLiteral("s.m4a"), 5,
                    QString(64, u'0')};
                EXPECT_TRUE(runTask(a.createImport(request)).upload);
            },
            std::nullopt},
        {"POST", one + "/upload-url", address,
            [&](const ImportAPI& a) { EXPECT_EQ(runTask(a.requestUploadURL(qid)).method, QStringLiteral("PUT")); }, "{}"},
        {"POST", one + "/complete", draft, [&](const ImportAPI& a) { runTask(a.completeImport(qid)); }, "{}"},
        {"GET", one, draft, [&](const ImportAPI& a) { EXPECT_FALSE(runTask(a.importDetail(qid)).content); }, ""},
        {"PATCH", one, draft,
            [&](const ImportAPI& a) {
                // Fields left unset must not show up in the request: the expected body has the
                // revision and the title and no null for the others.
                UpdateImportRequest update;
                update.revision = 7;
                update.title = QStringLiteral("New");
                runTask(a.updateImport(qid, update));
            },
            R"({"revision":7,"title":"New"})"},
        {"POST", one + "/background", draft,
            [&](const ImportAPI& a) { runTask(a.continueImportInBackground(qid, true)); }, R"({"notifyWhenReady":true})"},
        {"POST", one + "/retry", Json{{"draft", draft}}, [&](const ImportAPI& a) { runTask(a.retryImport(qid, 2)); },
            R"({"attempt":2})"},
        {"POST", one + "/discard", draft, [&](const ImportAPI& a) { runTask(a.discardImport(qid)); }, "{}"},
        {"POST", one + "/publish", Json{{"memoryId", "mem-1"}, {"draft", draft}},
            [&](const ImportAPI& a) { runTask(a.publishImport(qid, 7)); }, R"({"revision":7})"},
        {"GET", one + "/audio", Json{{"url", "https://a"}, {"contentType", "audio/mp4"}, {"expiresAt", "e"}},
            [&](const ImportAPI& a) { runTask(a.importAudioURL(qid)); }, ""},
    };
    for (const auto& c : cases) {
        const auto request = sent(c.method, c.path, c.reply, c.call);
        EXPECT_EQ(request.header("Authorization"), "Bearer " + std::string(TestBackend::initialToken)) << c.path;
        if (c.body) {
            EXPECT_EQ(request.body, *c.body) << c.method << " " << c.path;
        }
        // The Content-Type is asked only of requests known to carry a body; the create case, with
        // nullopt, skips this check as well.
        if (c.body && !c.body->empty()) {
            EXPECT_EQ(request.header("Content-Type"), "application/json") << c.path;
        }
    }
    // The query is recorded apart from the path, so the list case could be found by its bare path.
    // The limit is what listImports() adds when called without arguments.
    EXPECT_EQ(backend.server().requests("GET", "/api/private/mobile/imports")[0].query, "limit=100");
}

TEST_F(ImportAPITest, IdsStayOneSegment)
{
    // Escaped, the "?" starts no query and the "/" no segment: the stand-in decodes them back.
    const auto request = sent("POST", "/api/private/mobile/imports/a/b?c/complete", draft,
                              [](const ImportAPI& a) { runTask(a.completeImport(QStringLiteral("a/b?c"))); });
    // A raw "?" would have made "c/complete" the query and ".../a/b" the path, and sent() would
    // have found no request.
    EXPECT_EQ(request.query, "");
}

TEST_F(ImportAPITest, RefusedCreateCarriesItsDuplicateOffer)
{
    Fault refused;
    refused.status = 409;
    refused.body = Json{{"error", "You imported this file before."}, {"code", "duplicate"},
        {"duplicate", {{"action", "resume"}, {"draftId", id}}}}.dump();
    backend.server().failNext("POST", "/api/private/mobile/imports", refused);
    CreateImportRequest request{QString::fromLatin1(id), ImportKind::audio, QStringLiteral("s.m4a"), 5, QString(64, u'0')};
    try {
        runTask(api.createImport(request));
        ADD_FAILURE() << "the create succeeded";
    } catch (...) {
        // The refusal is read from the exception in flight, so this has to stay inside the
        // handler; outside it std::current_exception() is null.
        const auto refusal = ImportRefusal::from(std::current_exception());
        ASSERT_TRUE(refusal && refusal->duplicate);
        EXPECT_EQ(refusal->duplicate->action, ImportRefusal::Duplicate::Action::resume);
        EXPECT_EQ(refusal->message, QStringLiteral("You imported this file before."));
    }
}

TEST_F(ImportAPITest, SignedAddressesNeverReachTheLog)
{
    // The capture has to begin before the call, or the line about the failed decoding would be
    // missed.
    OutputCapture output;
    Json incomplete = address;
    // Without "method" the address cannot be decoded, while the reply still holds the signature
    // that a careless log line would print.
    incomplete.erase("method");
    const std::string path = std::string("/api/private/mobile/imports/") + id + "/upload-url";
    // The APIError leaves sent() before the requests are counted, so only the throw is checked
    // here.
    EXPECT_THROW(sent("POST", path, incomplete,
                      [](const ImportAPI& a) { runTask(a.requestUploadURL(QString::fromLatin1(id))); }),
                 APIError);
    const QString logged = output.lines().join(u'\n');
    // This check gives the next one its weight: an empty log would also lack the signature.
    EXPECT_TRUE(logged.contains(QStringLiteral("Failed to decode")));
    EXPECT_FALSE(logged.contains(QStringLiteral("0123secret")));
}

} // namespace
