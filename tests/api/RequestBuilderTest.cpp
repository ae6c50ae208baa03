/*
 * Checks how a RequestBuilder turns an Endpoint, or the arguments of a multipart upload, into a
 * URLRequest, by comparing URL, headers, body and timeout with literal values; no request is sent.
 * The fixture puts the base URL into the environment before each test, and it is read when a URL
 * is made, so a test may change it midway. The token provider and store are fakes shared by
 * pointer with the builder, so what a test sets on them is seen by the next build. Builds are
 * coroutines, which runTask drives to their result or exception.
 */
#include "api/RequestBuilder.h"

#include "core/JsonCoder.h"
#include "core/ServerEnvironment.h"
#include "platform/URLError.h"
#include "support/FakeTokenProvider.h"
#include "support/RunTask.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <stdexcept>

namespace keldra {
namespace {

using test::FakeTokenProvider;
using test::FakeTokenStore;
using test::runTask;

// Has no trailing slash, so most expected URLs are simply this text plus the path. Tests for which
// the slash matters set a base of their own.
constexpr char baseURL[] = "http://127.0.0.1:8080";

// A type known only to this test, so catching it proves that the provider's own exception came
// through the builder and was not wrapped or replaced on the way.
struct SignedOut : std::runtime_error {
    SignedOut() : std::runtime_error("signed out") {}
};

// Points the builder at a fixed base URL through "KELDRA_API_BASE_URL" for the test's duration.
class RequestBuilderTest : public testing::Test {
protected:
    void SetUp() override { useBaseURL(baseURL); }
    // The variable belongs to the whole process, so it is removed here; otherwise later tests in
    // the same binary would inherit it.
    void TearDown() override { qunsetenv("KELDRA_API_BASE_URL"); }

    // Works on a builder that already exists: tests call it after the fixture has constructed
    // theirs.
    static void useBaseURL(const char* url) { qputenv("KELDRA_API_BASE_URL", url); }

    // Leaves the rest of Endpoint at its defaults. The tests lean on requiresAuth being on by
    // default: a request made from this carries a bearer token unless the test turns that off.
    static Endpoint endpoint(HTTPMethod method, QString path)
    {
        Endpoint e;
        e.method = method;
        e.path = std::move(path);
        return e;
    }

    URLRequest build(const Endpoint& e) { return runTask(builder.build(e)); }

    // Keeps each entry in order, duplicates included, so a test can count how often a name occurs.
    // Asking the request for a value gives one answer and would hide a second entry.
    static QStringList headerNames(const URLRequest& request)
    {
        QStringList names;
        for (const auto& [name, value] : request.headers)
            names << QString::fromLatin1(name);
        return names;
    }

    // tokens and store stand before builder because members are initialised in declaration order
    // and builder is constructed from both.
    std::shared_ptr<FakeTokenProvider> tokens = std::make_shared<FakeTokenProvider>(QStringLiteral("id-token"));
    std::shared_ptr<FakeTokenStore> store = std::make_shared<FakeTokenStore>();
    RequestBuilder builder{tokens, store};
};

struct JoinCase {
    const char* base;
    const char* path;
    const char* expected;
};

TEST_F(RequestBuilderTest, JoinsBaseAndPathWithExactlyOneSlash)
{
    // The first four rows are the four ways a trailing and a leading slash can meet: "8080/" with
    // "/api/x" must lose one, "8080" with "api/x" must gain one. The last two show that a path
    // within the base is kept, whereas resolving "/api/x" as a URL reference would replace
    // "/prefix".
    const JoinCase cases[] = {
        {"http://127.0.0.1:8080", "/api/x", "http://127.0.0.1:8080/api/x"},
        {"http://127.0.0.1:8080", "api/x", "http://127.0.0.1:8080/api/x"},
        {"http://127.0.0.1:8080/", "api/x", "http://127.0.0.1:8080/api/x"},
        {"http://127.0.0.1:8080/", "/api/x", "http://127.0.0.1:8080/api/x"},
        {"http://127.0.0.1:8080/prefix/", "/api/x", "http://127.0.0.1:8080/prefix/api/x"},
        {"http://127.0.0.1:8080/prefix", "api/x", "http://127.0.0.1:8080/prefix/api/x"},
    };
    for (const JoinCase& c : cases) {
        useBaseURL(c.base);
        EXPECT_EQ(RequestBuilder::url(QString::fromUtf8(c.path), {}).toString(QUrl::FullyEncoded),
                  QString::fromUtf8(c.expected))
            << c.base << " + " << c.path;
    }
}

TEST_F(RequestBuilderTest, QueryItemsFollowTheQueryOfThePath)
{
    // The first value holds a space and three characters with a meaning in queries, and each must
    // be escaped: "a b&c=d+e" becomes "a%20b%26c%3Dd%2Be". The plus counts too, as form decoders
    // read a bare one as a space. An item without a value goes out as the bare name "flag", with
    // no equals sign.
    const QList<QueryItem> items{{QStringLiteral("cursor"), QStringLiteral("a b&c=d+e")},
                                 {QStringLiteral("flag"), std::nullopt},
                                 {QStringLiteral("limit"), QStringLiteral("20")}};
    EXPECT_EQ(RequestBuilder::url(QStringLiteral("/api/items?sort=new"), items).toString(QUrl::FullyEncoded),
              QStringLiteral("http://127.0.0.1:8080/api/items?sort=new&cursor=a%20b%26c%3Dd%2Be&flag&limit=20"));
    // With no query in the path, the first item is introduced by "?" instead of "&".
    EXPECT_EQ(RequestBuilder::url(QStringLiteral("/api/items"), items).toString(QUrl::FullyEncoded),
              QStringLiteral("http://127.0.0.1:8080/api/items?cursor=a%20b%26c%3Dd%2Be&flag&limit=20"));
    // Without items the path's query stays as written.
    EXPECT_EQ(RequestBuilder::url(QStringLiteral("/api/items?sort=new"), {}).toString(QUrl::FullyEncoded),
              QStringLiteral("http://127.0.0.1:8080/api/items?sort=new"));
}

TEST_F(RequestBuilderTest, UnusableURLThrowsBadURL)
{
    // A raw space in the path, a percent sign without two hex digits after it, and a raw space in
    // the query. Each must be refused, although QUrl in its tolerant mode would repair such text.
    for (const char* path : {"/api/a b", "/api/%zz", "/api/x?q=a b"}) {
        try {
            RequestBuilder::url(QString::fromUtf8(path), {});
            ADD_FAILURE() << "no error for " << path;
        } catch (const URLError& error) {
            EXPECT_EQ(error.code(), URLError::Code::badURL) << path;
        }
    }
    try {
        // The same error has to leave the coroutine when the bad path comes in through an
        // endpoint, so a caller handles one type either way.
        build(endpoint(HTTPMethod::get, QStringLiteral("/api/a b")));
        ADD_FAILURE() << "build accepted a bad URL";
    } catch (const URLError& error) {
        EXPECT_EQ(error.code(), URLError::Code::badURL);
    }
}

TEST_F(RequestBuilderTest, UnauthorisedRequestCarriesOnlyTheClientHeadersInOrder)
{
    // The trailing slash tells the two uses of the base apart: it stays in the Origin header, but
    // is merged with the path's slash in the URL.
    useBaseURL("http://127.0.0.1:8080/");
    Endpoint e = endpoint(HTTPMethod::get, QStringLiteral("/api/x"));
    e.requiresAuth = false;
    // The store is full, so the absence of API token headers below comes from requiresAuth being
    // off and not from having nothing to send.
    store->tokens = TokenStore::Tokens{.idToken = QStringLiteral("id"),
                                       .accessToken = QStringLiteral("access"),
                                       .refreshToken = QStringLiteral("refresh"),
                                       .apiToken = QStringLiteral("api"),
                                       .apiTokenM = QStringLiteral("api-m"),
                                       .expiresAt = {}};
    const URLRequest request = build(e);

    const HTTPHeaders expected{
        {"X-CLIENT-ID", "keldra.mac"},
        {"X-CLIENT-VERSION", appShortVersion().toUtf8()},
        {"X-Client-Channel", "release"},
        {"X-Task-Generation", "1"},
        {"Origin", "http://127.0.0.1:8080/"}, // as given, not trimmed
    };
    // Compares the whole list, so an extra header, a missing one or a changed order fails.
    EXPECT_EQ(request.headers, expected);
    EXPECT_EQ(request.method, QByteArray("GET"));
    EXPECT_EQ(request.url, QUrl(QStringLiteral("http://127.0.0.1:8080/api/x")));
    EXPECT_EQ(request.timeout, std::chrono::seconds(60));
    EXPECT_TRUE(request.body.isEmpty());
}

TEST_F(RequestBuilderTest, AuthorisedRequestCarriesBearerAndStoredAPITokens)
{
    const auto tokenSet = [](std::optional<QString> apiToken, std::optional<QString> apiTokenM) {
        return TokenStore::Tokens{QStringLiteral("id"), QStringLiteral("access"), QStringLiteral("refresh"),
                                  std::move(apiToken), std::move(apiTokenM), {}};
    };
    // An empty stored means no saved tokens at all, as against a saved set that lacks both API
    // tokens. In the two expected values, nullopt means that the header is absent, not that it is
    // empty.
    struct Case {
        std::optional<TokenStore::Tokens> stored;
        std::optional<QByteArray> apiToken;
        std::optional<QByteArray> apiTokenM;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt},
        {tokenSet(std::nullopt, std::nullopt), std::nullopt, std::nullopt},
        {tokenSet(QStringLiteral("api"), std::nullopt), QByteArray("api"), std::nullopt},
        {tokenSet(std::nullopt, QStringLiteral("api-m")), std::nullopt, QByteArray("api-m")},
        {tokenSet(QStringLiteral("api"), QStringLiteral("api-m")), QByteArray("api"), QByteArray("api-m")},
    };
    // One builder for all cases: every build asks the provider and the store afresh.
    for (const Case& c : cases) {
        store->tokens = c.stored;
        const URLRequest request = build(endpoint(HTTPMethod::get, QStringLiteral("/api/x")));
        // The bearer is the provider's "id-token", not the stored "id", so it is there even when
        // the store is empty. It also has to come before the client headers.
        EXPECT_EQ(request.headers.first(),
                  std::make_pair(QByteArray("Authorization"), QByteArray("Bearer id-token")));
        EXPECT_EQ(request.value("x-api-token"), c.apiToken);
        EXPECT_EQ(request.value("x-api-token-m"), c.apiTokenM);
        EXPECT_EQ(request.value("X-CLIENT-ID"), QByteArray("keldra.mac"));
    }
}

TEST_F(RequestBuilderTest, TokenProviderErrorPassesThroughUnchanged)
{
    tokens->accessError = std::make_exception_ptr(SignedOut());
    EXPECT_THROW(build(endpoint(HTTPMethod::get, QStringLiteral("/api/x"))), SignedOut);
    Endpoint open = endpoint(HTTPMethod::get, QStringLiteral("/api/x"));
    open.requiresAuth = false;
    // The provider still fails at this point, so success shows that an endpoint without auth does
    // not depend on getting a token.
    EXPECT_NO_THROW(build(open));
}

TEST_F(RequestBuilderTest, EndpointHeadersReplaceClientHeaders)
{
    // The second spelling differs only in case. HTTP header names ignore case, so it has to
    // replace the client's "release" entry and not stand beside it.
    for (const QString& name : {QStringLiteral("X-Client-Channel"), QStringLiteral("x-client-channel")}) {
        Endpoint e = endpoint(HTTPMethod::get, QStringLiteral("/api/x"));
        e.headers = {{name, QStringLiteral("beta")}, {QStringLiteral("Accept"), QStringLiteral("text/plain")}};
        const URLRequest request = build(e);
        EXPECT_EQ(request.value("X-Client-Channel"), QByteArray("beta")) << name.toStdString();
        // Reading the value alone would not reveal a leftover entry under the other spelling, so
        // the entries are counted.
        EXPECT_EQ(headerNames(request).filter(QStringLiteral("x-client-channel"), Qt::CaseInsensitive).size(), 1);
        EXPECT_EQ(request.value("Accept"), QByteArray("text/plain"));
    }
}

TEST_F(RequestBuilderTest, JSONBodySetsContentTypeOnlyWithABody)
{
    const URLRequest get = build(endpoint(HTTPMethod::get, QStringLiteral("/api/x")));
    EXPECT_EQ(get.value("Content-Type"), std::nullopt);
    EXPECT_EQ(get.value("Accept"), std::nullopt);
    EXPECT_TRUE(get.body.isEmpty());

    Endpoint put = endpoint(HTTPMethod::put, QStringLiteral("/api/x"));
    // EmptyBody encodes as "{}", which is still a body: two bytes go out and a content type with
    // them.
    put.body = AnyEncodable(EmptyBody{});
    // Here the builder's value wins over the endpoint's, the reverse of the client headers: the
    // body is JSON whatever the endpoint calls it.
    put.headers = {{QStringLiteral("Content-Type"), QStringLiteral("text/plain")}};
    const URLRequest request = build(put);
    EXPECT_EQ(request.method, QByteArray("PUT"));
    EXPECT_EQ(request.body, QByteArray("{}"));
    EXPECT_EQ(request.value("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(headerNames(request).filter(QStringLiteral("content-type"), Qt::CaseInsensitive).size(), 1);
}

TEST_F(RequestBuilderTest, TimeoutIsSixtySecondsUnlessGiven)
{
    EXPECT_EQ(build(endpoint(HTTPMethod::get, QStringLiteral("/a"))).timeout, std::chrono::seconds(60));
    // A quarter of a second would be lost if the timeout were cut to whole seconds on its way into
    // the request.
    const RequestBuilder quick(tokens, store, std::chrono::milliseconds(250));
    EXPECT_EQ(runTask(quick.build(endpoint(HTTPMethod::get, QStringLiteral("/a")))).timeout,
              std::chrono::milliseconds(250));
}

// The boundary the builder chose, from its Content-Type header.
QByteArray boundaryOf(const URLRequest& request)
{
    const QByteArray contentType = request.value("Content-Type").value_or(QByteArray());
    const QByteArray prefix = "multipart/form-data; boundary=";
    // EXPECT and not ASSERT, because ASSERT returns without a value and compiles only in void
    // functions. A missing header has become an empty text by now and fails this check.
    EXPECT_TRUE(contentType.startsWith(prefix)) << contentType.toStdString();
    const QByteArray boundary = contentType.mid(prefix.size());
    // The form is "Boundary-" and an upper-case UUID: groups of 8, 4, 4, 4 and 12 hex digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Boundary-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(QString::fromLatin1(boundary))
                    .hasMatch())
        << boundary.toStdString();
    return boundary;
}

TEST_F(RequestBuilderTest, MultipartLaysOutFieldsThenFileThenClosingLine)
{
    // The length is given because the data opens with a null byte and would otherwise be taken for
    // an empty string. Line breaks within the data must come through unaltered as well.
    const QByteArray fileData("\x00\x01binary\r\n", 10);
    const URLRequest request = runTask(builder.buildMultipart(
        QStringLiteral("/api/private/files/upload"),
        {{QStringLiteral("userId"), QStringLiteral("u-1")}, {QStringLiteral("purpose"), QStringLiteral("chat")}},
        QStringLiteral("file"), fileData, QStringLiteral("résumé.pdf"), QStringLiteral("application/pdf"), true));

    const QByteArray b = boundaryOf(request);
    // A boundary line in the body starts with two dashes more than the header's boundary, and the
    // last one also ends with two. The empty line parts a section's headers from its content, and
    // the CRLF after the content belongs to the boundary that follows. The file name goes in as
    // plain UTF-8, without escapes.
    const QByteArray expected = "--" + b + "\r\n"
        + "Content-Disposition: form-data; name=\"userId\"\r\n"
        + "\r\n"
        + "u-1\r\n"
        + "--" + b + "\r\n"
        + "Content-Disposition: form-data; name=\"purpose\"\r\n"
        + "\r\n"
        + "chat\r\n"
        + "--" + b + "\r\n"
        + "Content-Disposition: form-data; name=\"file\"; filename=\"" + QStringLiteral("résumé.pdf").toUtf8()
        + "\"\r\n"
        + "Content-Type: application/pdf\r\n"
        + "\r\n"
        + fileData + "\r\n"
        + "--" + b + "--\r\n";
    EXPECT_EQ(request.body, expected);
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.url, QUrl(QStringLiteral("http://127.0.0.1:8080/api/private/files/upload")));
    EXPECT_EQ(request.value("Authorization"), QByteArray("Bearer id-token"));
    EXPECT_EQ(request.value("X-CLIENT-ID"), QByteArray("keldra.mac"));
    EXPECT_EQ(request.timeout, std::chrono::seconds(60));
}

TEST_F(RequestBuilderTest, MultipartWithoutFieldsHoldsTheFilePartOnly)
{
    // The path has no leading slash and still gets one in the URL. The last argument turns auth
    // off, so no Authorization header goes out although the provider has a token.
    const URLRequest request = runTask(builder.buildMultipart(QStringLiteral("upload"), {}, QStringLiteral("file"),
                                                              "hello", QStringLiteral("a.txt"),
                                                              QStringLiteral("text/plain"), false));
    const QByteArray b = boundaryOf(request);
    EXPECT_EQ(request.body, "--" + b + "\r\n" + "Content-Disposition: form-data; name=\"file\"; filename=\"a.txt\"\r\n"
                                + "Content-Type: text/plain\r\n" + "\r\n" + "hello\r\n" + "--" + b + "--\r\n");
    EXPECT_EQ(request.value("Authorization"), std::nullopt);
    EXPECT_EQ(request.url, QUrl(QStringLiteral("http://127.0.0.1:8080/upload")));
}

TEST_F(RequestBuilderTest, MultipartEscapesQuotesAndLineBreaksInNames)
{
    // Each name holds something that would end its quoted string or its header line. A quote
    // becomes %22, CR becomes %0D and LF becomes %0A. The file name ends in LF before CR, which
    // shows that each is escaped by itself and not only as a pair.
    const URLRequest request = runTask(builder.buildMultipart(
        QStringLiteral("/upload"), {{QStringLiteral("a\"b\r\nX-Injected: 1"), QStringLiteral("v")}},
        QStringLiteral("fi\"le"), "data", QStringLiteral("evil\".txt\r\nContent-Type: text/html\n\r"),
        QStringLiteral("text/plain"), false));
    const QByteArray b = boundaryOf(request);
    EXPECT_EQ(request.body, "--" + b + "\r\n" + "Content-Disposition: form-data; name=\"a%22b%0D%0AX-Injected: 1\"\r\n"
                                + "\r\n" + "v\r\n" + "--" + b + "\r\n"
                                + "Content-Disposition: form-data; name=\"fi%22le\"; "
                                  "filename=\"evil%22.txt%0D%0AContent-Type: text/html%0A%0D\"\r\n"
                                + "Content-Type: text/plain\r\n" + "\r\n" + "data\r\n" + "--" + b + "--\r\n");
    // The words still occur in the body, inside the file name. They must not follow a line break,
    // where a reader would take them for a header.
    EXPECT_FALSE(request.body.contains("\r\nContent-Type: text/html"));
}

TEST_F(RequestBuilderTest, EveryMultipartUploadHasAFreshBoundary)
{
    const auto upload = [&] {
        return runTask(builder.buildMultipart(QStringLiteral("/upload"), {}, QStringLiteral("file"), "x",
                                              QStringLiteral("a.txt"), QStringLiteral("text/plain"), false));
    };
    // Both uploads have the same input, so a boundary worked out from the content would come out
    // equal and fail here.
    EXPECT_NE(boundaryOf(upload()), boundaryOf(upload()));
}

} // namespace
} // namespace keldra
