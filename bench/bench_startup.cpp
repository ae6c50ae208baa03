// Start-up of the program under the offscreen platform, signed out and with a restored session
// against the stand-in backend, against a minimal Qt Widgets program that shows one window, in
// alternating runs. Each run ends at the first paint of the first window; the program's memory is
// read once it has been idle for a second after start-up.
//
// startup_scaling is the ratio with every feature's screens registered over the ratio of a run
// that registers only Home's, signed out both times: what the features add to start-up.
//
// It needs a Secret Service of its own: unless already inside one, it runs itself again through
// the tests' private keyring launcher.

#include "app/AppModel.h"
#include "auth/AccountIndexStore.h"
#include "auth/KeychainTokenStore.h"
#include "auth/OAuthService.h"
#include "auth/TimedKeychain.h"
#include "devserver/DevServer.h"
#include "platform/Keychain.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrlQuery>

#include <QCoroTask>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

using namespace keldra;

constexpr int runs = 20;
constexpr char readyLine[] = "startup-probe: shown";

double percentile50(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double residentMegabytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

struct Run {
    double milliseconds = -1;
    double rssMegabytes = -1;
};

// Starts the program, waits for its first paint, optionally reads its memory after a second of
// idling, then ends it with SIGTERM.
Run launch(const QString& program, const QProcessEnvironment& environment, bool measureMemory)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    Run run;
    QByteArray output;
    while (process.waitForReadyRead(30000)) {
        output += process.readAllStandardOutput();
        if (output.contains(readyLine)) {
            run.milliseconds = double(timer.nsecsElapsed()) / 1e6;
            break;
        }
    }
    if (run.milliseconds >= 0 && measureMemory) {
        QThread::msleep(1000);
        run.rssMegabytes = residentMegabytes(process.processId());
    }
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    return run;
}

// Follows the sign-in server's redirects as the system browser would and hands the callback over.
class RedirectFollower {
public:
    OAuthService* service = nullptr;

    void follow(const QUrl& url)
    {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = manager_.get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, url] {
            reply->deleteLater();
            const QByteArray location = reply->rawHeader("Location");
            if (location.isEmpty())
                return;
            const QUrl next = url.resolved(QUrl::fromEncoded(location));
            if (next.scheme() == u"http")
                follow(next);
            else
                service->handleCallbackURL(next.toString(QUrl::FullyEncoded));
        });
    }

private:
    QNetworkAccessManager manager_;
};

// Signs the demo user in through the stand-in with the program's own stores, so that the program
// started afterwards restores that session.
bool signIn()
{
    RedirectFollower browser;
    auto oauth = std::make_shared<OAuthService>(nullptr, [&browser](const QUrl& url) {
        QUrl authorize = url;
        QUrlQuery query(authorize);
        query.addQueryItem(QStringLiteral("login_hint"), QStringLiteral("demo-user"));
        authorize.setQuery(query);
        browser.follow(authorize);
        return true;
    });
    browser.service = oauth.get();
    const auto keychain = std::make_shared<TimedKeychain>(std::make_shared<SecretServiceKeychain>());
    AppModel model(AppModel::Stores{
        .tokenStore = std::make_shared<KeychainTokenStore>(keychain, QLatin1String(TokenStore::defaultService)),
        .accountIndex = std::make_shared<AccountIndexStore>(keychain),
        .authServices = {.oauthService = oauth}});
    bool done = false;
    bool signedIn = false;
    [](AuthState& auth, bool& done, bool& signedIn) -> QCoro::Task<void> {
        signedIn = co_await auth.signIn(false);
        done = true;
    }(model.authState(), done, signedIn);
    QElapsedTimer timer;
    timer.start();
    while (!done && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    return signedIn;
}

QProcessEnvironment environmentFor(const QTemporaryDir& home, const std::string& baseURL)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("KELDRA_STARTUP_PROBE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("KELDRA_API_BASE_URL"), QString::fromStdString(baseURL));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    return environment;
}

struct Series {
    std::vector<double> program;
    std::vector<double> reference;
    double rss = -1;
};

Series measure(const QProcessEnvironment& environment)
{
    Series series;
    for (int i = 0; i < runs; ++i) {
        const Run program = launch(QStringLiteral(KELDRA_PROGRAM_PATH), environment, i == runs - 1);
        const Run reference = launch(QStringLiteral(MINIMAL_WINDOW_PATH), environment, false);
        if (program.milliseconds < 0 || reference.milliseconds < 0) {
            std::fprintf(stderr, "a run did not show its window\n");
            std::exit(1);
        }
        series.program.push_back(program.milliseconds);
        series.reference.push_back(reference.milliseconds);
        if (program.rssMegabytes >= 0)
            series.rss = program.rssMegabytes;
    }
    return series;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("KELDRA_BENCH_KEYRING")) {
        qputenv("KELDRA_BENCH_KEYRING", "1");
        execl("/bin/sh", "sh", WITH_KEYRING_PATH, argv[0], static_cast<char*>(nullptr));
        std::perror("with-keyring");
        return 1;
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    devserver::DevServer server({.dataDir = home.filePath(QStringLiteral("server")).toStdString()});
    server.start();
    qputenv("KELDRA_API_BASE_URL", server.baseURL().c_str());
    const QProcessEnvironment environment = environmentFor(home, server.baseURL());

    const Series signedOut = measure(environment);
    QProcessEnvironment homeOnly = environment;
    homeOnly.insert(QStringLiteral("KELDRA_STARTUP_SCREENS"), QStringLiteral("home"));
    const Series signedOutHomeOnly = measure(homeOnly);
    if (!signIn()) {
        std::fprintf(stderr, "signing the demo user in failed\n");
        return 1;
    }
    const Series restored = measure(environment);

    const double reference = percentile50(signedOut.reference);
    const double ratio = percentile50(signedOut.program) / reference;
    const double homeOnlyRatio = percentile50(signedOutHomeOnly.program) / percentile50(signedOutHomeOnly.reference);
    std::printf("startup_ms_p50_signed_out: %.1f\n", percentile50(signedOut.program));
    std::printf("startup_ms_p50_signed_out_home_screens_only: %.1f\n", percentile50(signedOutHomeOnly.program));
    std::printf("startup_ms_p50_restored: %.1f\n", percentile50(restored.program));
    std::printf("startup_ms_p50_minimal: %.1f\n", reference);
    std::printf("startup_ratio: %.2f\n", ratio);
    std::printf("startup_scaling: %.2f\n", ratio / homeOnlyRatio);
    std::printf("idle_rss_mb: %.1f\n", restored.rss);
    std::printf("idle_rss_mb_signed_out: %.1f\n", signedOut.rss);
    server.stop();
    return 0;
}
