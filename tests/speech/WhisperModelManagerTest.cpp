/*
 * Exercises the download, cancelling, deletion and lookup of model files against a local test
 * server that stands in for the model hub. Every test gets its own temporary folder and manager;
 * the constructor points the shared Defaults at the test server, and the destructor takes that and
 * the stored selection away again so that the next test starts clean. Downloads are asynchronous:
 * a test starts one, lets waitUntilIdle run the event loop, and then looks at the manager's state
 * and at the files in the folder.
 */
#include "speech/WhisperModelManager.h"

#include "core/Defaults.h"
#include "devserver/ModelFileRoutes.h"
#include "speech/ModelHubFixture.h"
#include "support/FileModes.h"
#include "support/TestBackend.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

namespace keldra {
namespace {

class WhisperModelManagerTest : public testing::Test {
protected:
    WhisperModelManagerTest()
    {
        // Must come before the lookups below: a catalogue entry takes its address and digest from
        // the hub configured at the time of the lookup.
        test::useStandInModelHub(backend.server());
        base = *WhisperModel::withId(QStringLiteral("ggml-base"));
        small = *WhisperModel::withId(QStringLiteral("ggml-small"));
    }
    ~WhisperModelManagerTest() override
    {
        test::forgetModelHub();
        Defaults::shared().remove(QString::fromLatin1(WhisperModel::selectionKey));
    }

    // Runs the event loop until the running download ends (the limit only keeps a hang from
    // stalling the suite).
    void waitUntilIdle()
    {
        QEventLoop loop;
        // The loop is also the context object, so the connection ends with it and the lambda
        // cannot run later with a dangling reference to it.
        QObject::connect(&manager, &WhisperModelManager::changed, &loop, [&] {
            if (!manager.isDownloading()) {
                loop.quit();
            }
        });
        QTimer::singleShot(std::chrono::seconds(30), &loop, &QEventLoop::quit);
        // A download that has already ended would send no further signal, and the loop would then
        // sit until the time limit.
        if (manager.isDownloading()) {
            loop.exec();
        }
    }

    QStringList filesInFolder() const { return QDir(folder).entryList(QDir::Files); }

    // Members are built in this order and destroyed in reverse. The folder path needs root and the
    // manager needs the folder, and the manager goes away before the temporary folder and the
    // server it downloads from.
    test::UsualUmask umask;
    test::TestBackend backend;
    QTemporaryDir root;
    QString folder = root.filePath(QStringLiteral("support/com.keldra/models"));
    WhisperModelManager manager{folder};
    WhisperModel base;
    WhisperModel small;
};

TEST_F(WhisperModelManagerTest, DownloadsOneModelAtATimeIntoAPrivateFolderWithRisingProgress)
{
    std::vector<double> progress;
    QObject::connect(&manager, &WhisperModelManager::changed, [&] { progress.push_back(manager.downloadProgress()); });

    manager.download(base);
    EXPECT_TRUE(manager.isDownloading(base));
    EXPECT_FALSE(manager.isDownloading(small));
    // A second request during a running download is ignored, not queued: the id stays that of
    // base, and the last check finds that the server was never asked for the small file.
    manager.download(small);
    EXPECT_EQ(manager.downloadingModelId(), base.id);
    waitUntilIdle();

    EXPECT_EQ(manager.downloadError(), std::nullopt);
    EXPECT_TRUE(manager.isDownloaded(base));
    EXPECT_FALSE(manager.isDownloaded(small));
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("ggml-base.bin")});
    QFile file(*manager.modelPath(base));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), devserver::modelFileBytes("ggml-base.bin"));
    EXPECT_EQ(test::modeOf(folder), 0700);
    EXPECT_EQ(test::modeOf(file.fileName()), 0600);
    ASSERT_FALSE(progress.empty());
    // Equal neighbours are allowed, since a change may be signalled without any progress; what may
    // not happen is a step back. The last value has to be exactly 1.0.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_EQ(backend.server().requests("GET", "/models/ggml-small.bin").size(), 0U);
}

TEST_F(WhisperModelManagerTest, AnErrorPageOrEmptyAnswerIsRefusedAndTheEarlierModelKept)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    // Written by hand with contents that are no real model, so any replacement shows in the bytes.
    // The same QFile is reopened for reading in each row below and therefore closed after each
    // use.
    QFile earlier(QDir(folder).filePath(QStringLiteral("ggml-base.bin")));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier model");
    earlier.close();

    const auto page = [](int status, std::string body) {
        devserver::Fault fault;
        fault.status = status;
        fault.body = std::move(body);
        fault.contentType = "text/html";
        return fault;
    };
    devserver::Fault cutOff;
    cutOff.truncateBody = true;
    struct Row {
        const char* name;
        devserver::Fault fault;
    };
    const Row rows[] = {
        {"server error page", page(500, "<html><body>Internal error</body></html>")},
        {"missing file page", page(404, "<html><body>Not found</body></html>")},
        {"empty success", page(200, "")},
        {"connection closed halfway through the file", cutOff},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Armed afresh for every row, right before the download that is to meet it.
        backend.server().failNext("GET", "/models/ggml-base.bin", row.fault);
        manager.download(base);
        waitUntilIdle();

        EXPECT_TRUE(manager.downloadError().has_value());
        EXPECT_FALSE(manager.isDownloading());
        // The full listing is compared, so a partial file left under another name would fail here
        // as well.
        EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("ggml-base.bin")});
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        EXPECT_EQ(earlier.readAll(), "earlier model");
        earlier.close();
    }
}

TEST_F(WhisperModelManagerTest, AWrongFileIsDiscardedWithTheMessageAndTheEarlierModelStaysUsable)
{
    const QString wrongFile = QStringLiteral(
        "Failed to save model: the downloaded file is not the published model (its SHA-256 digest differs), so it "
        "was discarded. Try the download again.");
    manager.download(base);
    waitUntilIdle();
    ASSERT_TRUE(manager.isDownloaded(base));

    devserver::scriptWrongModelFiles(backend.server());
    // The two models cover both starting points: base already has a good copy that must survive
    // with its bytes unchanged, and small has none and must not gain one.
    for (const WhisperModel& model : {base, small}) {
        SCOPED_TRACE(model.id.toStdString());
        manager.download(model);
        waitUntilIdle();
        EXPECT_EQ(manager.downloadError(), wrongFile);
        EXPECT_FALSE(manager.isDownloaded(small));
        EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("ggml-base.bin")}) << "no staging file is left";
        QFile earlier(*manager.modelPath(base));
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        EXPECT_EQ(earlier.readAll().toStdString(), devserver::modelFileBytes("ggml-base.bin"));
    }

    // The hub's digests apply to the file each names: a digest meant for another file refuses this one.
    Defaults::shared().setStringMap(QString::fromLatin1(WhisperModel::hubDigestsKey),
                                    {{small.fileName(), QString::fromStdString(*devserver::modelFileDigest("ggml-base.bin"))}});
    // Looked up again because the entry carries its digest: the fixture's small still holds the
    // right one read in the constructor and would not notice the changed list.
    manager.download(*WhisperModel::withId(small.id));
    waitUntilIdle();
    EXPECT_EQ(manager.downloadError(), wrongFile);
    EXPECT_FALSE(manager.isDownloaded(small));

    // Restores the right digests. The same download now succeeds, which shows that the digest
    // alone caused the refusal before.
    test::useStandInModelHub(backend.server());
    manager.download(*WhisperModel::withId(small.id));
    waitUntilIdle();
    EXPECT_EQ(manager.downloadError(), std::nullopt);
    // entryList sorts by name by default, so base comes before small whatever the order of the
    // downloads.
    EXPECT_EQ(filesInFolder(), (QStringList{QStringLiteral("ggml-base.bin"), QStringLiteral("ggml-small.bin")}));
}

TEST_F(WhisperModelManagerTest, CancelLeavesNoFileNoErrorAndProgressAtZero)
{
    // Two seconds of delay keep the answer away while the cancel below takes effect.
    devserver::Fault slow;
    slow.delay = std::chrono::seconds(2);
    backend.server().failNext("GET", "/models/ggml-base.bin", slow);
    manager.download(base);
    manager.cancelDownload();
    // Lets events left over from the cancelled request arrive, so the checks also cover a late
    // signal that would set an error or progress.
    QCoreApplication::processEvents();

    EXPECT_FALSE(manager.isDownloading());
    EXPECT_EQ(manager.downloadingModelId(), std::nullopt);
    EXPECT_EQ(manager.downloadProgress(), 0.0);
    EXPECT_EQ(manager.downloadError(), std::nullopt);
    EXPECT_TRUE(filesInFolder().isEmpty());

    // The next download is not held up by the cancelled one.
    manager.download(small);
    waitUntilIdle();
    EXPECT_TRUE(manager.isDownloaded(small));
}

TEST_F(WhisperModelManagerTest, DeleteRemovesTheModelAndItsStagingFileOnly)
{
    manager.deleteModel(base); // never downloaded: nothing happens
    manager.download(base);
    waitUntilIdle();
    manager.download(small);
    waitUntilIdle();
    // An empty file under the staging name, the model id with ".tmp", is enough: deletion has to
    // find it by name next to the finished model.
    QFile staging(QDir(folder).filePath(QStringLiteral("ggml-base.tmp")));
    ASSERT_TRUE(staging.open(QIODevice::WriteOnly));
    staging.close();

    manager.deleteModel(base);
    EXPECT_FALSE(manager.isDownloaded(base));
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("ggml-small.bin")});
}

TEST_F(WhisperModelManagerTest, AStoredIdOutsideTheCatalogueNeverBecomesAPath)
{
    const QString key = QString::fromLatin1(WhisperModel::selectionKey);
    // With nothing stored the selection falls back to this model. The check relies on the
    // fixture's destructor having removed the key after earlier tests.
    EXPECT_EQ(WhisperModel::selected().id, QStringLiteral("ggml-large-v3-turbo"));
    Defaults::shared().setString(key, QStringLiteral("ggml-small"));
    EXPECT_EQ(WhisperModel::selected(), small);

    // A relative path, an absolute path and a null string: each is stored without complaint, but
    // reading the selection gives the default model instead.
    for (const QString& forged : {QStringLiteral("../../.ssh/id_rsa"), QStringLiteral("/etc/passwd"), QString()}) {
        Defaults::shared().setString(key, forged);
        EXPECT_EQ(WhisperModel::selected().id, QStringLiteral("ggml-large-v3-turbo"));
        // Only the id differs from a catalogue entry, so the refusal of the path and of the
        // download rests on the id alone.
        WhisperModel model = base;
        model.id = forged;
        EXPECT_EQ(manager.modelPath(model), std::nullopt);
        manager.download(model);
        EXPECT_FALSE(manager.isDownloading());
    }
}

TEST_F(WhisperModelManagerTest, TheCatalogueIsFetchedFromTheConfiguredHub)
{
    const std::vector<WhisperModel> catalog = WhisperModel::catalog();
    ASSERT_EQ(catalog.size(), 3U);
    EXPECT_EQ(catalog[2].downloadURL.toString().toStdString(), backend.server().modelHubURL() + "ggml-base.bin");
    EXPECT_EQ(catalog[2].sha256.toStdString(), devserver::modelFileDigest("ggml-base.bin"));
    // The catalogue is worked out anew on each call, so the next call already gives the public
    // addresses.
    test::forgetModelHub();
    EXPECT_EQ(WhisperModel::catalog()[0].downloadURL.scheme(), QStringLiteral("https"));
    // Without a hub of one's own, the public files' digests: a stray digest list changes none.
    Defaults::shared().setStringMap(QString::fromLatin1(WhisperModel::hubDigestsKey),
                                    {{QStringLiteral("ggml-base.bin"), QStringLiteral("00")}});
    // The stored "00" is passed over because digests from Defaults count only together with a
    // configured hub.
    EXPECT_EQ(WhisperModel::catalog()[2].sha256,
              QStringLiteral("60ed5bc3dd14eea856493d334349b405782ddcaf0028d4b5df4088345fba2efe"));
    EXPECT_TRUE(WhisperModelManager::defaultModelsDirectory().endsWith(QStringLiteral("/models")));
}

} // namespace
} // namespace keldra
