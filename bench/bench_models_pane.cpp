// How often the Models pane redraws a download's progress while a model arrives in many small
// pieces, beside how often the manager reports progress (what a pane redrawing on every report
// would draw).

#include "core/Defaults.h"
#include "speech/WhisperModel.h"
#include "speech/WhisperModelManager.h"
#include "speech/views/MacModelsSettingsView.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace keldra;

namespace {

// With `pieces`, fixes the body at 4,096 x 1,500 = 6,144,000 bytes. At one piece per millisecond
// the transfer takes at least about 1.5 s, long enough for rates per second to mean something.
constexpr qint64 pieceBytes = 4096;
constexpr int pieces = 1500;
constexpr int pieceIntervalMs = 1;

// Answers every request with a body of `pieces` pieces, one per interval, its length announced.
class DribblingHub : public QTcpServer {
public:
    DribblingHub()
    {
        // The loop takes every waiting connection, since several may be pending when the signal is
        // handled. With the socket as its own context, the inner connection ends when the socket
        // is destroyed.
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [socket] { answer(socket); });
        });
        listen(QHostAddress::LocalHost);
    }

private:
    static void answer(QTcpSocket* socket)
    {
        // The blank line that ends HTTP headers marks a request. The property is kept per socket,
        // so a later read is drained and dropped instead of starting a second timer and a second
        // body on the same connection.
        if (!socket->readAll().contains("\r\n\r\n") || socket->property("answered").toBool())
            return;
        socket->setProperty("answered", true);
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                      + QByteArray::number(pieceBytes * pieces) + "\r\n\r\n");
        // The timer is the socket's child, so it cannot outlive a dropped connection. The counter
        // is shared because it has to survive after this function has returned.
        auto* timer = new QTimer(socket);
        auto sent = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent] {
            socket->write(QByteArray(pieceBytes, 'm'));
            // Counting before comparing stops the timer on piece 1,500, which matches the
            // announced length. `disconnectFromHost` still sends what is buffered before it
            // closes.
            if (++*sent == pieces) {
                timer->stop();
                socket->disconnectFromHost();
            }
        });
        timer->start(pieceIntervalMs);
    }
};

// SHA-256 of the body that `answer` sends, as lowercase hex. It has to follow any change there to
// the fill byte, the piece size or the count.
QByteArray servedDigest()
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QByteArray piece(pieceBytes, 'm');
    for (int i = 0; i < pieces; ++i)
        hash.addData(piece);
    return hash.result().toHex();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    // The variables are set before the application, the settings and the manager exist, so that
    // paths looked up through them fall in the temporary folder instead of the user's own.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(name, (home.path() + u'/' + QString::fromLatin1(name)).toUtf8());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("keldra-bench"));
    std::setvbuf(stdout, nullptr, _IONBF, 0);

    DribblingHub hub;
    Defaults::shared().setString(QString::fromLatin1(WhisperModel::hubKey),
                                 QStringLiteral("http://127.0.0.1:%1/").arg(hub.serverPort()));
    // A configured hub names its files' digests; without this one the download is discarded.
    Defaults::shared().setStringMap(QString::fromLatin1(WhisperModel::hubDigestsKey),
                                    {{QStringLiteral("ggml-base.bin"), QString::fromLatin1(servedDigest())}});
    Defaults::shared().setString(QString::fromLatin1(MacModelsSettingsView::engineKey), QStringLiteral("local_whisper"));
    Defaults::shared().setString(QString::fromLatin1(WhisperModel::selectionKey), QStringLiteral("ggml-base"));
    WhisperModelManager manager(home.filePath(QStringLiteral("models")));
    MacModelsSettingsView pane(manager);
    pane.resize(560, 900);
    // The pane has to be shown, because a hidden widget receives no paint events.
    pane.show();

    int reports = 0;
    QObject::connect(&manager, &WhisperModelManager::changed, [&reports] { ++reports; });
    QEventLoop loop;
    // Connected after the counter, so the final signal is counted before the loop is told to quit.
    // Both success and failure end the download and so the wait.
    QObject::connect(&manager, &WhisperModelManager::changed, &loop, [&] {
        if (!manager.isDownloading())
            loop.quit();
    });
    // Bounds the wait at 60 seconds. When this ends the loop, the check below finds no finished
    // model and the bench exits with 1.
    QTimer::singleShot(std::chrono::seconds(60), &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    manager.download(*WhisperModel::withId(QStringLiteral("ggml-base")));
    loop.exec();
    const double seconds = double(clock.elapsed()) / 1000.0;
    if (!manager.isDownloaded(*WhisperModel::withId(QStringLiteral("ggml-base")))) {
        std::fprintf(stderr, "the download did not finish: %s\n",
                     qPrintable(manager.downloadError().value_or(QStringLiteral("timed out"))));
        return 1;
    }
    std::printf("download_s: %.2f\n", seconds);
    // Both rates divide by the same time, so their quotient is simply redraws over reports.
    std::printf("progress_signals_per_s: %.1f\n", reports / seconds);
    std::printf("progress_redraws_per_s: %.1f\n", pane.progressRedraws() / seconds);
    return 0;
}
