#include "updates/UpdateFixture.h"

#include "platform/updates/UpdateArchive.h"
#include "platform/updates/UpdateFeed.h"
#include "platform/updates/UpdateSignature.h"

#include <QFileInfo>

#include <algorithm>

namespace keldra::test {
namespace {

using Fault = devserver::StandInUpdates::Fault;
using devserver::StandInUpdates;

TEST(UpdateFeedTest, TheNewestOfferedItemAboveTheRunningBuildIsChosen)
{
    // The last three items each break one rule. The two with a readable version, 200 and 300, are
    // above every good item, so either would win the choice below if it got through.
    const auto feed = update_feed::parse(
        "<updates>"
        "<item version=\"90\" shortVersion=\"0.9\" url=\"https://h/a\" length=\"5\" signature=\"" + QByteArray(64, 'a').toBase64() + "\"/>"
        "<item version=\"120\" shortVersion=\"1.2\" url=\"https://h/b\" length=\"5\" signature=\"" + QByteArray(64, 'b').toBase64() + "\"/>"
        "<item version=\"150\" shortVersion=\"1.5a\" channel=\"alpha\" url=\"https://h/c\" length=\"5\" signature=\"" + QByteArray(64, 'c').toBase64() + "\"/>"
        "<item version=\"200\" shortVersion=\"2.0\" url=\"http://h/plain\" length=\"5\" signature=\"" + QByteArray(64, 'd').toBase64() + "\"/>"
        "<item version=\"2x0\" shortVersion=\"2.0\" url=\"https://h/e\" length=\"5\" signature=\"" + QByteArray(64, 'e').toBase64() + "\"/>"
        "<item version=\"300\" shortVersion=\"3.0\" url=\"https://h/f\" length=\"5\" signature=\"" + QByteArray(63, 'f').toBase64() + "\"/>"
        "</updates>");
    ASSERT_EQ(feed.size(), 3u) << "plain http, a version that is no number and a short signature are left out";
    struct Case {
        qint64 running;
        std::set<QString> channels;
        std::optional<QString> chosen;
    };
    // For build 100, item 90 is too old and 150 needs the alpha channel, so 120 is chosen; with
    // alpha allowed, 150 is higher. A running build equal to the best item gets nothing, so the
    // version has to be strictly greater.
    const Case cases[] = {
        {100, {}, QStringLiteral("120")},
        {100, {QStringLiteral("alpha")}, QStringLiteral("150")},
        {120, {}, std::nullopt},
        {150, {QStringLiteral("alpha")}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.running);
        const auto newest = update_feed::newest(feed, c.running, c.channels);
        EXPECT_EQ(newest ? std::optional(newest->versionText) : std::nullopt, c.chosen);
    }
    // The unknown element before the notes is skipped. The notes lose their outer line breaks and
    // are decoded once, so the escaped tags become plain characters and not elements.
    const auto noted = update_feed::parse(
        "<updates><item version=\"120\" shortVersion=\"1.2\" url=\"https://h/b\" length=\"5\" signature=\""
        + QByteArray(64, 'b').toBase64() + "\"><other/><notes>\n Faster &amp; &lt;b&gt;safer&lt;/b&gt;\n</notes></item></updates>");
    ASSERT_EQ(noted.size(), 1u);
    EXPECT_EQ(noted[0].releaseNotes, QStringLiteral("Faster & <b>safer</b>")) << "markup in the notes is their text";
    EXPECT_TRUE(feed[0].releaseNotes.isEmpty());
    // A wrong root, a document cut short and no input at all. Each has to throw, since an empty
    // list would look the same as having no update to offer.
    for (const QByteArray& bad : {QByteArray("<rss/>"), QByteArray("<updates><item"), QByteArray()}) {
        try {
            update_feed::parse(bad);
            // Reached only when parse() returns. Without it, input that was wrongly accepted would
            // pass unnoticed.
            ADD_FAILURE() << bad.constData();
        } catch (const UpdateError& error) {
            EXPECT_EQ(error.code(), UpdateError::feedMalformed);
        }
    }
}

TEST(UpdateArchiveTest, OnlyRelativePathsInsideTheFolderAreSafe)
{
    struct Case {
        QString name;
        std::optional<QString> path;
    };
    // A path means the entry is accepted in cleaned form, without "./", doubled slashes or a slash
    // at the end; nullopt means it is refused. "bin/../../keldra" starts inside the folder and
    // then climbs out, so looking at the beginning of a name would not be enough.
    const Case cases[] = {
        {"bin/keldra", QStringLiteral("bin/keldra")},
        {"./bin//keldra", QStringLiteral("bin/keldra")},
        {"bin/", QStringLiteral("bin")},
        {"../keldra", std::nullopt},
        {"bin/../../keldra", std::nullopt},
        {"/usr/bin/keldra", std::nullopt},
        {"bin\\..\\x", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(update_archive::safeEntryPath(c.name), c.path);
    }
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class SoftwareUpdaterTest : public UpdateFixture {};

TEST_F(SoftwareUpdaterTest, ANewerBuildIsDownloadedCheckedUnpackedAndPutInPlaceWhenHeld)
{
    // An older release beside the new one: the running build is 100, so 90 must not turn up among
    // the found items.
    server->updates().publish(StandInUpdates::scriptRelease("90", "0.9"));
    server->updates().publish(StandInUpdates::scriptRelease("200", "2.0"));
    auto updater = makeUpdater();
    updater->start();
    checkNow(*updater);
    EXPECT_EQ(delegate.found, std::vector<QString>{"200"});
    EXPECT_EQ(delegate.shown, std::vector<QString>{"200"});
    ASSERT_TRUE(waitUntil([&] { return bool(delegate.held); })) << "the restart waits for the program";
    EXPECT_EQ(currentBuild(), QStringLiteral("100")) << "nothing swaps before the program is ready";
    // The new version is already complete in its own folder while the link still names build 100,
    // so going over to it later takes no more than changing the link.
    const UpdateInstallation installation(installRoot.path());
    QFile unpacked(installation.versionFolder("200") + QStringLiteral("/share/keldra/VERSION"));
    ASSERT_TRUE(unpacked.open(QIODevice::ReadOnly));
    EXPECT_EQ(unpacked.readAll(), "200\n");
    // Unpacking has to keep the file's mode, or the program could not be started after the swap.
    EXPECT_TRUE(QFileInfo(installation.programPath("200")).isExecutable());

    EXPECT_EQ(delegate.downloading, std::vector<QString>{"200"}) << "the user waits on it: its progress shows";
    ASSERT_FALSE(delegate.progress.empty());
    EXPECT_EQ(delegate.progress.back().first, delegate.progress.back().second) << "up to the whole archive";
    EXPECT_EQ(delegate.extracting, 1);
    EXPECT_EQ(delegate.progressDismissed, 1) << "before the restart is held";
    EXPECT_FALSE(delegate.notesShown.empty());
    EXPECT_TRUE(delegate.notesShown.back().contains(QStringLiteral("Uploads cut by a quit come back.")));

    // The swap and the request to quit both happen inside this call, so they are checked without
    // waiting.
    delegate.held();
    EXPECT_EQ(currentBuild(), QStringLiteral("200"));
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(delegate.aborted.empty());
}

// Cancelling the download the user waits on stops it: nothing is unpacked, installed or reported
// as a failure, and the partial archive goes.
TEST_F(SoftwareUpdaterTest, ACanceledDownloadLeavesEverythingAsItWas)
{
    server->updates().publish(StandInUpdates::scriptRelease("200", "2.0"));
    delegate.cancelDownload = true;
    auto updater = makeUpdater();
    updater->start();
    checkNow(*updater);
    // A canceled run reports no failure, so the closing of the progress window is the sign that it
    // is over.
    ASSERT_TRUE(waitUntil([&] { return delegate.progressDismissed == 1; }));
    EXPECT_EQ(delegate.extracting, 0);
    EXPECT_TRUE(delegate.aborted.empty());
    EXPECT_TRUE(delegate.errorsShown.empty());
    EXPECT_FALSE(delegate.held);
    EXPECT_EQ(currentBuild(), QStringLiteral("100"));
    EXPECT_FALSE(QFileInfo::exists(UpdateInstallation(installRoot.path()).versionFolder("200")));
    EXPECT_TRUE(QDir(downloads.path()).isEmpty());
    EXPECT_TRUE(updater->canCheckForUpdates()) << "a new check can start";
}

// While the update the user chose downloads, no check starts: its window would take the place of
// the download's, and closing that one cancels the download.
TEST_F(SoftwareUpdaterTest, NoCheckStartsWhileTheChosenUpdateDownloads)
{
    server->updates().publish(StandInUpdates::scriptRelease("200", "2.0"));
    auto updater = makeUpdater();
    updater->start();
    std::vector<bool> couldCheck;
    // Runs during the download. It notes whether a check is allowed and also asks for one, so both
    // the menu state and the call itself are tested.
    delegate.onProgress = [&] {
        couldCheck.push_back(updater->canCheckForUpdates());
        updater->checkForUpdates();
    };
    checkNow(*updater);
    ASSERT_TRUE(waitUntil([&] { return bool(delegate.held); }));
    // Guards the count below, which would also be zero if no progress had been reported.
    ASSERT_FALSE(couldCheck.empty());
    EXPECT_EQ(std::count(couldCheck.begin(), couldCheck.end(), true), 0) << "the menu item is off meanwhile";
    // One cycle and one download in all: the checks asked for during the download were dropped,
    // not queued for later.
    EXPECT_EQ(delegate.cycles, 1);
    EXPECT_EQ(delegate.downloading, std::vector<QString>{"200"});
    EXPECT_EQ(server->updates().downloads("200"), 1);
    EXPECT_TRUE(updater->canCheckForUpdates()) << "checks start again once the update is ready";
}

// A check already under way when the user chooses to install from an earlier window ends with no
// window or download of its own: its window would take the download's place.
TEST_F(SoftwareUpdaterTest, ACheckUnderWayWhenTheUserChoosesToInstallEndsUnseen)
{
    server->updates().publish(StandInUpdates::scriptRelease("200", "2.0"));
    auto updater = makeUpdater();
    updater->start();
    // Keeps the answer to the update window in heldReply, so the test can press Install at a
    // moment of its choosing.
    delegate.holdReply = true;
    checkNow(*updater);
    ASSERT_TRUE(delegate.heldReply) << "the first window stays up";
    // The next check (a scheduled one) finds the update just as the user presses Install.
    delegate.onFound = [&] {
        // Taken out before it is called, so the answer is given once even if another item is found
        // later. It also leaves heldReply empty, and the check at the end relies on that to show
        // that no second window asked for an answer.
        if (auto install = std::exchange(delegate.heldReply, nullptr))
            install(true);
    };
    checkNow(*updater);
    ASSERT_TRUE(waitUntil([&] { return bool(delegate.held); }));
    EXPECT_EQ(delegate.shown, std::vector<QString>{"200"}) << "no second window";
    EXPECT_FALSE(delegate.heldReply);
    EXPECT_EQ(delegate.downloading, std::vector<QString>{"200"});
    EXPECT_EQ(server->updates().downloads("200"), 1);
}

// The user installs from an earlier window while a background download of the same update runs:
// the install waits for it and installs what it unpacked, with one download of the archive.
TEST_F(SoftwareUpdaterTest, InstallingWhileABackgroundDownloadOfItRunsWaitsForIt)
{
    server->updates().publish(StandInUpdates::scriptRelease("200", "2.0"));
    auto updater = makeUpdater();
    updater->setAutomaticallyDownloadsUpdates(true);
    updater->start();
    delegate.holdReply = true;
    checkNow(*updater);
    ASSERT_TRUE(delegate.heldReply) << "the first window stays up";
    devserver::Fault slow;
    slow.bodyPause = std::chrono::milliseconds(100);
    // Slows the archive so that the user's answer arrives while the background download is still
    // running. It has to be set before the cycle is reset, as that is what leads to the request.
    server->failNext("GET", "/macos/updates/keldra-200.tar.xz", slow);
    updater->resetUpdateCycleAfterShortDelay();
    ASSERT_TRUE(waitUntil([&] { return server->updates().downloads("200") == 1; })) << "the background download runs";
    // The answer is Install. From here the run belongs to the user, so it ends in delegate.held
    // and not in a wait for the quit.
    std::exchange(delegate.heldReply, nullptr)(true);
    ASSERT_TRUE(waitUntil([&] { return bool(delegate.held); }));
    EXPECT_EQ(server->updates().downloads("200"), 1);
    EXPECT_TRUE(delegate.aborted.empty());
    delegate.held();
    EXPECT_EQ(currentBuild(), QStringLiteral("200"));
}

TEST_F(SoftwareUpdaterTest, EveryFaultyReleaseIsRefusedAndCurrentStays)
{
    struct Case {
        const char* name;
        Fault fault;
        StandInUpdates::Release release;
        int code;
    };
    // Each of these is a sound release with one bad part added, so a refusal can be put down to
    // that part: a path that climbs out, an absolute path, and a link that points outside the
    // folder.
    StandInUpdates::Release escaping = StandInUpdates::scriptRelease("200", "2.0");
    escaping.files.push_back({"../escaped", "x"});
    StandInUpdates::Release absolute = StandInUpdates::scriptRelease("200", "2.0");
    absolute.files.push_back({"/tmp/keldra-absolute", "x"});
    StandInUpdates::Release linking = StandInUpdates::scriptRelease("200", "2.0");
    linking.symlinkTarget = "/etc/passwd";
    // The first five rows break a signature or the length. The next three have no server fault, so
    // the archive's contents alone must stop them. The last two are sound but not on offer: 99 is
    // below the running 100, and 300 is on the alpha channel only.
    const Case cases[] = {
        {"foreign key", Fault::foreignKey, StandInUpdates::scriptRelease("200", "2.0"), UpdateError::feedSignatureInvalid},
        {"tampered feed", Fault::tamperedFeed, StandInUpdates::scriptRelease("200", "2.0"), UpdateError::feedSignatureInvalid},
        {"tampered archive", Fault::tamperedArchive, StandInUpdates::scriptRelease("200", "2.0"), UpdateError::archiveSignatureInvalid},
        {"archive signature", Fault::badArchiveSignature, StandInUpdates::scriptRelease("200", "2.0"), UpdateError::archiveSignatureInvalid},
        {"archive length", Fault::badArchiveLength, StandInUpdates::scriptRelease("200", "2.0"), UpdateError::archiveLengthWrong},
        {"path out", Fault::none, escaping, UpdateError::archiveUnsafe},
        {"absolute path", Fault::none, absolute, UpdateError::archiveUnsafe},
        {"symbolic link", Fault::none, linking, UpdateError::archiveUnsafe},
        {"older build", Fault::none, StandInUpdates::scriptRelease("99", "0.99"), UpdateError::noUpdateFound},
        {"alpha only", Fault::none, StandInUpdates::scriptRelease("300", "3.0a", "alpha"), UpdateError::noUpdateFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server outlives a row, so the last release is withdrawn and the fault is set each
        // time, also when it is none.
        server->updates().withdrawAll();
        server->updates().publish(c.release);
        server->updates().setFault(c.fault);
        // The updater of the previous row went with its scope, so it no longer reports to the
        // recorder that is being reset.
        delegate = RecordingUpdateDelegate();
        auto updater = makeUpdater();
        updater->start();
        checkNow(*updater);
        // A refused release and a check that finds nothing both arrive as an abort, so one wait
        // serves all rows and the code tells them apart.
        ASSERT_TRUE(waitUntil([&] { return !delegate.aborted.empty(); }));
        EXPECT_EQ(delegate.aborted.back(), c.code);
        EXPECT_FALSE(delegate.held) << "nothing is offered for a restart";
        EXPECT_EQ(currentBuild(), QStringLiteral("100"));
        // A refusal must leave no version folder behind, whether it came before or during the
        // unpacking.
        EXPECT_FALSE(QFileInfo::exists(UpdateInstallation(installRoot.path()).versionFolder("200")));
        EXPECT_FALSE(QFileInfo::exists(installRoot.filePath("escaped")));
        EXPECT_FALSE(QFileInfo::exists("/tmp/keldra-absolute"));
    }
}

// The host answered and sent the feed, but has no signature for it: the failure names the missing
// file rather than saying the host could not be reached.
TEST_F(SoftwareUpdaterTest, AFeedWithoutItsSignatureSaysTheSignatureIsMissing)
{
    server->updates().publish(StandInUpdates::scriptRelease("200", "2.0"));
    // The failure is tied to the feed's path plus the signature suffix, so the feed itself is
    // still served as usual.
    server->failNext("GET", feedURL().path().toStdString() + update_feed::signatureSuffix,
                     devserver::Fault{.status = 404, .body = "Not Found", .contentType = "text/plain"});
    auto updater = makeUpdater();
    updater->start();
    checkNow(*updater);
    ASSERT_EQ(delegate.problems.size(), 1u);
    EXPECT_EQ(delegate.problems.front(), QStringLiteral("The update feed's signature is missing."));
    EXPECT_EQ(delegate.aborted.front(), UpdateError::feedSignatureInvalid);
    EXPECT_EQ(delegate.errorsShown, std::vector<int>{UpdateError::feedSignatureInvalid}) << "the user asked: it shows";
    EXPECT_TRUE(delegate.found.empty());
}

TEST_F(SoftwareUpdaterTest, ABackgroundDownloadWaitsForTheQuitAndANewerOneIsNotDownloadedTwice)
{
    server->updates().publish(StandInUpdates::scriptRelease("200", "2.0"));
    auto updater = makeUpdater();
    // Set before the start. The item is then fetched without asking, and the run ends in onQuit
    // with no window shown.
    updater->setAutomaticallyDownloadsUpdates(true);
    updater->start();
    ASSERT_FALSE(delegate.scheduled.empty());
    EXPECT_EQ(delegate.scheduled.front(), 0.0) << "never checked: the first check is due";
    updater->resetUpdateCycleAfterShortDelay();
    ASSERT_TRUE(waitUntil([&] { return !delegate.onQuit.empty(); }));
    EXPECT_EQ(delegate.onQuit, std::vector<QString>{"200"});
    EXPECT_TRUE(delegate.shown.empty()) << "a background download shows no window";
    EXPECT_EQ(currentBuild(), QStringLiteral("100"));
    // This is where the link changes: the finished download left build 100 current. The quit hook
    // is not called, since the program is taken to be quitting already.
    updater->installPendingAtQuit();
    EXPECT_EQ(currentBuild(), QStringLiteral("200"));
    EXPECT_EQ(quits, 0) << "at quit nothing restarts";
    EXPECT_EQ(server->updates().downloads("200"), 1);
    ASSERT_TRUE(updater->lastUpdateCheckDate());
}

TEST_F(SoftwareUpdaterTest, WithoutAnInstallationAFoundUpdateSaysWhyItCannotInstall)
{
    server->updates().publish(StandInUpdates::scriptRelease("200", "2.0"));
    // Made without an installation, so there is no place to put a new version.
    auto updater = makeUpdater(false);
    updater->start();
    checkNow(*updater);
    ASSERT_TRUE(waitUntil([&] { return !delegate.errorsShown.empty(); }));
    EXPECT_EQ(delegate.errorsShown, std::vector<int>{UpdateError::notInstalled});
    // The refusal comes before the archive is requested, so nothing is fetched that could not be
    // installed.
    EXPECT_EQ(server->updates().downloads("200"), 0);
}

TEST_F(SoftwareUpdaterTest, TheLinkSwapRefusesAVersionThatIsNotUnpacked)
{
    const UpdateInstallation installation(installRoot.path());
    // 300 is not unpacked yet. The other two name no build but could lead to folders that exist,
    // so checking for existence alone would not be enough.
    for (const QString& build : {QStringLiteral("300"), QStringLiteral(".."), QStringLiteral("")}) {
        EXPECT_THROW(installation.makeCurrent(build), UpdateError);
        EXPECT_EQ(currentBuild(), QStringLiteral("100"));
    }
    // Now that the folder is there the same call succeeds, so the earlier refusal of 300 was due
    // to its absence.
    installVersion(QStringLiteral("300"));
    installation.makeCurrent(QStringLiteral("300"));
    EXPECT_EQ(currentBuild(), QStringLiteral("300"));
    EXPECT_TRUE(QFileInfo(installRoot.filePath("current")).isSymLink());
    // The way back: from a program's path inside a version folder the same root is found, while a
    // path outside such a layout gives nothing.
    EXPECT_EQ(UpdateInstallation::ofProgram(installation.programPath("300"))->root(), installation.root());
    EXPECT_FALSE(UpdateInstallation::ofProgram(QStringLiteral("/usr/bin/keldra")));
}

} // namespace
} // namespace keldra::test
