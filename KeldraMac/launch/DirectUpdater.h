#pragma once

#include "auth/LocalWork.h"
#include "launch/DirectQuitCoordinator.h"
#include "launch/UpdaterConfiguration.h"
#include "logging/RemoteLog.h"
#include "platform/updates/SoftwareUpdater.h"

#include <QMap>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace keldra {

class UpdateReadiness;

// The program's one front end to the update framework. It decides at launch whether this build may
// update itself, starts the framework, mirrors its state for the menu item and the Updates page,
// holds an install until the program is ready (local work finished, owned services stopped, logs
// shipped), and lets the quit wait for local work before an update installs at quit. Main thread
// only.
class DirectUpdater : public QObject, public QuitUpdateWait, public SoftwareUpdaterDelegate {
    Q_OBJECT

public:
    // Builds the framework over this front end from the build's feed and key; the program's makes
    // the real one over the installation it runs from.
    using MakeFramework = std::function<std::unique_ptr<SoftwareUpdater>(
        DirectUpdater& delegate, const QUrl& feedURL, const QByteArray& publicKey)>;
    // The waiting alert: shown with its two texts, answered with whether the user cancelled the
    // update; dismissed when the wait ends first.
    struct WaitingAlert {
        std::function<void(const QString& message, const QString& informative, std::function<void(bool cancel)> answered)> show;
        std::function<void()> dismiss;
    };
    using Log = std::function<void(RemoteLog::Level level, const QString& message, const QMap<QString, QString>& fields)>;


    // The framework of the running program: its build number, the installation it runs from (none
    // for a build folder or a package, which then cannot install), downloads in the caches root, and
    // the ordinary quit after restarting into a new version.
    static MakeFramework installedProgram(UpdateUserDriver& windows);

    explicit DirectUpdater(UpdateReadiness& readiness, QObject* parent = nullptr);
    ~DirectUpdater() override;
    static DirectUpdater& shared();

    MakeFramework makeFramework;
    WaitingAlert waitingAlert;
    // Where update events go; the remote log's shipper unless a test says otherwise.
    Log log;
    // How long a quit waits for local work before an update installs at quit.
    std::chrono::milliseconds quitWaitLimit{std::chrono::seconds(120)};

    // Takes the bundle's information; again only while no framework runs.
    void start(const QVariantMap& info);

    const UpdaterConfiguration::Availability& availability() const { return availability_; }
    bool canCheckForUpdates() const { return canCheckForUpdates_; }
    bool hasPendingInstall() const { return hasPendingInstall_; }
    bool installsOnQuit() const { return installsOnQuit_; }
    const std::optional<QString>& lastProblem() const { return lastProblem_; }
    const std::optional<QString>& foundUpdate() const { return foundUpdate_; }
    SoftwareUpdater* controller() const { return controller_.get(); }
    UpdateReadiness& readiness() const { return readiness_; }
    bool isWaitingAlertShown() const { return waitingAlertShown_; }

    QString menuTitle() const;
    bool canPerformUpdateAction() const;
    void performUpdateAction();
    // Holds the framework's install until the program is ready, then lets it go.
    void installWhenReady(std::function<void()> install);

    bool shouldDrainBeforeQuit() const override;
    QCoro::Task<bool> drainBeforeQuit() override;

    // "… waiting for your import to finish uploading and your recording to end. …"
    static QString waitingInformativeText(const std::set<LocalWork::Kind>& kinds);

    std::set<QString> allowedChannels() override;
    void didFindValidUpdate(const UpdateItem& item) override;
    void didNotFindUpdate() override;
    void didAbort(const UpdateError& error) override;
    void didFinishCycle(const std::optional<UpdateError>& error) override;
    void willScheduleCheck(double delaySeconds) override;
    void willNotScheduleChecks() override;
    bool shouldPostponeRelaunch(const UpdateItem& item, std::function<void()> install) override;
    void willInstallOnQuit(const UpdateItem& item) override;
    void willShowUpdate(const UpdateItem& item) override;
    void didDismissUpdate() override;

signals:
    // Any of the observable fields changed.
    void changed();

private:
    QCoro::Task<void> waitAndInstall(std::function<void()> install);
    void showWaitingAlert();
    void dismissWaitingAlert();
    void send(RemoteLog::Level level, const QString& message, const QMap<QString, QString>& fields = {},
              const UpdateError* error = nullptr);
    template <typename T>
    void set(T& field, T value);

    UpdateReadiness& readiness_;
    UpdaterConfiguration::Availability availability_ =
        UpdaterConfiguration::Availability::unavailable(QStringLiteral("The updater has not started."));
    bool canCheckForUpdates_ = false;
    bool hasPendingInstall_ = false;
    bool installsOnQuit_ = false;
    std::optional<QString> lastProblem_;
    std::optional<QString> foundUpdate_;
    std::unique_ptr<SoftwareUpdater> controller_;
    std::function<void()> pendingInstall_;
    bool waitingAlertShown_ = false;
    bool flushRegistered_ = false;
};

} // namespace keldra
