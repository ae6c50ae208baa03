/*
 * Checks that SIGTERM and the end of a system sleep each reach the program as one Qt signal. Both
 * tests count the signals, wait for the first and then process events once more, so that a surplus
 * one would show in the count. The sleep test sends the login manager's PrepareForSleep itself,
 * over the same private connection the watcher listens on.
 */
#include "platform/SleepWatcher.h"
#include "platform/TerminationSignal.h"
#include "support/RunTask.h"

#include <QDBusMessage>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace keldra {
namespace {

TEST(TerminationSignalTest, SigtermArrivesOnTheMainLoopOnce)
{
    // This has to come before the raise: without a handler SIGTERM would end the test process.
    TerminationSignal& termination = TerminationSignal::install();
    ASSERT_EQ(&termination, &TerminationSignal::install());
    ASSERT_TRUE(TerminationSignal::isInstalled());
    int received = 0;
    QObject::connect(&termination, &TerminationSignal::received, [&] { ++received; });
    // Both signals are raised before the event loop runs again, and together they may give only
    // one received().
    std::raise(SIGTERM);
    std::raise(SIGTERM);
    ASSERT_TRUE(test::waitUntil([&] { return received > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(received, 1);
}

// A bus of the test's own, so that no system service is needed.
class PrivateBus {
public:
    PrivateBus()
    {
        daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (daemon_.waitForReadyRead(5000))
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus("sleep-test");
        daemon_.kill();
        daemon_.waitForFinished();
    }
    QDBusConnection connect() const { return QDBusConnection::connectToBus(address_, "sleep-test"); }

private:
    QProcess daemon_;
    QString address_;
};

TEST(SleepWatcherTest, WakesOnlyWhenSleepEnds)
{
    PrivateBus bus;
    QDBusConnection connection = bus.connect();
    ASSERT_TRUE(connection.isConnected());
    SleepWatcher watcher(connection, nullptr);
    ASSERT_TRUE(watcher.isWatching());
    int wakes = 0;
    QObject::connect(&watcher, &SleepWatcher::didWake, [&] { ++wakes; });

    // PrepareForSleep carries true before the sleep and false after it, so of these two signals
    // only the second may count as a wake.
    for (const bool sleeping : {true, false}) {
        QDBusMessage signal = QDBusMessage::createSignal(
            "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep");
        signal << sleeping;
        connection.send(signal);
    }
    ASSERT_TRUE(test::waitUntil([&] { return wakes > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(wakes, 1);
}

} // namespace
} // namespace keldra
