#pragma once

#include "api/models/TaskPlan.h"
#include "core/Timestamp.h"
#include "work/WorkAsset.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <utility>
#include <vector>

namespace SQLite {
class Database;
}

namespace keldra {

class APIClient;
class AppDatabase;
class Clock;
class ProcessingStatusObserver;
class ShapeSyncManager;
struct ProcessingStatusChange;

// The user's working copy of a plan's editable header, with the fields whose save the server has
// not confirmed yet.
struct EditablePlanHeader {
    enum class Field { context, importance, costOfInaction };
    static const std::vector<Field>& allFields();

    QString context;
    QString importance;
    QString costOfInaction;
    std::set<Field> pending;

    QString& text(Field field);
    const QString& text(Field field) const;
    // Takes the server's header: a pending field keeps the user's text until the server carries it.
    void merge(const TaskPlanHeader& header);

    bool operator==(const EditablePlanHeader&) const = default;
};

// One task's plan screen: the plan, loaded local-first (the synced plan row, a short wait for sync,
// then the backend) and otherwise generated, the task's documents, and the header edits.
class TaskPlanViewModel : public QObject {
    Q_OBJECT

public:
    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    TaskPlanViewModel(QString taskId, QString taskTitle, bool hasExistingPlan, std::optional<QString> threadId,
                      QObject* parent = nullptr);
    ~TaskPlanViewModel() override;

    const QString& taskId() const { return taskId_; }
    const QString& taskTitle() const { return taskTitle_; }
    bool hasExistingPlan() const { return hasExistingPlan_; }
    const std::optional<QString>& threadId() const { return threadId_; }
    const std::optional<TaskPlan>& plan() const { return plan_; }
    bool isGenerating() const { return isGenerating_; }
    const std::optional<QString>& error() const { return error_; }
    bool noTranscript() const { return noTranscript_; }
    const std::optional<QString>& currentStep() const { return currentStep_; }
    const std::optional<QString>& currentStepMessage() const { return currentStepMessage_; }
    const EditablePlanHeader& editable() const { return editable_; }
    const std::optional<QString>& saveError() const { return saveError_; }
    const std::optional<QString>& planAssetId() const { return planAssetId_; }
    const std::vector<WorkAsset>& documents() const { return documents_; }

    void setApiClient(std::shared_ptr<APIClient> client);
    void setDatabase(std::shared_ptr<AppDatabase> database);
    void setShapeSyncManager(ShapeSyncManager* manager);
    void setSleep(Sleep sleep) { sleep_ = std::move(sleep); }
    void setClock(const Clock& clock) { clock_ = &clock; }

    // The whole load; ends with a plan, an error text, a generation run, or when cancelLoad() is
    // called (then without an error). A load started after cancelLoad() runs on its own.
    QCoro::Task<void> load();
    void cancelLoad();
    // The pause the loads wait with; the screen waits for the database with it too.
    const Sleep& sleep() const { return sleep_; }
    // Asks the backend for a plan and follows the task row until the plan row arrives; without a
    // backend, the sample plan.
    QCoro::Task<void> generatePlan();
    // The user's edit of one field, trimmed; an empty context or importance is refused.
    QCoro::Task<void> updateHeader(EditablePlanHeader::Field field, QString text);
    QCoro::Task<void> retryPendingSaves();

    // The newest live document made for the action, else the newest made for it.
    std::optional<WorkAsset> document(const QString& actionId) const;
    std::optional<QString> assetId(const QString& actionId) const;
    std::optional<PlanStepEdits> stepEdits(const QString& actionId) const;
    std::optional<TaskActionPrompt> effectivePrompt(const QString& actionId) const;
    std::pair<std::map<QString, std::vector<WorkAsset>>, std::vector<WorkAsset>> documentsByAction() const;

signals:
    void planChanged();
    void stateChanged();
    void editableChanged();
    void documentsChanged();

private:
    // One observation task: how to end it, and whether it was ended.
    struct Observation {
        std::shared_ptr<std::function<void()>> cancel = std::make_shared<std::function<void()>>();
        std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
        void stop();
    };
    struct PlanRow {
        std::optional<QString> title;
        std::optional<QString> summary;
        std::optional<QString> content;
        std::optional<QString> data;
        std::optional<QString> detailVersion;
        // The detail columns by name, as the fingerprint reads them.
        QString detailColumnsJSON;

        bool operator==(const PlanRow&) const = default;
    };
    struct PlanRowRead;

    static std::optional<QString> fetchPlanAssetId(SQLite::Database& db, const QString& taskId);
    static std::vector<WorkAsset> fetchPlanDocuments(SQLite::Database& db, const QString& taskId);

    void setPlan(std::optional<TaskPlan> plan);
    void setGenerating(bool generating);
    void setError(std::optional<QString> error);
    void setStep(std::optional<QString> step);
    void setSaveError(std::optional<QString> error);
    void changeEditable(const std::function<void(EditablePlanHeader&)>& change);
    void applyPlan(TaskPlan plan);

    QCoro::Task<bool> tryLoadPlanFromDB();
    QCoro::Task<bool> planAssetExists();
    QCoro::Task<void> loadPlanFromLocalDB();
    QCoro::Task<bool> waitForPlan(std::chrono::milliseconds timeout, std::stop_token stop);
    QCoro::Task<bool> loadPlanFromAPI();
    QCoro::Task<void> loadAfterSeeingRow(std::chrono::milliseconds wait, std::stop_token stop);
    QCoro::Task<std::optional<QString>> findPlanAssetId();
    QCoro::Task<void> pause(std::chrono::milliseconds duration);

    void startDocumentsObservation();
    void startPlanAvailabilityObservation();
    void planAssetIdChanged(const QString& id);
    void observePlan(const QString& assetId);
    QCoro::Task<void> followDocuments(std::shared_ptr<Observation> observation);
    QCoro::Task<void> followPlanAvailability(std::shared_ptr<Observation> observation);
    QCoro::Task<void> followPlanRow(std::shared_ptr<Observation> observation);
    void handlePlanRow(const QString& assetId, const PlanRow& row);
    void requestForcedRefetch(const QString& assetId, const QString& detailVersion);
    void stopObservations();

    QCoro::Task<void> generatePlan(std::stop_token stop);
    QCoro::Task<void> generateSamplePlan(std::stop_token stop);
    QCoro::Task<void> waitThroughBackend(std::stop_token stop);
    void followStatus();
    QCoro::Task<void> handleStatusChange(ProcessingStatusChange change);
    QCoro::Task<void> finishGenerationAfterDone(std::stop_token stop);
    QCoro::Task<void> waitForPlanAsset(int attempts, std::chrono::milliseconds interval, std::stop_token stop);
    QCoro::Task<std::optional<QString>> readTaskStatus();

    QCoro::Task<void> saveHeaderField(EditablePlanHeader::Field field);

    QString taskId_;
    QString taskTitle_;
    bool hasExistingPlan_;
    std::optional<QString> threadId_;
    std::optional<TaskPlan> plan_;
    bool isGenerating_ = false;
    std::optional<QString> error_;
    bool noTranscript_ = false;
    std::optional<QString> currentStep_;
    std::optional<QString> currentStepMessage_;
    EditablePlanHeader editable_;
    std::optional<QString> saveError_;
    std::shared_ptr<APIClient> apiClient_;
    std::shared_ptr<AppDatabase> database_;
    ShapeSyncManager* shapeSyncManager_ = nullptr;
    std::unique_ptr<ProcessingStatusObserver> statusObserver_;
    std::shared_ptr<Observation> planAvailability_;
    std::shared_ptr<Observation> planObservation_;
    std::shared_ptr<Observation> documentsObservation_;
    std::optional<QString> planAssetId_;
    std::vector<WorkAsset> documents_;
    // Each load takes the token of the source of its time: a cancel stops those and makes a new one.
    std::stop_source loadStop_;
    Sleep sleep_;
    const Clock* clock_;
};

} // namespace keldra
