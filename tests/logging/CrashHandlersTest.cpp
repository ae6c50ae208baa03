#include "logging/CrashHandlers.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <stdexcept>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace keldra {
namespace {

TEST(CrashHandlersTest, TimesFormatAsUTCWithoutTheCLibrary)
{
    const long long seconds[] = {0, 951782400, 1709164800, 1735689599, 4102444800LL, 1234567890};
    for (const long long value : seconds) {
        char text[32];
        const int length = CrashHandlers::formatUTC(value, text);
        const QString expected = QDateTime::fromSecsSinceEpoch(value, Qt::UTC).toString(Qt::ISODate);
        EXPECT_EQ(QString::fromLatin1(text, length), expected) << value;
    }
}

// In a child process: the handler writes its line and the child still dies of the signal.
TEST(CrashHandlersTest, AFatalSignalIsLoggedAndStillEndsTheProcess)
{
    QTemporaryDir folder;
    const QString log = folder.filePath("errors/keldra_error_log.txt");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CrashHandlers::installSignalHandlers(log);
        raise(SIGSEGV);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(file.readAll());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[SIGNAL\\] \\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z Signal: 11\\n---\\n$"))
                    .match(text)
                    .hasMatch())
        << qPrintable(text);
}

// In a child process: an exception nobody catches leaves a record the log shipper can cut out.
TEST(CrashHandlersTest, AnUncaughtExceptionIsLoggedAsOneRecord)
{
    QTemporaryDir folder;
    const QString log = folder.filePath("keldra_error_log.txt");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CrashHandlers::installUncaughtExceptionHandler(log);
        // Thrown where no handler of the test framework can catch it.
        std::thread([] { throw std::runtime_error("boom"); }).join();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(file.readAll());
    EXPECT_TRUE(QRegularExpression(QStringLiteral(
                    "^\\[CRASH\\] \\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z\\nName: std::runtime_error\\nReason: boom\\nStack: "))
                    .match(text)
                    .hasMatch())
        << qPrintable(text);
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n---"))) << qPrintable(text);
    EXPECT_LE(text.count(u'\n'), 3 + 20);
}

} // namespace
} // namespace keldra
