#pragma once

#include "platform/updates/UpdateError.h"
#include "platform/updates/UpdateInstallation.h"
#include "platform/updates/UpdateItem.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <set>


namespace keldra {

class Bound;
class Defaults;
class NetworkClient;

// What the updater asks and tells the program; called on the main thread.
class SoftwareUpdaterDelegate {
public:
    virtual ~SoftwareUpdaterDelegate() = default;
    // The channels besides the default one whose items may be offered.
    virtual std::set<QString> allowedChannels() = 0;
    virtual void didFindValidUpdate(const UpdateItem& item) = 0;
    virtual void didNotFindUpdate() = 0;
    virtual void didAbort(const UpdateError& error) = 0;
    virtual void didFinishCycle(const std::optional<UpdateError>& error) = 0;
    virtual void willScheduleCheck(double delaySeconds) = 0;
    virtual void willNotScheduleChecks() = 0;
    // The update is unpacked and the program is about to be restarted into it. True: the delegate
    // holds `install`, which puts the update in place and restarts, and calls it when it may.
    virtual bool shouldPostponeRelaunch(const UpdateItem& item, std::function<void()> install) = 0;
    // A downloaded update goes in place when the program quits.
    virtual void willInstallOnQuit(const UpdateItem& item) = 0;
    // The updater's window shows the update, and is done with it.
    virtual void willShowUpdate(const UpdateItem& item) = 0;
    virtual void didDismissUpdate() = 0;
};

// The updater's own windows: an update found with its release notes, no update, a failure, and the
// progress of an update the user chose to install now.
class UpdateUserDriver {
public:
    virtual ~UpdateUserDriver() = default;
    // `reply(true)` installs the update now, `reply(false)` leaves it for later.
    virtual void showUpdateFound(const UpdateItem& item, std::function<void(bool install)> reply) = 0;
    virtual void showUpToDate() = 0;
    virtual void showUpdateError(const UpdateError& error) = 0;
    // The download starts; `cancel` stops it, and nothing is installed or reported as a failure.
    virtual void showDownloadStarted(const UpdateItem& item, std::function<void()> cancel) = 0;
    // Bytes received of the archive's length, as they arrive.
    virtual void showDownloadProgress(qint64 received, qint64 total) = 0;
    // The archive is checked and unpacked; it can no longer be cancelled.
    virtual void showExtracting() = 0;
    // The progress is over: the update is ready to install, or the download ended.
    virtual void dismissProgress() = 0;
};

// The program's own update framework: reads the signed feed, downloads the newest allowed release
// above the running one, checks it and unpacks it into the installation's versions, and puts it in
// place by swapping the "current" link, at the user's word (restarting into it) or at quit. Checks
// run at the user's request and, when switched on, once a day. Main thread only.
class SoftwareUpdater : public QObject {
    Q_OBJECT

public:
    struct Configuration {
        QUrl feedURL;
        QByteArray publicKey; // Ed25519, 32 bytes
        qint64 runningVersion = 0;
        // None: the program does not run from an installation, and a found update cannot install.
        std::optional<UpdateInstallation> installation;
        QString downloadFolder;
        Defaults* defaults = nullptr; // the two automatic switches and the last check's time
        // Ends the program after it started the new version.
        std::function<void()> quit;
    };

    static constexpr char automaticallyChecksKey[] = "keldra_updates_check_automatically";
    static constexpr char automaticallyDownloadsKey[] = "keldra_updates_download_automatically";
    static constexpr char lastCheckKey[] = "keldra_updates_last_check";
    static constexpr int checkInterval = 86400; // seconds

    SoftwareUpdater(Configuration configuration, SoftwareUpdaterDelegate& delegate, UpdateUserDriver& driver,
                    QObject* parent = nullptr);
    ~SoftwareUpdater() override;

    // Throws UpdateError when the configuration cannot serve: no valid key or feed address.
    void start();

    bool canCheckForUpdates() const { return canCheck_; }
    void checkForUpdates();

    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);
    bool automaticallyDownloadsUpdates() const;
    void setAutomaticallyDownloadsUpdates(bool on);
    std::optional<QDateTime> lastUpdateCheckDate() const;
    // Drops a scheduled check and schedules the next one a second from now.
    void resetUpdateCycleAfterShortDelay();

    // Called as the program quits: puts a downloaded update in place when one waits.
    void installPendingAtQuit();
    std::optional<UpdateItem> pendingAtQuit() const { return pendingAtQuit_; }

signals:
    void canCheckForUpdatesChanged(bool canCheck);
    // A preparation (download and unpacking) ended, whatever its outcome.
    void preparationEnded();

private:
    QCoro::Task<void> cycle(Bound owned, bool userInitiated);
    NetworkClient& client();
    // Reads one file of the feed, at most `limit` bytes; a failure names the file, or the host
    // when it did not answer. A file the host does not have fails with `missingCode`.
    QCoro::Task<QByteArray> fetch(QUrl url, qint64 limit, QString name, int missingCode);
    // Shows its progress when the user waits on it.
    QCoro::Task<QString> download(UpdateItem item, bool shown);
    QCoro::Task<void> prepare(Bound owned, UpdateItem item, bool installNow);
    QCoro::Task<void> prepareOnce(Bound owned, UpdateItem item, bool installNow);
    // Resumes once no preparation runs.
    QCoro::Task<void> preparationsEnded();
    // Prepares the update the user chose to install now; no check starts until it ends.
    QCoro::Task<void> prepareChosen(Bound owned, UpdateItem item);
    // Checks and unpacks the downloaded archive on a worker; throws its UpdateError.
    static QCoro::Task<void> unpack(QString archive, UpdateItem item, QString folder, QByteArray publicKey);
    void install(const UpdateItem& item);
    void setCanCheck(bool canCheck);
    void schedule();
    void finish(std::optional<UpdateError> error);

    Configuration configuration_;
    SoftwareUpdaterDelegate& delegate_;
    UpdateUserDriver& driver_;
    // Made with the first check.
    std::unique_ptr<NetworkClient> network_;
    QTimer scheduled_;
    bool started_ = false;
    bool canCheck_ = false;
    bool installing_ = false;
    // One preparation at a time: two would write the same archive and version folder.
    bool preparing_ = false;
    std::optional<UpdateItem> pendingAtQuit_;
};

} // namespace keldra
