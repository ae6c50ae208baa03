// Test entry: a private home for every standard folder, the offscreen platform, what a machine
// could otherwise vary (fonts, locale, time zone, the pool's size), then GoogleTest.

#include "core/Console.h"
#include "support/SkippedExit.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// As many workers as a small machine has cores would give: work that waits on the pool behaves the
// same on two cores and on sixteen.
constexpr int testPoolThreads = 4;
// Work still running this long after the last test would hold the process at exit.
constexpr int pendingWorkLimitMs = 30000;

void fixMachineDependentSettings()
{
    // Only the families scripts/install-deps installs: text measures the same on every machine.
    qputenv("FONTCONFIG_FILE", KELDRA_TEST_FONTCONFIG);
    qputenv("LC_ALL", "C.UTF-8");
    qunsetenv("LANGUAGE");
    qputenv("TZ", "UTC");
    tzset();
}

// Widgets a test handed to deleteLater go at its end, as its own process's exit would take them:
// tests of one suite share a process, and a later test's signals (an appearance change) would
// otherwise reach them after what they point at is gone.
class DeferredDeletes final : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QString folder = home.path() + u'/' + QString::fromLatin1(name);
        qputenv(name, folder.toUtf8());
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("KELDRA_API_BASE_URL");
    fixMachineDependentSettings();

    keldra::installConsoleMessageHandler();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("keldra-tests"));
    QThreadPool::globalInstance()->setMaxThreadCount(testPoolThreads);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new DeferredDeletes);
    const int result = RUN_ALL_TESTS();
    // The pool waits for its work when it is destroyed: fail instead of hanging there.
    if (!QThreadPool::globalInstance()->waitForDone(pendingWorkLimitMs)) {
        std::fprintf(stderr, "Work left running on the thread pool after the tests would hold the process\n");
        std::_Exit(EXIT_FAILURE);
    }
    return keldra::test::withSkippedExit(result);
}
