// What the built program has loaded by its first paint: none of the libraries it opens on first
// use.

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

QByteArray mappedFiles(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    // An unreadable file gives an empty array, which the check for libQt6Widgets.so turns into a
    // failure.
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

TEST(StartupLibraries, TheFirstPaintLoadsNoLibraryOfRareWork)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("KELDRA_STARTUP_PROBE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    // A fresh folder also keeps the program from finding an instance the user is running and
    // handing its start over to it.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(KELDRA_PROGRAM_PATH), {});
    ASSERT_TRUE(program.waitForStarted(30000));

    QByteArray output;
    const QDeadlineTimer deadline(std::chrono::seconds(60));
    // The output is collected over all reads, since the marker may arrive in pieces.
    while (!output.contains("startup-probe: shown") && !deadline.hasExpired() && program.waitForReadyRead(1000))
        output += program.readAllStandardOutput();
    ASSERT_TRUE(output.contains("startup-probe: shown")) << output.toStdString();
    // Stopped where it painted, so that nothing it does afterwards is read.
    ::kill(pid_t(program.processId()), SIGSTOP);
    // Read between the stop and the kill, because the list of mappings is gone once the process
    // has ended.
    const QByteArray mapped = mappedFiles(program.processId());
    ::kill(pid_t(program.processId()), SIGKILL);
    program.waitForFinished();

    // Proves that the list was really read. With an empty list every check for an absent library
    // below would pass.
    ASSERT_TRUE(mapped.contains("libQt6Widgets.so"));
    // The names are searched as parts of the mapped paths, so libsqlite3.so also finds a file with
    // a version number after it.
    for (const char* library : {"libQt6Network.so", "libQCoro6Network.so", "libgssapi_krb5.so", "libsqlite3.so",
                                "libkeldra_network.so", "libavformat.so", "libpulse.so", "libcmark-gfm",
                                "libQt6Qml.so", "libkeldra_maths.so", "libecal-2.0.so"})
        EXPECT_FALSE(mapped.contains(library)) << library;
}

} // namespace
