// Costs of the remote log: a log call against an empty queued call (the least a call from any
// thread can do), the pending file kept by one coalescing writer against a rewrite per entry, and
// what a quit with a stalled ingest adds to a bare quit. Ours and the references alternate within
// one run.

#include "BenchTiming.h"
#include "core/Clock.h"
#include "core/Detached.h"
#include "devserver/DevServer.h"
#include "devserver/LogIngest.h"
#include "logging/AxiomLogger.h"
#include "logging/CrashReporter.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace keldra;
using bench::SteadyClock;
using bench::secondsSince;

constexpr int rounds = 5;
constexpr int calls = 20000;
constexpr int persistedEntries = 1000;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

LogSettings settingsFor(const devserver::DevServer& server)
{
    LogSettings settings;
    settings.axiomToken = QStringLiteral("bench-token");
    settings.axiomDataset = QStringLiteral("bench");
    settings.host = QStringLiteral("127.0.0.1:%1").arg(server.tlsPort());
    return settings;
}

double logCallSeconds(AxiomLogger& logger)
{
    const auto start = SteadyClock::now();
    for (int i = 0; i < calls; ++i)
        logger.log(RemoteLog::Level::info, QStringLiteral("User switched section"), QStringLiteral("Analytics"),
                   std::nullopt);
    const double seconds = secondsSince(start);
    logger.clearPending();
    QCoreApplication::processEvents();
    logger.clearPending();
    return seconds;
}

double queuedCallSeconds(QObject& target)
{
    const auto start = SteadyClock::now();
    for (int i = 0; i < calls; ++i)
        QMetaObject::invokeMethod(&target, [] {}, Qt::QueuedConnection);
    const double seconds = secondsSince(start);
    QCoreApplication::processEvents();
    return seconds;
}

double coalescedPersistSeconds(AxiomLogger& logger)
{
    const auto start = SteadyClock::now();
    for (int i = 0; i < persistedEntries; ++i)
        logger.log(RemoteLog::Level::info, QStringLiteral("entry %1").arg(i), QStringLiteral("Bench"), std::nullopt);
    QCoreApplication::processEvents();
    logger.writePendingNow();
    const double seconds = secondsSince(start);
    logger.clearPending();
    return seconds;
}

// The rewrite of the whole pending file after every entry.
double writeEachSeconds(const AxiomLogger::LogEntry& sample, const QString& path)
{
    std::vector<AxiomLogger::LogEntry> buffer;
    const auto start = SteadyClock::now();
    for (int i = 0; i < persistedEntries; ++i) {
        buffer.push_back(sample);
        QSaveFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(AxiomLogger::encode(buffer));
        file.commit();
    }
    return secondsSince(start);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    devserver::DevServer::Options options;
    options.dataDir = (folder.path() + QStringLiteral("/server")).toStdString();
    options.tls = true;
    devserver::DevServer server(options);
    server.start();
    server.logIngest().acceptDataset("bench", "bench-token");
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    trusting.addCaCertificates(QString::fromStdString(server.certificateAuthority().string()));
    QSslConfiguration::setDefaultConfiguration(trusting);

    CrashReporter crashes(folder.path() + QStringLiteral("/keldra_error_log.txt"), Clock::system());
    AxiomLogger logger(settingsFor(server), folder.path() + u'/', crashes, Clock::system());
    // Its sends are refused at once; a refused batch waits for the next flush, so the calls and
    // the file are what is measured.
    LogSettings unreachable = settingsFor(server);
    unreachable.host = QStringLiteral("127.0.0.1:1");
    QTemporaryDir quietFolder;
    AxiomLogger quiet(unreachable, quietFolder.path() + u'/', crashes, Clock::system());
    QObject target;

    std::vector<double> ours, queued, coalesced, writeEach;
    quiet.log(RemoteLog::Level::info, QStringLiteral("sample"), QStringLiteral("Bench"), std::nullopt);
    QCoreApplication::processEvents();
    const AxiomLogger::LogEntry sample = quiet.buffer().front();
    quiet.clearPending();
    for (int round = 0; round < rounds; ++round) {
        ours.push_back(logCallSeconds(quiet));
        queued.push_back(queuedCallSeconds(target));
        coalesced.push_back(coalescedPersistSeconds(quiet));
        writeEach.push_back(writeEachSeconds(sample, folder.path() + QStringLiteral("/each.json")));
    }

    // A quit while a batch waits on a stalled ingest: the pending file is written, nothing waits for
    // the send.
    std::vector<double> quitting, bare;
    for (int round = 0; round < rounds; ++round) {
        server.failNext("POST", "/v1/datasets/bench/ingest", devserver::Fault{.delay = std::chrono::seconds(30)});
        for (int i = 0; i < 10; ++i)
            logger.log(RemoteLog::Level::info, QStringLiteral("before quit"), QStringLiteral("Bench"), std::nullopt);
        QCoreApplication::processEvents();
        detach([&logger] { return logger.flush(); }, QStringLiteral("stalled flush"));
        for (int i = 0; i < 10; ++i)
            logger.log(RemoteLog::Level::info, QStringLiteral("during send"), QStringLiteral("Bench"), std::nullopt);
        auto start = SteadyClock::now();
        QCoreApplication::processEvents();
        logger.writePendingNow();
        quitting.push_back(secondsSince(start));
        start = SteadyClock::now();
        QCoreApplication::processEvents();
        bare.push_back(secondsSince(start));
        logger.clearPending();
    }

    std::printf("log_call_ratio: %.3f\n", median(ours) / median(queued));
    std::printf("persist_ratio: %.3f\n", median(coalesced) / median(writeEach));
    std::printf("quit_extra_ms: %.3f\n", (median(quitting) - median(bare)) * 1000.0);
    std::fflush(stdout);
    server.stop();
    std::_Exit(0);
}
