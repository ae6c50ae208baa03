#include "logging/CrashHandlers.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <cstdint>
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

// In a child process with no handler before ours (a sanitizer's would report first): the handler
// writes its line and the child still dies of the signal.
TEST(CrashHandlersTest, AFatalSignalIsLoggedAndStillEndsTheProcess)
{
    QTemporaryDir folder;
    const QString log = folder.filePath("errors/keldra_error_log.txt");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGSEGV, SIG_DFL);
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

// The handler a child installs before ours: it reports what it was handed through the pipe.
int priorReport = -1;

void reportAndExit(int number, siginfo_t* info, void* context)
{
    const bool faultHandedOn = number == SIGSEGV && info && info->si_signo == SIGSEGV
        && info->si_addr == reinterpret_cast<void*>(std::uintptr_t{16}) && context;
    (void)!::write(priorReport, faultHandedOn ? "siginfo" : "wrong", faultHandedOn ? 7 : 5);
    _exit(42);
}

void reportAndReturn(int number)
{
    (void)!::write(priorReport, number == SIGSEGV ? "plain" : "wrong", 5);
}

// In a child process, a real fault: the handler that was there before ours is reached (with the
// fault's own siginfo and context where it takes them) after our line is written; one that returns
// leaves the process to die of the signal.
TEST(CrashHandlersTest, AFatalSignalIsHandedOnToTheHandlerItReplaced)
{
    struct Case {
        const char* name;
        bool takesSiginfo;
        QByteArray report;
        bool diesOfTheSignal;
    };
    const Case cases[] = {
        {"a sanitizer-like handler", true, "siginfo", false},
        {"a plain handler that returns", false, "plain", true},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        const QString log = folder.filePath("keldra_error_log.txt");
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            priorReport = pipeEnds[1];
            struct sigaction prior {};
            sigemptyset(&prior.sa_mask);
            if (c.takesSiginfo) {
                prior.sa_sigaction = reportAndExit;
                prior.sa_flags = SA_SIGINFO;
            } else {
                prior.sa_handler = reportAndReturn;
            }
            sigaction(SIGSEGV, &prior, nullptr);
            CrashHandlers::installSignalHandlers(log);
            *reinterpret_cast<volatile int*>(std::uintptr_t{16}) = 1;
            _exit(0);
        }
        ::close(pipeEnds[1]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        QFile reported;
        ASSERT_TRUE(reported.open(pipeEnds[0], QIODevice::ReadOnly, QFile::AutoCloseHandle));
        EXPECT_EQ(reported.readAll(), c.report) << c.name;
        if (c.diesOfTheSignal) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << c.name;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 42) << c.name;
        }
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_TRUE(file.readAll().contains(" Signal: 11\n---\n")) << c.name;
    }
}

// A handler before ours that faults itself while handling the fault, as a broken sanitizer or
// debugging aid could; its illegal instruction is a second signal our handlers also catch.
void faultAgain(int, siginfo_t*, void*)
{
    (void)!::write(priorReport, "segv ", 5);
    __builtin_trap();
}

void reportIllegalInstruction(int)
{
    (void)!::write(priorReport, "ill ", 4);
}

// In a child process, a real fault whose handed-on handler faults again: our handler, entered a
// second time, neither logs nor hands on again but lets the second signal end the process.
TEST(CrashHandlersTest, AFaultInTheHandedOnHandlerEndsTheProcess)
{
    QTemporaryDir folder;
    const QString log = folder.filePath("keldra_error_log.txt");
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        priorReport = pipeEnds[1];
        struct sigaction prior {};
        sigemptyset(&prior.sa_mask);
        prior.sa_sigaction = faultAgain;
        prior.sa_flags = SA_SIGINFO;
        sigaction(SIGSEGV, &prior, nullptr);
        std::signal(SIGILL, reportIllegalInstruction);
        CrashHandlers::installSignalHandlers(log);
        *reinterpret_cast<volatile int*>(std::uintptr_t{16}) = 1;
        _exit(0);
    }
    ::close(pipeEnds[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    QFile reported;
    ASSERT_TRUE(reported.open(pipeEnds[0], QIODevice::ReadOnly, QFile::AutoCloseHandle));
    EXPECT_EQ(reported.readAll(), "segv ");
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGILL) << status;
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_EQ(text.count("[SIGNAL]"), 1) << text.constData();
    EXPECT_TRUE(text.contains(" Signal: 11\n---\n")) << text.constData();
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
