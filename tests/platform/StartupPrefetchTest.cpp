#include "platform/StartupPrefetch.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>

#include <fontconfig/fontconfig.h>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// Each thread of this process that may not use every processor the process may.
QStringList restrictedThreads()
{
    const auto allowed = [](const QString& status) {
        QFile file(status);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith("Cpus_allowed_list:"))
                return line.mid(18).trimmed();
        }
        return QByteArray();
    };
    const QByteArray process = allowed(QStringLiteral("/proc/self/status"));
    QStringList restricted;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray own = allowed(tasks.filePath(task + QStringLiteral("/status")));
        if (!own.isEmpty() && own != process)
            restricted.append(task + u' ' + QString::fromLatin1(own));
    }
    return restricted;
}

// The start's own order: the configuration read ahead, a second call that must not start another
// reader, the font list waiting for it on the pool, and the main thread's wait before it lays out.
TEST(StartupPrefetch, FontListFollowsTheConfigurationReadAhead)
{
    waitForFontConfiguration(); // never started: returns at once
    prefetchBeforeApplication();
    prefetchBeforeApplication();
    prefetchForFirstPaint();
    waitForFontConfiguration();

    FcConfig* configuration = FcConfigGetCurrent();
    ASSERT_NE(configuration, nullptr);
    const FcFontSet* fonts = FcConfigGetFonts(configuration, FcSetSystem);
    ASSERT_NE(fonts, nullptr);
    EXPECT_GT(fonts->nfont, 0);

    waitForStartupPrefetch();
    EXPECT_FALSE(QFontDatabase::families().isEmpty());
    waitForStartupPrefetch(); // a second wait, as a refused start makes, finds nothing left
    prefetchForSession();
    waitForStartupPrefetch();
    // The readings kept off the main thread's processor; no thread they left keeps that.
    EXPECT_EQ(restrictedThreads().join(QStringLiteral(", ")).toStdString(), "");
}

} // namespace
} // namespace keldra
