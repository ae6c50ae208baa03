#include "platform/Keychain.h"
#include "support/RunTask.h"

#include <QEventLoop>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;
using namespace std::chrono_literals;

namespace {

// Right after a keychain job returns, its caller may wait in a nested event loop for another job,
// as sign-out waits for the syncs while they read their tokens. The second job must run.
TEST(SecretServiceKeychainTest, AJobStartedWhileTheLastOneResumesItsCallerRuns)
{
    SecretServiceKeychain keychain;
    const QString service = QStringLiteral("ai.keldraapp.test.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString key = QStringLiteral("idToken");
    runTask(keychain.setValue(service, key, QStringLiteral("value")));

    QEventLoop nestedLoop;
    std::optional<QString> second;
    const auto secondRead = [&]() -> QCoro::Task<void> {
        second = co_await keychain.value(service, key);
        nestedLoop.quit();
    };
    const auto caller = [&]() -> QCoro::Task<void> {
        co_await keychain.value(service, key);
        auto reading = secondRead();
        QTimer::singleShot(10s, &nestedLoop, &QEventLoop::quit);
        if (!second)
            nestedLoop.exec();
    };
    runTask(caller());
    EXPECT_EQ(second, QStringLiteral("value"));
    runTask(keychain.remove(service, key));
}

} // namespace
