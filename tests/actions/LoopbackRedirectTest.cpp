// The one-time loopback address that hands a secret address to the browser.

#include "providers/LoopbackRedirect.h"

#include "support/RunTask.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace keldra {
namespace {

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
    ASSERT_TRUE(test::waitUntil([&] {
        for (int i = 0; i < 2; ++i)
            answers[i] += visitors[i]->readAll();
        return answers[0].contains("\r\n\r\n") && answers[1].contains("\r\n\r\n");
    }));
    const int redirected = int(answers[0].startsWith("HTTP/1.1 302")) + int(answers[1].startsWith("HTTP/1.1 302"));
    EXPECT_EQ(redirected, 1);
    const QByteArray& served = answers[0].startsWith("HTTP/1.1 302") ? answers[0] : answers[1];
    EXPECT_TRUE(served.contains("\r\nLocation: " + secret.toEncoded() + "\r\n"));
    EXPECT_TRUE(answers[0].startsWith("HTTP/1.1 404") || answers[1].startsWith("HTTP/1.1 404"));
}

} // namespace
} // namespace keldra
