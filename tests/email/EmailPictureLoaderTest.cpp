/*
 * Runs EmailPictureLoader::load against local servers that play back a prepared reply, and checks
 * both what comes back and how many requests arrived. loadOutcome turns bytes and exceptions into
 * one Outcome value, and describeOutcome turns that into text to compare. The request count shows
 * what the result can't: a refusal before connecting, an answer from memory or a fetch still
 * waiting its turn.
 */
#include "email/EmailPictureLoader.h"
#include "platform/URLError.h"

#include "EmailPictureFixtures.h"
#include "support/RunTask.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

#include <variant>

using namespace keldra;
using namespace keldra::test;

namespace {

using Kind = EmailPictureLoader::Failure::Kind;
// The bytes' size, a URL error or the loader's own failure.
using Outcome = std::variant<qsizetype, URLError::Code, Kind>;

// Runs the task to its end and folds a size or either exception type into one value. Other
// exceptions escape and fail the test.
Outcome loadOutcome(const QString& address, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    try {
        return runTask(EmailPictureLoader::load(QUrl(address)), limit).size();
    } catch (const URLError& error) {
        return error.code();
    } catch (const EmailPictureLoader::Failure& failure) {
        return failure.kind();
    }
}

// The prefixes keep a size and an error code with the same number apart.
std::string describeOutcome(const Outcome& outcome)
{
    if (const auto* size = std::get_if<qsizetype>(&outcome))
        return "bytes " + std::to_string(*size);
    if (const auto* code = std::get_if<URLError::Code>(&outcome))
        return "URL error " + std::to_string(int(*code));
    return std::get<Kind>(outcome) == Kind::notAnImage ? "not an image" : "too large";
}

constexpr qint64 limit = EmailPictureLoader::maximumBytes;

TEST(EmailPictureLoaderTest, RepliesAreCheckedForStatusTypeAndSize)
{
    // The type is matched without regard to case or parameters; a byte stream or a missing type
    // passes, text/html does not. The limit itself is allowed: maximumBytes loads, maximumBytes +
    // 1 is too large.
    const struct {
        const char* name;
        PictureReply reply;
        Outcome expected;
    } cases[] = {
        {"upper-case image type", {200, "png", "IMAGE/PNG"}, qsizetype(3)},
        {"byte stream with parameters", {200, "png", "application/octet-stream; charset=binary"}, qsizetype(3)},
        {"no type", {200, "png", ""}, qsizetype(3)},
        {"page", {200, "<html>", "text/html"}, Kind::notAnImage},
        {"missing picture", {404, "png"}, URLError::Code::badServerResponse},
        {"server error", {500, "png"}, URLError::Code::badServerResponse},
        {"exactly the limit", {200, QByteArray(limit, 'x')}, qsizetype(limit)},
        {"one byte over", {200, QByteArray(limit + 1, 'x')}, Kind::tooLarge},
        // Nothing announced: the transfer is cut once the bytes pass the limit.
        {"one byte over, unannounced", {200, QByteArray(limit + 1, 'x'), "image/png", -1}, Kind::tooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = securePictureServer(c.reply);
        const Outcome outcome = loadOutcome(server->url());
        EXPECT_EQ(describeOutcome(outcome), describeOutcome(c.expected));
        // One request also for the refused replies: a failure isn't retried.
        EXPECT_EQ(server->requests(), 1);
    }
}

TEST(EmailPictureLoaderTest, AnAnnouncedLengthOverTheLimitIsRefusedBeforeTheBody)
{
    // The server announces more than the limit and sends nothing more: waiting for the body would
    // only end at the idle timeout.
    PictureReply reply{200, {}, "image/png", limit + 1};
    reply.holdBody = true;
    auto server = securePictureServer(reply);
    // With no body ever sent, tooLarge within five seconds can come from the announced length
    // alone.
    EXPECT_EQ(describeOutcome(loadOutcome(server->url(), std::chrono::seconds(5))), describeOutcome(Kind::tooLarge));
}

TEST(EmailPictureLoaderTest, OnlySecureAndInlineAddressesLoad)
{
    // A real picture waits behind the plain http address, so its refusal is down to the scheme.
    PictureServer plain(200, solidPNG(2, 2, Qt::red));
    const QString refused[] = {plain.url(), QStringLiteral("file:///etc/hostname"), QStringLiteral("ftp://127.0.0.1/a.png"),
                               QStringLiteral("https://"), QStringLiteral("picture.png")};
    for (const QString& address : refused) {
        SCOPED_TRACE(address.toStdString());
        EXPECT_EQ(describeOutcome(loadOutcome(address)), describeOutcome(URLError::Code::unsupportedURL));
    }
    EXPECT_EQ(plain.requests(), 0);

    // An inline picture is answered from its address alone; only the size applies to it.
    const QByteArray png = solidPNG(3, 3, Qt::blue);
    EXPECT_EQ(runTask(EmailPictureLoader::load(QUrl(dataAddress(png)))), png);
}

TEST(EmailPictureLoaderTest, FetchesSendNoCookiesOrCredentialsAndKeepNone)
{
    PictureReply reply{200, solidPNG(2, 2, Qt::red)};
    // The first reply sets a cookie for every path, so a shared cookie store would send it with
    // the second fetch.
    reply.headerLines = {"Set-Cookie: session=secret; Path=/", "Cache-Control: no-store"};
    auto server = securePictureServer(reply);
    QUrl withCredentials(server->url(QStringLiteral("first")));
    withCredentials.setUserInfo(QStringLiteral("user:password"));
    runTask(EmailPictureLoader::load(withCredentials));
    runTask(EmailPictureLoader::load(QUrl(server->url(QStringLiteral("second")))));

    ASSERT_EQ(server->requests(), 2);
    for (const QByteArray& head : server->heads()) {
        // Header names ignore case, hence the lower-casing. The leading line break ties the match
        // to the start of a header line.
        const QByteArray lower = head.toLower();
        EXPECT_FALSE(lower.contains("\r\ncookie:")) << head.toStdString();
        EXPECT_FALSE(lower.contains("\r\nauthorization:")) << head.toStdString();
        EXPECT_TRUE(lower.contains("\r\naccept: image/*")) << head.toStdString();
    }
}

TEST(EmailPictureLoaderTest, RepeatedFetchesComeFromMemoryWhenTheServerAllows)
{
    const struct {
        const char* cacheControl;
        int requests;
    } cases[] = {{"Cache-Control: max-age=600", 1}, {"Cache-Control: no-store", 2}};
    // A new server for each row starts its request count at zero; the second load must return the
    // same bytes whether it is fetched or not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cacheControl);
        PictureReply reply{200, solidPNG(2, 2, Qt::green)};
        reply.headerLines = {c.cacheControl};
        auto server = securePictureServer(reply);
        const QUrl address(server->url());
        EXPECT_EQ(runTask(EmailPictureLoader::load(address)), reply.body);
        EXPECT_EQ(runTask(EmailPictureLoader::load(address)), reply.body);
        EXPECT_EQ(server->requests(), c.requests);
    }
}

TEST(EmailPictureLoaderTest, AServerGetsFourFetchesAtOnce)
{
    PictureReply held{200, solidPNG(2, 2, Qt::red)};
    held.holdBody = true;
    auto server = securePictureServer(held);
    // Each load is tied to an owner object, and destroying the owner cancels that load.
    std::vector<std::unique_ptr<QObject>> owners;
    std::vector<QCoro::Task<QByteArray>> loads;
    for (int n = 0; n < 6; ++n) {
        owners.push_back(std::make_unique<QObject>());
        loads.push_back(EmailPictureLoader::load(QUrl(server->url(QString::number(n))), owners.back().get()));
    }
    // The held bodies keep the first four fetches open, so a fifth could start only if the bound
    // failed. The events are processed once more because a count on its way to six would pass four
    // too.
    ASSERT_TRUE(waitUntil([&] { return server->requests() == 4; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(server->requests(), 4);

    // A cancelled fetch hands its turn on.
    owners.front().reset();
    ASSERT_TRUE(waitUntil([&] { return server->requests() == 5; }));

    // The sixth, cancelled while it waits, never reaches the server.
    owners.clear();
    // Cancelled loads must still finish, the waiting one included.
    EXPECT_TRUE(waitUntil([&] { return std::all_of(loads.begin(), loads.end(), [](auto& load) { return load.isReady(); }); }));
    EXPECT_EQ(server->requests(), 5);
}

} // namespace
