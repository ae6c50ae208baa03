/*
 * Checks the requests AccountEndpoints produces for deletions and session revocation, rather than
 * what the replies mean. Deletions are sent to a TestBackend and judged by what its server
 * recorded, so a refused call shows as a record that did not grow. The revocation request is built
 * by a static function and inspected without being sent.
 */
#include "api/catalog/AccountEndpoints.h"
#include "platform/URLError.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include <gtest/gtest.h>

#include <functional>

using namespace keldra;
using namespace keldra::test;

namespace {

using Call = std::function<QCoro::Task<void>(const AccountEndpoints&, QString)>;

// One deletion to try; prefix is the path expected in front of the id.
struct TrashCase {
    const char* name;
    Call call;
    const char* prefix;
};

// The id travels as one path segment, whatever it holds; a dot segment is refused unsent.
TEST(AccountEndpointsTest, TrashCallsSendTheIdAsOneSegment)
{
    const TrashCase cases[] = {
        {"task", [](const AccountEndpoints& account, QString id) { return account.deleteTask(std::move(id)); },
         "/api/private/mobile/tasks/"},
        {"conversation", [](const AccountEndpoints& account, QString id) { return account.deleteConversation(std::move(id)); },
         "/api/private/mobile/chat/"},
    };
    for (const TrashCase& c : cases) {
        TestBackend backend;
        const AccountEndpoints account(backend.client());
        // Only the recorded request matters here, so an exception caused by the reply is dropped.
        try {
            runTask(c.call(account, QStringLiteral("x?y#z")));
        } catch (const std::exception&) {
        }
        const auto sent = backend.server().requests();
        ASSERT_EQ(sent.size(), 1u) << c.name;
        EXPECT_EQ(sent[0].method, "DELETE") << c.name;
        // The id must come back whole. Sent unescaped, "x?y#z" would end the path at "x" and leave
        // "y" as the query.
        EXPECT_EQ(sent[0].path, std::string(c.prefix) + "x?y#z") << c.name;
        EXPECT_TRUE(sent[0].query.empty()) << c.name;

        // The dot segment must throw, and the count staying at 1 proves that nothing left the
        // client.
        EXPECT_THROW(runTask(c.call(account, QStringLiteral(".."))), URLError) << c.name;
        EXPECT_EQ(backend.server().requests().size(), 1u) << c.name;
    }
}

TEST(AccountEndpointsTest, RevocationGoesBelowTheServersOwnPath)
{
    const struct {
        const char* server;
        const char* url;
    } cases[] = {
        {"https://a.example", "https://a.example/api/private/mobile/revoke-sessions"},
        {"https://a.example/base//", "https://a.example/base/api/private/mobile/revoke-sessions"},
        {"https://a.example/base?x=1#f", "https://a.example/base/api/private/mobile/revoke-sessions"},
    };
    // The server's trailing slashes, query and fragment must not reach the result: "/base//" and
    // "/base?x=1#f" both give "/base/api/...".
    for (const auto& c : cases) {
        const URLRequest request = AccountEndpoints::revokeSessionsRequest(QUrl(QString::fromLatin1(c.server)),
                                                                    QStringLiteral("id-token"));
        EXPECT_EQ(request.url.toString(), QString::fromLatin1(c.url)) << c.server;
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.value("Authorization"), std::optional<QByteArray>("Bearer id-token"));
    }
}

} // namespace
