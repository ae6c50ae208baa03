#pragma once

#include "api/models/StanceProposal.h"
#include "api/models/TaskPlan.h"
#include "codebase/CodebaseStepRecords.h"
#include "core/TypingSaveTimer.h"
#include "tasks/MiniPlanControl.h"
#include "tasks/PlanStepSurface.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace keldra {

class CodebaseDesignCapability;

class APIClient;
class AppDatabase;
class AppDependencies;
class DraftJournal;
class ProcessingStatusObserver;
class ShapeSyncManager;
struct ActionPromptPayload;
struct AssetGenerateRequest;
struct ProcessingStatusChange;

// One save of a step's edits: the next save and the step's write wait for it to finish.
class PlanStepSave : public QObject {
    Q_OBJECT

public:
    bool isFinished() const { return finished_; }
    void finish();
    // Returns once the save has finished, at once when it has.
    QCoro::Task<void> waitForFinish();

signals:
    void finished();

private:
    bool finished_ = false;
};

// One step of a task's plan: what the user settles before the backend writes it (type,
// instruction, stance, requirements), saved in the order of the changes; its load from the local
// plan and the action surface; its write, followed through the asset's synced row, and its stop.
// Embedded in an action surface (`mini`), it follows that surface's state. Failures end in a text
// of the state; no operation throws. Main thread only.
class PlanStepModel : public QObject {
    Q_OBJECT

public:
    enum class Phase { deciding, writes, surface };
    // The action surface a step of a plan decides with, made for the task, the action and its title.
    using SurfaceFactory =
        std::function<std::unique_ptr<PlanStepSurface>(const QString& taskId, const QString& actionId, const QString& title)>;

    struct Inputs {
        QString taskId;
        TaskPlanAction action;
        std::optional<TaskActionPrompt> prompt;
        std::optional<QString> existingAssetId;
        std::function<void(const QString&)> onOpenDraft = [](const QString&) {};
        bool showsTypePicker = false;
        std::function<void(TaskActionType)> onTypeChanged = [](TaskActionType) {};
        // The action surface the step is embedded in, which outlives the step; none in a plan.
        PlanStepSurface* mini = nullptr;
        // The surface's write button, which its host may take down before the step.
        QPointer<MiniPlanControl> control;
        // Writes the step from its chosen codebase when it has one; outlives the step.
        CodebaseDesignCapability* codebase = nullptr;
    };

    // The account's client and sync manager, both absent while no account is active: then the step
    // writes nothing and saves nothing.
    struct Dependencies {
        std::shared_ptr<APIClient> apiClient;
        std::shared_ptr<ShapeSyncManager> shapeSyncManager;

        // The composition root's; none before the program has started.
        static std::optional<Dependencies> of(const AppDependencies* deps);
        // The account's database; none while sync has none.
        std::shared_ptr<AppDatabase> database() const;
    };

    PlanStepModel(Inputs inputs, std::optional<Dependencies> deps, QObject* parent = nullptr);
    ~PlanStepModel() override;

    // Without a factory a step of a plan has no surface and is written as its type says.
    void setSurfaceFactory(SurfaceFactory factory) { surfaceFactory_ = std::move(factory); }
    // The wait after the last keystroke of own words before they are saved.
    void setOwnWordsDelay(std::chrono::milliseconds delay) { ownWordsDelay_ = delay; }
    // Tests move the waits themselves.
    void setOwnWordsPause(ShapePause pause) { ownWords_.setPause(std::move(pause)); }

    const Inputs& inputs() const { return inputs_; }
    const QString& taskId() const { return inputs_.taskId; }
    const TaskPlanAction& action() const { return inputs_.action; }
    bool hasDependencies() const { return deps_.has_value(); }
    const std::optional<Dependencies>& dependencies() const { return deps_; }

    Phase phase() const { return phase_; }
    const std::optional<TaskActionType>& chosenType() const { return chosenType_; }
    PlanStepSurface* surface() const { return surface_; }
    const std::optional<QString>& resolvedAssetId() const { return resolvedAssetId_; }
    const std::optional<TaskActionPrompt>& resolvedPrompt() const { return resolvedPrompt_; }
    const QString& editedRequirements() const { return editedRequirements_; }
    const std::optional<QString>& loadError() const { return loadError_; }
    bool isExecutingAction() const { return isExecutingAction_; }
    const std::optional<QString>& editedInstruction() const { return editedInstruction_; }
    bool requirementsEdited() const { return requirementsEdited_; }
    const std::optional<PlanStepEdits>& storedEdits() const { return storedEdits_; }
    const std::optional<QString>& stepSaveError() const { return stepSaveError_; }
    const std::optional<PlanStepEdits>& lastStepSave() const { return lastStepSave_; }
    const std::vector<StanceOption>& stanceOptions() const { return stanceOptions_; }
    bool stanceLoading() const { return stanceLoading_; }
    const std::optional<QString>& pickedStance() const { return pickedStance_; }
    const QString& stanceText() const { return stanceText_; }
    const StepStance& savedStance() const { return savedStance_; }
    const std::optional<QString>& resolvedDocumentType() const { return resolvedDocumentType_; }
    bool investigationAllowed() const { return investigationAllowed_; }
    const std::optional<QString>& writingAssetId() const { return writingAssetId_; }
    bool wasStopped() const { return wasStopped_; }
    bool hasSaveTask() const { return static_cast<bool>(saveTail_); }

    // Derived on every read.
    TaskPlanAction effectiveAction() const;
    PlanStepEdits currentEdits() const;
    std::vector<QString> requirementLines() const;
    QString displayedInstruction() const;
    Phase effectivePhase() const;
    QString primaryTitle() const;
    QString stepKey() const;
    // The context points the step draws on; empty when the prompt has none.
    std::vector<ContextPoint> contextPoints() const;
    // The prompt sent with a write, from the step's content.
    ActionPromptPayload promptPayload() const;
    // What the step tells its codebase host about itself.
    CodebaseStepContext codebaseContext() const;
    // Whether a write of this step goes through its codebase host.
    bool writesFromCodebase() const;
    // Whether a stance is picked or written, so that the step could write.
    bool hasStance() const;

    // The load of the step's stored edits, prompt, surface, draft and stances.
    QCoro::Task<void> load();
    void seedRequirements(const std::optional<TaskActionPrompt>& prompt);
    void syncControl();
    // A new draft id from the host.
    void setExistingAssetId(std::optional<QString> assetId);
    // The action surface opened a draft of the step.
    void openDraft(QString assetId);

    QCoro::Task<void> loadStances();
    void saveStance(std::optional<QString> option, std::optional<QString> text);
    // Returns once this save has reached the backend or failed.
    QCoro::Task<void> saveStepEdits(PlanStepEdits edits);
    void commitInstruction(QString text);
    void commitRequirements(const QString& text);
    void chooseType(TaskActionType type);
    void retrySave();
    // The stance choice and own words as the user changes them; own words are saved after a pause
    // in typing and kept in the account's draft journal until the backend holds them: the next
    // load after a crash sends them again.
    void pickStance(std::optional<QString> option);
    void setStanceText(const QString& text);

    void performPrimaryAction();
    void stopWriting();

    // For the step's own text after a parse of a task row's data: its "stepEdit" member.
    static std::optional<PlanStepEdits> stepEditFromTaskData(const std::optional<QString>& data);
    // The text shown for an error of the generation request.
    static QString writeFailureText(const std::exception_ptr& error);

signals:
    void changed();

private:
    struct StoredStep;

    void notify();
    void setExecuting(bool executing);
    void setLoadError(std::optional<QString> error);
    void surfaceChanged();
    // A grounded draft of the step, once started, ends the write when its run ends.
    void codebaseProgressChanged();

    QCoro::Task<void> persist(PlanStepEdits edits);
    void startSave(PlanStepEdits edits, std::function<void()> then = {});
    void saveOwnWords();
    // Saves own words still inside their pause now; returns once every save so far has finished.
    QCoro::Task<void> finishSaves();
    void openDraftAfterSaves(const QString& assetId);
    void flushOwnWordsOnQuit();
    QCoro::Task<void> sendOwnWordsAtQuit();
    // Own words sent by a request that the step's going does not cancel.
    static QCoro::Task<void> sendOwnWordsUnowned(APIClient client, QString taskId, std::optional<QString> actionId,
                                                 PlanStepEdits edits, std::shared_ptr<DraftJournal> drafts, QString key);
    // Drops the journal entry of own words once the backend holds the words it keeps.
    static void settleOwnWords(DraftJournal* drafts, const QString& key, const PlanStepEdits& saved);
    std::optional<QString> planActionId() const;
    std::shared_ptr<DraftJournal> journal() const;
    void journalOwnWords() const;
    void restoreJournaledOwnWords();

    QCoro::Task<void> loadEmbedded();
    QCoro::Task<void> loadPlanStep();
    QCoro::Task<std::optional<TaskPlan>> readLocalPlan();
    QCoro::Task<std::optional<QString>> readTaskData();
    void adoptStoredPlan(const TaskPlan& plan);
    void adoptStoredEdits(const PlanStepEdits& edits);
    QCoro::Task<void> loadSurface();

    QCoro::Task<void> runPrimaryAction();
    QCoro::Task<void> writeEmail();
    // Through the codebase host; a step it does not ground is written the ordinary way.
    QCoro::Task<void> writeGrounded();
    void writeDocument();
    AssetGenerateRequest generationRequest(const QString& assetId) const;
    QCoro::Task<void> sendGeneration(AssetGenerateRequest request);
    QCoro::Task<void> handleStatus(ProcessingStatusChange change);
    void endFollowing();
    QCoro::Task<void> sendCancel(QString assetId);

    Inputs inputs_;
    std::optional<Dependencies> deps_;
    SurfaceFactory surfaceFactory_;

    Phase phase_ = Phase::deciding;
    std::optional<TaskActionType> chosenType_;
    std::unique_ptr<PlanStepSurface> ownSurface_;
    PlanStepSurface* surface_ = nullptr;
    std::optional<QString> resolvedAssetId_;
    std::optional<TaskActionPrompt> resolvedPrompt_;
    QString editedRequirements_;
    std::optional<QString> loadError_;
    bool isExecutingAction_ = false;
    std::optional<QString> editedInstruction_;
    bool requirementsEdited_ = false;
    std::optional<PlanStepEdits> storedEdits_;
    std::optional<QString> stepSaveError_;
    // Open was pressed while saves ran: the draft opens once they end.
    bool openingDraft_ = false;
    std::optional<PlanStepEdits> lastStepSave_;
    std::vector<StanceOption> stanceOptions_;
    bool stanceLoading_ = false;
    // Whether the embedded surface was ready when it last changed.
    bool surfaceReady_ = false;
    std::optional<QString> pickedStance_;
    QString stanceText_;
    StepStance savedStance_;
    std::optional<QString> resolvedDocumentType_;
    bool investigationAllowed_ = false;
    std::optional<QString> writingAssetId_;
    bool wasStopped_ = false;
    std::shared_ptr<PlanStepSave> saveTail_;

    TypingSaveTimer ownWords_;
    std::chrono::milliseconds ownWordsDelay_{800};
    std::shared_ptr<void> quitFlush_;
    std::unique_ptr<ProcessingStatusObserver> statusObserver_;
    std::optional<CodebaseStepProgress> codebaseProgress_;
};

} // namespace keldra
