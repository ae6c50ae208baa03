/*
 * Drives RuntimeProvisioner from first setup to relaunch against a loopback server and a temporary
 * runtime folder, with only the free space and, in one test, the preparer replaced. The fixture
 * pushes two images and a kernel, pins them in a manifest, and builds provisioners from whatever
 * its fields hold when `make` is called. An observer appends the reported states to `seen`, which
 * the tests compare along with the server's request log and the files left on disk. A test that
 * alters the manifest or the preparer has to do so before `make`; `freeBytes` is read at each
 * query, so later changes count too.
 */
#include "ImageLayouts.h"
#include "RuntimeStandIn.h"
#include "support/RunTask.h"

#include <sandcell/ContainerizationPreparer.h>
#include <sandcell/RuntimeProvisioner.h>

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <functional>

using namespace sandcell;
using namespace sandcell::test;
using keldra::test::runTask;
using Provisioner = RuntimeProvisioner;
using Phase = Provisioner::Phase;

namespace {

// A preparer whose every call fails, as a broken image would make the real one.
class RefusingPreparer : public RuntimePreparing {
public:
    QCoro::Task<void> prepare(RuntimeManifest, QString, QString, QString, QString into, QString, QString) override
    {
        // Leaves an empty file in the target folder before failing, so a test can tell whether the
        // provisioner clears up after a preparer that stopped midway.
        QFile(into + "/half-written").open(QIODevice::WriteOnly);
        throw ContainerizationPreparer::PrepareError("The image cannot be prepared.");
        // Not reached, but it makes this function a coroutine: the exception is then held by the
        // task and surfaces where the task is awaited, not out of the call itself.
        co_return;
    }
};

// The order of the fields matters, as members are initialized in declaration order: `manifestOf`
// reads `kernel`, `python` and `init`, and pushing those needs `standIn` to be running.
class RuntimeProvisionerTest : public ::testing::Test {
protected:
    RuntimeStandIn standIn;
    QTemporaryDir home;
    RuntimeLayout layout{home.filePath("Keldra/Runtime")};
    QByteArray kernel = patternBytes(300000, 3);
    StandInImage python = standIn.pushImage("notebook/kernel-python", {layerTar({layerFile("usr/bin/marker", "py")})});
    // Kept apart from its image because the retry test needs the size of this one layer.
    QByteArray initLayer = layerTar({layerFile("sbin/vminitd", "init")});
    StandInImage init = standIn.pushImage("notebook/vminit", {initLayer});
    RuntimeManifest manifest = manifestOf(standIn.serve("vmlinux", kernel));
    // One tebibyte, ample for any test that does not lower it; the cast comes first because
    // shifting a plain int by 40 is undefined.
    qint64 freeBytes = qint64(1) << 40;
    std::shared_ptr<RuntimePreparing> preparer = std::make_shared<ContainerizationPreparer>();
    std::vector<Provisioner::State> seen;

    // Pins the images as the registry stored them, with no unpacked size, and takes the kernel's
    // digest and size from the bytes themselves, so a download that matches `kernel` verifies
    // whatever URL is given.
    RuntimeManifest manifestOf(const QUrl& kernelURL) const
    {
        const auto image = [](const StandInImage& pushed) {
            return RuntimeManifest::Image{pushed.reference, pushed.indexDigest, pushed.manifestDigest,
                                          pushed.compressedBytes, std::nullopt};
        };
        return {"1.0.0",
                1,
                QString::fromLatin1(RuntimeManifest::builtContainerizationRevision),
                ContainerizationPreparer::hostArchitecture(),
                "15.0",
                {image(python), image(init)},
                {kernelURL, sha256Hex(kernel), kernel.size()}};
    }
    std::shared_ptr<Provisioner> make(const QString& scheme = "https")
    {
        auto provisioner = Provisioner::make(manifest, layout, preparer, VerifiedDownloader(VerifiedDownloader::makeSession()),
                                             [this](const QString&) { return freeBytes; }, scheme);
        // Observing reports the current state at once, so the first entry in `seen` is the state
        // the provisioner started in, before any attempt.
        provisioner->observe([this](Provisioner::State state) { seen.push_back(std::move(state)); });
        return provisioner;
    }
    // Runs an attempt and lets the progress reports still queued land.
    PreparedRuntime ensureReady(Provisioner& provisioner)
    {
        PreparedRuntime runtime = runTask(provisioner.ensureReady());
        QCoreApplication::processEvents();
        return runtime;
    }
    // Gives the error's text, or "no failure" when the attempt succeeds, so that one comparison
    // covers both outcomes.
    std::string failureOf(Provisioner& provisioner)
    {
        try {
            ensureReady(provisioner);
        } catch (const std::exception& error) {
            return error.what();
        }
        return "no failure";
    }
    // An image's `compressedBytes` covers its config, layers and platform manifest but not the
    // index, so the index is absent from this sum as well.
    qint64 total() const { return python.compressedBytes + init.compressedBytes + kernel.size(); }
    // What planning leaves in the store: the platform manifests.
    qint64 planned() const { return python.manifestBytes + init.manifestBytes; }
    // Reduces `seen` to its working phases and merges neighbours, since a phase may report
    // progress many times: checking, downloading, downloading, verifying becomes checking,
    // downloading, verifying. A phase that came back later would show twice.
    std::vector<Phase> phases() const
    {
        std::vector<Phase> shown;
        for (const auto& state : seen) {
            if (const auto* working = std::get_if<Provisioner::Working>(&state);
                working && (shown.empty() || shown.back() != working->phase))
                shown.push_back(working->phase);
        }
        return shown;
    }
};

TEST_F(RuntimeProvisionerTest, AFirstSetupPassesEveryPhaseAndARelaunchStartsReady)
{
    const auto provisioner = make();
    std::vector<Provisioner::State> seenUntilGivenBack;
    const QUuid token = provisioner->observe([&](Provisioner::State state) { seenUntilGivenBack.push_back(std::move(state)); });
    EXPECT_EQ(seenUntilGivenBack, std::vector<Provisioner::State>{Provisioner::NeedsSetup{manifest.downloadBytes()}});
    provisioner->stopObserving(token);
    // A token that was never handed out must be accepted without effect.
    provisioner->stopObserving(QUuid::createUuid());
    const PreparedRuntime returned = ensureReady(*provisioner);
    EXPECT_EQ(seenUntilGivenBack.size(), 1u) << "an observer given back is told nothing more";
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), Provisioner::State(Provisioner::NeedsSetup{manifest.downloadBytes()}));
    EXPECT_EQ(seen[1], Provisioner::State(Provisioner::Working{Phase::checking, 0, manifest.downloadBytes()}));
    // The platform manifests fetched while planning already count as completed when downloading
    // begins, and for the same reason `downloadedBytes` below leaves them out.
    EXPECT_EQ(seen[2], Provisioner::State(Provisioner::Working{Phase::downloading, planned(), total()}));
    EXPECT_EQ(phases(), (std::vector<Phase>{Phase::checking, Phase::downloading, Phase::verifying, Phase::preparing}));
    const auto* ready = std::get_if<Provisioner::Ready>(&seen.back());
    ASSERT_TRUE(ready);
    const PreparedRuntime& runtime = ready->runtime;
    EXPECT_EQ(returned, runtime);
    EXPECT_EQ(runtime.folder, layout.version("1.0.0"));
    EXPECT_EQ(runtime.downloadedBytes, total() - planned());
    EXPECT_GT(runtime.peakBytes, 0);
    EXPECT_GT(runtime.preparedBytes, 0);
    EXPECT_EQ(readWholeFile(runtime.kernel()), kernel);
    EXPECT_EQ(readWholeFile(runtime.baseRootfs() + "/usr/bin/marker"), "py");
    EXPECT_EQ(readWholeFile(runtime.initfs() + "/sbin/vminitd"), "init");
    // Success discards the downloaded blobs and empties staging; what remains is the version's
    // folder with its own kernel, root file systems and record.
    EXPECT_FALSE(QFileInfo::exists(layout.blobs()));
    EXPECT_TRUE(QDir(layout.staging()).isEmpty());
    EXPECT_EQ(PreparedRuntime::decoded(readWholeFile(runtime.folder + "/prepared.json")), runtime);
    EXPECT_EQ(provisioner->state(), seen.back());

    standIn.server->clearRequests();
    seen.clear();
    const auto relaunched = make();
    EXPECT_EQ(seen, std::vector<Provisioner::State>{Provisioner::Ready{runtime}});
    EXPECT_EQ(ensureReady(*relaunched), runtime);
    EXPECT_TRUE(standIn.server->requests().empty());
}

TEST_F(RuntimeProvisionerTest, CallersDuringAnAttemptShareIt)
{
    const auto provisioner = make();
    // The closure needs a name that outlives the task, because a coroutine lambda reads its
    // captures through the closure object. Both calls are made before either is awaited, so the
    // second one arrives while the first attempt is still running.
    auto both = [&]() -> QCoro::Task<bool> {
        auto first = provisioner->ensureReady();
        auto second = provisioner->ensureReady();
        const PreparedRuntime one = co_await first;
        const PreparedRuntime other = co_await second;
        co_return one == other;
    };
    EXPECT_TRUE(runTask(both())) << "both callers get the attempt's record";
    // One kernel request and one Ready state show that the second caller joined the attempt and
    // did not start or repeat one.
    EXPECT_EQ(standIn.server->requests("GET", "/runtime/vmlinux").size(), 1u);
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(),
                            [](const auto& state) { return std::holds_alternative<Provisioner::Ready>(state); }),
              1);
}

TEST_F(RuntimeProvisionerTest, AFailedAttemptKeepsItsBlobsForTheNext)
{
    keldra::devserver::Fault fault;
    fault.status = 500;
    // `blobs[0]` is the config, so index 1 is the image's single layer. The fault is spent on the
    // first request, which lets the second attempt succeed.
    standIn.server->failNext("GET", "/v2/notebook/vminit/blobs/" + init.blobs[1], fault);
    const auto provisioner = make();
    EXPECT_EQ(failureOf(*provisioner), "The download of " + init.blobs[1] + " failed (HTTP 500).");
    EXPECT_EQ(seen.back(), Provisioner::State(Provisioner::Failed{
                               QString::fromStdString("The download of " + init.blobs[1] + " failed (HTTP 500)."),
                               std::nullopt}));

    seen.clear();
    ensureReady(*provisioner);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], Provisioner::State(Provisioner::Working{Phase::checking, 0, manifest.downloadBytes()}));
    const auto* downloading = std::get_if<Provisioner::Working>(&seen[1]);
    ASSERT_TRUE(downloading);
    // The retry starts with everything but the failed layer already counted, kernel included, so
    // the other downloads of the failed attempt were completed and kept.
    EXPECT_EQ(downloading->completedBytes, total() - initLayer.size());
    EXPECT_EQ(standIn.server->requests("GET", "/runtime/vmlinux").size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Provisioner::Ready>(seen.back()));
}

TEST_F(RuntimeProvisionerTest, FreeSpaceMustCoverWhatIsStillNeeded)
{
    // By the time space is checked, planning has stored the platform manifests, so their bytes are
    // no longer needed. One byte less than this must fail before the kernel is requested; exactly
    // this much must pass.
    const qint64 needed = manifest.requiredFreeBytes() - planned();
    freeBytes = needed - 1;
    const auto short_ = make();
    const auto expected = Provisioner::SetupError::diskSpace(needed, freeBytes);
    EXPECT_EQ(failureOf(*short_), expected.what());
    EXPECT_TRUE(standIn.server->requests("GET", "/runtime/vmlinux").empty());

    freeBytes = needed;
    EXPECT_EQ(failureOf(*make()), "no failure");
}

TEST(RuntimeProvisionerSetupErrorTest, DiskSpaceIsWrittenInTheFileStyleOfTheLocale)
{
    struct Case {
        const char* locale;
        qint64 needed;
        qint64 available;
        const char* expected;
    };
    // Units are powers of 1000, with no decimals for KB, one for MB and two for GB, and trailing
    // zeros dropped. Rounding can move a value up a unit: 999999 bytes would round to 1000 KB and
    // so reads 1 MB, while 999940000 rounds to 999.9 and stays in MB. Zero and one byte have
    // wordings of their own.
    const Case cases[] = {
        {"C", 1500000000, 999, "Setting up Python needs 1.5 GB free; this Mac has 999 bytes."},
        {"C", 1234567890, 0, "Setting up Python needs 1.23 GB free; this Mac has Zero KB."},
        {"C", 536871627, 1, "Setting up Python needs 536.9 MB free; this Mac has 1 byte."},
        {"C", 999999, 12345, "Setting up Python needs 1 MB free; this Mac has 12 KB."},
        {"C", 4000000000000, 999940000, "Setting up Python needs 4 TB free; this Mac has 999.9 MB."},
        {"de_DE", 1234567890, 1500, "Setting up Python needs 1,23 GB free; this Mac has 2 KB."},
    };
    // The default locale is shared by the whole process, so it is put back at the end. The loop
    // uses EXPECT because a failing ASSERT would return before that.
    const QLocale before;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(Provisioner::SetupError::diskSpace(c.needed, c.available).description(), c.expected);
    }
    QLocale::setDefault(before);
}

TEST_F(RuntimeProvisionerTest, AFailedPreparationLeavesNoAttemptFolder)
{
    preparer = std::make_shared<RefusingPreparer>();
    const auto provisioner = make();
    EXPECT_EQ(failureOf(*provisioner), "The image cannot be prepared.");
    EXPECT_TRUE(QDir(layout.staging()).isEmpty());
    // The verified kernel survives the failed preparation under its digest; only the attempt's own
    // folder is removed.
    EXPECT_TRUE(QFileInfo::exists(layout.kernel(manifest.kernel.sha256)));
}

TEST_F(RuntimeProvisionerTest, AManifestThisBuildCannotRunIsUnsupportedForGood)
{
    manifest.bridgeProtocol = 2;
    const auto provisioner = make();
    const QString reason = "The runtime speaks bridge protocol 2; this app speaks 1.";
    // The verdict comes from the manifest alone, as soon as the provisioner is made, so an attempt
    // repeats the reason without any request or folder.
    EXPECT_EQ(seen, std::vector<Provisioner::State>{Provisioner::Unsupported{reason}});
    EXPECT_EQ(failureOf(*provisioner), reason.toStdString());
    EXPECT_TRUE(standIn.server->requests().empty());
    EXPECT_FALSE(QFileInfo::exists(layout.root));

    manifest.bridgeProtocol = 1;
    // Only the scheme changes and the port stays that of the https listener, which is enough
    // because these checks read the state and never connect.
    QUrl plain = standIn.runtimeURL("vmlinux");
    plain.setScheme("http");
    manifest.kernel.url = plain;
    EXPECT_TRUE(std::holds_alternative<Provisioner::Unsupported>(make()->state()));
    EXPECT_TRUE(std::holds_alternative<Provisioner::NeedsSetup>(make("http")->state()));
}

TEST_F(RuntimeProvisionerTest, OnlyAWholeRecordOfThisManifestIsReady)
{
    ensureReady(*make());
    const QString folder = layout.version("1.0.0");
    QByteArray record = readWholeFile(folder + "/prepared.json");
    // The first case still leaves a well-formed record, but its manifest differs in the minimum
    // system version, so being readable is not enough to be ready.
    const struct {
        const char* what;
        std::function<void()> spoil;
    } cases[] = {
        {"another manifest", [&] { writeWholeFile(folder + "/prepared.json", record.replace("15.0", "16.0")); }},
        {"not a record", [&] { writeWholeFile(folder + "/prepared.json", "{"); }},
        {"no rootfs", [&] { QDir(folder + "/rootfs").removeRecursively(); }},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        item.spoil();
        EXPECT_EQ(make()->state(), Provisioner::State(Provisioner::NeedsSetup{manifest.downloadBytes()}));
    }
}

TEST(RuntimeMeasuresTest, MissingFoldersMeasureNothingAndFreeSpaceComesFromTheNearestFolder)
{
    QTemporaryDir folder;
    EXPECT_EQ(RuntimeProvisioner::allocatedBytes(folder.filePath("missing")), 0);
    writeWholeFile(folder.filePath("file"), patternBytes(10000));
    // Allocated space is counted in whole disk blocks, so it may exceed the file's 10000 bytes.
    EXPECT_GE(RuntimeProvisioner::allocatedBytes(folder.path()), 10000);
    // Other programs write to the same disk between the two reads: the same disk within a margin.
    const qint64 nearest = RuntimeProvisioner::availableBytes(folder.path());
    EXPECT_GT(nearest, 0);
    // A path that does not exist yet is measured at its closest existing parent, here `folder`, so
    // setup can check space before making its folders.
    EXPECT_NEAR(static_cast<double>(RuntimeProvisioner::availableBytes(folder.filePath("not/yet/made"))),
                static_cast<double>(nearest), 256.0 * 1024 * 1024);
    EXPECT_EQ(RuntimeProvisioner::phaseFromRaw("verifying"), Phase::verifying);
    EXPECT_FALSE(RuntimeProvisioner::phaseFromRaw("Verifying"));
}

} // namespace
