/*
 * Gives update tests a local TLS feed server, a temporary installation with build 100 in it, and a
 * recorder that plays both the updater's delegate and its windows. The fixture's constructor
 * starts the server, adds its certificate authority to the process-wide TLS default and lays out
 * the installation. makeUpdater then builds an updater aimed at that feed and wired to the
 * recorder. A test sets the recorder's switches, runs a cycle with checkNow, and reads what was
 * recorded.
 */
#pragma once

#include "core/Defaults.h"
#include "devserver/DevServer.h"
#include "devserver/StandInUpdates.h"
#include "platform/updates/SoftwareUpdater.h"
#include "platform/updates/UpdateInstallation.h"
#include "support/RunTask.h"

#include <QDir>
#include <QFile>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace keldra::test {

// A run under the test harness's mark, which keeps updates off.
class UnderTheHarness {
public:
    // The variable belongs to the whole process, so the mark covers everything that reads it until
    // this object goes out of scope.
    UnderTheHarness() { qputenv("KELDRA_TESTING", "1"); }
    ~UnderTheHarness() { qunsetenv("KELDRA_TESTING"); }
};

// The numeric version and its text must agree. The window tests expect the title to join
// displayVersion and versionText, as in "2.0 (200)".
inline UpdateItem item200()
{
    UpdateItem item;
    item.version = 200;
    item.versionText = QStringLiteral("200");
    item.displayVersion = QStringLiteral("2.0");
    return item;
}

// The delegate and the updater's windows, recording what they were told; the update shown is
// answered as `installWhenShown` says.
class RecordingUpdateDelegate : public SoftwareUpdaterDelegate, public UpdateUserDriver {
public:
    std::set<QString> allowedChannels() override { return channels; }
    void didFindValidUpdate(const UpdateItem& item) override
    {
        // Recorded before the callback runs, so onFound already sees this version in the list.
        found.push_back(item.versionText);
        if (onFound)
            onFound();
    }
    void didNotFindUpdate() override { ++notFound; }
    void didAbort(const UpdateError& error) override
    {
        aborted.push_back(error.code());
        problems.push_back(error.localizedDescription());
    }
    void didFinishCycle(const std::optional<UpdateError>&) override { ++cycles; }
    void willScheduleCheck(double delaySeconds) override { scheduled.push_back(delaySeconds); }
    void willNotScheduleChecks() override { ++notScheduled; }
    // Answers true to every call and keeps the callback in held, so a test decides when the
    // install goes on by calling it. A later call replaces the one kept.
    bool shouldPostponeRelaunch(const UpdateItem&, std::function<void()> install) override
    {
        held = std::move(install);
        return true;
    }
    void willInstallOnQuit(const UpdateItem& item) override { onQuit.push_back(item.versionText); }
    void willShowUpdate(const UpdateItem& item) override { shown.push_back(item.versionText); }
    void didDismissUpdate() override { ++dismissed; }

    void showUpdateFound(const UpdateItem& item, std::function<void(bool)> reply) override
    {
        notesShown.push_back(item.releaseNotes);
        // With holdReply set nothing is answered here. Otherwise the reply runs at once, inside
        // this call, so the updater must cope with an answer that arrives before showUpdateFound
        // has returned.
        if (holdReply)
            heldReply = std::move(reply);
        else
            reply(installWhenShown);
    }
    void showUpToDate() override { ++upToDate; }
    void showUpdateError(const UpdateError& error) override { errorsShown.push_back(error.code()); }
    void showDownloadStarted(const UpdateItem& item, std::function<void()> cancel) override
    {
        downloading.push_back(item.versionText);
        // The cancel also comes from inside the call, after the version is recorded, so a
        // cancelled download still appears in downloading.
        if (cancelDownload)
            cancel();
    }
    void showDownloadProgress(qint64 received, qint64 total) override
    {
        progress.emplace_back(received, total);
        if (onProgress)
            onProgress();
    }
    void showExtracting() override { ++extracting; }
    void dismissProgress() override { ++progressDismissed; }

    std::set<QString> channels;
    bool installWhenShown = true;
    // The window stays up: the test answers it through heldReply.
    bool holdReply = false;
    // Empty until an update has been shown with holdReply set, and calling an empty std::function
    // throws.
    std::function<void(bool)> heldReply;
    std::function<void()> onFound;
    bool cancelDownload = false;
    std::vector<QString> found, onQuit, shown, downloading, notesShown, problems;
    std::vector<std::pair<qint64, qint64>> progress;
    int extracting = 0, progressDismissed = 0;
    std::vector<int> aborted, errorsShown;
    std::vector<double> scheduled;
    int notFound = 0, cycles = 0, notScheduled = 0, dismissed = 0, upToDate = 0;
    std::function<void()> held;
    std::function<void()> onProgress;
};

// The stand-in's feed over https, its certificate trusted, and an installation of build 100 whose
// "current" link names it.
class UpdateFixture : public testing::Test {
protected:
    UpdateFixture()
    {
        devserver::DevServer::Options options;
        options.dataDir = serverData.path().toStdString();
        options.tls = true;
        server = std::make_unique<devserver::DevServer>(options);
        server->start();
        // Extends a copy of the default configuration, so the authorities it already had stay in
        // force. Connections set up later from the default take on the change, which is why it is
        // made before an updater exists.
        QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
        trusting.addCaCertificates(QString::fromStdString(server->certificateAuthority().string()));
        QSslConfiguration::setDefaultConfiguration(trusting);
        installVersion(QStringLiteral("100"));
        // The target is relative and so resolves against the folder that holds the link: "current"
        // in installRoot leads to installRoot/versions/100.
        QFile::link(QStringLiteral("versions/100"), installRoot.filePath(QStringLiteral("current")));
    }
    ~UpdateFixture() override { QSslConfiguration::setDefaultConfiguration(untrusting); }

    void installVersion(const QString& build) const
    {
        const UpdateInstallation installation(installRoot.path());
        // The folders come first, because QFile creates a file but no missing folder above it.
        QDir().mkpath(installation.versionFolder(build) + QStringLiteral("/bin"));
        QFile program(installation.programPath(build));
        program.open(QIODevice::WriteOnly);
        program.write("#!/bin/sh\n");
        // The owner's execute bit makes the one-line script a program that can be started; it does
        // nothing and exits with success.
        program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QUrl feedURL() const
    {
        return QUrl(QString::fromStdString(server->tlsBaseURL()) + QStringLiteral("/macos/updates/appcast.xml"));
    }
    QByteArray publicKey() const
    {
        // The server hands the key out as base64 text, while the configuration takes the decoded
        // bytes.
        return QByteArray::fromBase64(QByteArray::fromStdString(server->updates().publicKeyBase64()));
    }
    std::optional<QString> currentBuild() const { return UpdateInstallation(installRoot.path()).currentBuild(); }

    // With installed false the configuration's installation keeps its default. The updater must go
    // before the fixture does, since the configuration points at defaults and its quit callback
    // captures this. Quitting is only counted, so the test process lives on.
    std::unique_ptr<SoftwareUpdater> makeUpdater(bool installed = true)
    {
        SoftwareUpdater::Configuration configuration;
        configuration.feedURL = feedURL();
        configuration.publicKey = publicKey();
        configuration.runningVersion = 100;
        if (installed)
            configuration.installation = UpdateInstallation(installRoot.path());
        configuration.downloadFolder = downloads.path();
        configuration.defaults = &defaults;
        configuration.quit = [this] { ++quits; };
        return std::make_unique<SoftwareUpdater>(configuration, delegate, delegate);
    }

    // One user-asked check, to its end.
    void checkNow(SoftwareUpdater& updater)
    {
        // cycles grows over the whole test, so the wait compares with the count from before the
        // call: after two earlier cycles it waits for a third. A cycle that ends inside
        // checkForUpdates is noticed too.
        const int before = delegate.cycles;
        updater.checkForUpdates();
        ASSERT_TRUE(waitUntil([&] { return delegate.cycles > before; }));
    }

    // Initialised before the constructor's body changes the default, so it holds the earlier
    // configuration, which the destructor puts back for the tests that follow.
    const QSslConfiguration untrusting = QSslConfiguration::defaultConfiguration();
    // Declared ahead of defaults and server: settings must exist when the path for defaults is
    // built, and the folders are removed only after both of those are destroyed.
    QTemporaryDir serverData, installRoot, downloads, settings;
    Defaults defaults{settings.filePath(QStringLiteral("defaults.json"))};
    std::unique_ptr<devserver::DevServer> server;
    RecordingUpdateDelegate delegate;
    int quits = 0;
};

} // namespace keldra::test
