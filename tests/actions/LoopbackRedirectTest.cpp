// The one-time loopback address that hands a secret address to the browser.

#include "providers/LoopbackRedirect.h"

#include "support/RunTask.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace keldra {
namespace {

// Two sockets are connected first and then send the same request, so both visits are pending
// together. The one-time rule must hold between them: one gets the 302 with the secret address,
// the other a 404.
TEST(LoopbackRedirectTest, OnlyOneVisitIsRedirectedEvenWhenTwoAreAlreadyConnected)
{
    const QUrl secret(QStringLiteral("http://127.0.0.1:9/calendar/redirect/google?access_token=abc"));
    const auto address = LoopbackRedirect::start(secret);
    ASSERT_TRUE(address);

    // Both connections are made before the listener answers either.
    std::array<std::unique_ptr<QTcpSocket>, 2> visitors;
    for (auto& visitor : visitors) {
        visitor = std::make_unique<QTcpSocket>();
        visitor->connectToHost(QStringLiteral("127.0.0.1"), quint16(address->port()));
        ASSERT_TRUE(visitor->waitForConnected(5000));
    }
    const QByteArray request = "GET " + address->path().toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    for (auto& visitor : visitors)
        visitor->write(request);
    QByteArray answers[2];
    // readAll returns just the bytes that have arrived so far, so the answers are gathered over
    // several passes until both hold the blank line that ends a head.
    ASSERT_TRUE(test::waitUntil([&] {
        for (int i = 0; i < 2; ++i)
            answers[i] += visitors[i]->readAll();
        return answers[0].contains("\r\n\r\n") && answers[1].contains("\r\n\r\n");
    }));
    // Which visitor wins is not fixed, so the test adds up the two checks: 1 + 0 and 0 + 1 both
    // pass, while 0 or 2 fails.
    const int redirected = int(answers[0].startsWith("HTTP/1.1 302")) + int(answers[1].startsWith("HTTP/1.1 302"));
    EXPECT_EQ(redirected, 1);
    const QByteArray& served = answers[0].startsWith("HTTP/1.1 302") ? answers[0] : answers[1];
    EXPECT_TRUE(served.contains("\r\nLocation: " + secret.toEncoded() + "\r\n"));
    EXPECT_TRUE(answers[0].startsWith("HTTP/1.1 404") || answers[1].startsWith("HTTP/1.1 404"));
}

std::unique_ptr<QTcpSocket> visit(const QUrl& address)
{
    auto visitor = std::make_unique<QTcpSocket>();
    visitor->connectToHost(QStringLiteral("127.0.0.1"), quint16(address.port()));
    EXPECT_TRUE(visitor->waitForConnected(5000));
    return visitor;
}

// Everything the visitor got until the listener closed the connection.
QByteArray answerTo(QTcpSocket& visitor)
{
    // The loop reads before it looks at the state, so the last readAll picks up bytes that came in
    // together with the close.
    QByteArray answer;
    EXPECT_TRUE(test::waitUntil([&] {
        answer += visitor.readAll();
        return visitor.state() == QAbstractSocket::UnconnectedState;
    }));
    return answer + visitor.readAll();
}

// A wrong path or an oversized head gets no redirect and leaves the address to the real visit, whose
// head may come in pieces.
TEST(LoopbackRedirectTest, AnswersOnlyAWholeVisitToItsPath)
{
    const QUrl secret(QStringLiteral("https://example.com/authorize?code=abc"));
    const auto address = LoopbackRedirect::start(secret);
    ASSERT_TRUE(address);

    // The 404 here must not use up the address, since the third visit below still expects its
    // redirect.
    const auto wrong = visit(*address);
    wrong->write("GET /elsewhere HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_TRUE(answerTo(*wrong).startsWith("HTTP/1.1 404"));

    const auto flood = visit(*address);
    // The head holds a 20480-byte header value and no blank line. The expected answer is an empty
    // one, not a 404: the connection closes without a reply.
    flood->write("GET " + address->path().toLatin1() + " HTTP/1.1\r\nX: " + QByteArray(20 * 1024, 'x'));
    EXPECT_EQ(answerTo(*flood), QByteArray());

    const auto browser = visit(*address);
    browser->write("GET " + address->path().toLatin1() + " HTTP/1.1\r\n");
    // The first piece is handed to the system before the second is written, so the two are not
    // joined into one write.
    ASSERT_TRUE(browser->waitForBytesWritten(5000));
    browser->write("Host: 127.0.0.1\r\n\r\n");
    const QByteArray answer = answerTo(*browser);
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 302"));
    EXPECT_TRUE(answer.contains("\r\nLocation: " + secret.toEncoded() + "\r\n"));
}

} // namespace
} // namespace keldra
