#pragma once

#include "api/models/CodebaseWorker.h"
#include "codebase/CodebaseDesignCapability.h"
#include "codebase/RemoteDesignAPI.h"
#include "codebase/RemoteRunWatching.h"

#include <QObject>

#include <functional>

#include <map>
#include <memory>
#include <stop_token>
#include <variant>

namespace keldra {

class APIClient;
class Defaults;
class ShapeSyncManager;

// Writes a step's document from the code on another of the user's computers, one that runs
// `keldra worker serve`: keeps the backend's list of those computers and each step's choice,
// starts the design there through the backend, follows its synced asset row and stops it. Nothing
// is read on this computer and chats take no part. Main thread only.
class RemoteCodebaseDesigns : public QObject, public CodebaseDesignCapability {
    Q_OBJECT

public:
    struct Workers {
        struct Loaded {
            std::vector<CodebaseWorker> list; // most recent heartbeat first
            bool operator==(const Loaded&) const = default;
        };
        struct Failed {
            QString message;
            bool operator==(const Failed&) const = default;
        };
        struct Loading {
            bool operator==(const Loading&) const = default;
        };
        // The backend keeps no worker list for the user.
        struct Unavailable {
            bool operator==(const Unavailable&) const = default;
        };
        using Value = std::variant<Loading, Loaded, Failed, Unavailable>;
        Value value;

        const std::vector<CodebaseWorker>* loaded() const;
        bool operator==(const Workers&) const = default;
    };

    struct Collaborators {
        std::shared_ptr<CodebaseWorkerListing> lister;
        std::shared_ptr<RemoteDesignStarting> starter;
        std::shared_ptr<RemoteRunWatching> watcher;
        std::shared_ptr<RemoteDraftCancelling> canceller;
    };

    static inline const QString goneMessage = QStringLiteral(
        "That computer is no longer connected to Keldra. Choose another, or start `keldra worker serve` on it.");
    static inline const QString stopFailedMessage = QStringLiteral("Keldra couldn't stop it. Try again.");
    // The user default that has designs written on a worker computer instead of this one.
    static inline const QString onWorkerKey = QStringLiteral("keldra_codebase_designs_on_worker");

    // The program's, over the backend client and the account's synced rows, when the defaults
    // choose worker computers; none otherwise.
    static std::unique_ptr<RemoteCodebaseDesigns> makeIfChosen(const Defaults& defaults, std::shared_ptr<APIClient> client,
                                                               std::function<std::shared_ptr<ShapeSyncManager>()> sync);

    explicit RemoteCodebaseDesigns(Collaborators collaborators, QObject* parent = nullptr);
    ~RemoteCodebaseDesigns() override;

    const Workers& workers() const { return workers_; }
    const std::map<QString, QString>& selections() const { return selections_; }
    const std::map<QString, CodebaseStepProgress>& runs() const { return runs_; }
    const std::map<QString, QString>& watching() const { return watching_; }
    const std::map<QString, QString>& stopProblem() const { return stopProblem_; }

    // A stop asked for while the list is read leaves the list as it was, as a cancelled read does.
    QCoro::Task<void> refreshWorkers(std::stop_token stop = {});
    void select(std::optional<QString> workerID, const QString& stepKey);
    // Follows again a run of the step still going in the local database, unless the step has a line.
    void resume(const CodebaseStepContext& context);
    QCoro::Task<void> stop(QString stepKey);

    QWidget* stepSection(const CodebaseStepContext& context, QWidget* parent) override;
    bool usesCodebase(const QString& stepKey) const override;
    QCoro::Task<CodebaseDraftStart> startDraft(CodebaseStepContext context) override;
    std::optional<CodebaseStepProgress> progress(const QString& stepKey) const override;
    void whenStepsChange(QObject* context, std::function<void()> changed) override;
    // The read-only packet reader of the document, or the classic view when no views were installed.
    QWidget* packetDocument(const QString& assetID, const QString& revision, QWidget* classic) override;

    // Why a worker cannot take a design now; none when it can.
    static std::optional<QString> pauseMessage(const CodebaseWorker& worker);
    static CodebaseStepProgress stepProgress(const std::optional<QString>& status,
                                             const std::optional<WorkflowProgressData>& progress, const QString& assetID,
                                             const QString& workerName);
    // The sentence shown for a failed backend call.
    static QString shortSentence(const std::exception_ptr& error);
    // Most recent heartbeat first; unreadable heartbeats last; ties keep the server's order.
    static std::vector<CodebaseWorker> ordered(std::vector<CodebaseWorker> workers);

signals:
    void changed();

private:
    QCoro::Task<CodebaseDraftStart> generate(CodebaseStepContext context, CodebaseWorker worker);
    void watch(QString assetID, QString stepKey, QString workerName);
    void handleUpdate(const AssetRunUpdate& update, QString assetID, QString workerName, QString stepKey);
    void setWorkers(Workers workers);
    void setRun(const QString& stepKey, std::optional<CodebaseStepProgress> line);
    void setWatching(const QString& stepKey, std::optional<QString> assetID);
    void setStopProblem(const QString& stepKey, std::optional<QString> problem);

    Collaborators parts_;
    Workers workers_;
    std::map<QString, QString> selections_;
    std::map<QString, CodebaseStepProgress> runs_;
    std::map<QString, QString> watching_;
    std::map<QString, QString> stopProblem_;
};

} // namespace keldra
