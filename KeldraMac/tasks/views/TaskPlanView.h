#pragma once

#include "tasks/TaskPlanViewModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace keldra {

class APIClient;
class AppState;
class CodebaseDesignCapability;
class MacPlanDocumentList;
class MacWorkMenuState;
class PlanStepView;
class RevealClip;
class ShapeSyncManager;
class TaskTabState;
class WorkActions;
struct WorkListItem;

// The task plan screen of one task, holding its own plan model: the plan's header and its steps
// (recommended first) once there is a plan, the loading skeleton while it loads or is written, and
// a word when no plan can be made or writing it failed.
class TaskPlanView : public QWidget {
    Q_OBJECT

public:
    // The account's client and sync manager, both absent while no account is active: then the
    // skeleton stays. Without a sync manager the plan loads without the local database. A requested
    // step opens first, whatever the tab remembers; without one the view chooses.
    TaskPlanView(std::unique_ptr<TaskPlanViewModel> viewModel, std::optional<QString> requestedStepId,
                 std::shared_ptr<APIClient> apiClient, std::shared_ptr<ShapeSyncManager> shapeSyncManager,
                 QWidget* parent = nullptr);
    ~TaskPlanView() override;

    const TaskPlanViewModel& viewModel() const { return *viewModel_; }
    // The host that gives each step its codebase row; none shows the steps without one.
    void setCodebase(CodebaseDesignCapability* codebase);
    // Where a document a step wrote is opened; nothing opens without it.
    void setOnOpenDraft(std::function<void(const QString&)> onOpenDraft) { onOpenDraft_ = std::move(onOpenDraft); }
    // The window whose work list gives the documents their statuses and the task its linked work,
    // and whose tabs the documents open in; without one the plan lists no documents.
    void setWorkList(AppState* appState);
    // The task's work items tied to the step, or, for none, to no step of the plan.
    std::vector<WorkListItem> linkedWork(const std::optional<QString>& stepId) const;
    // The documents pane of the plan (none), or of a step, closed or open; none when it shows no pane.
    MacPlanDocumentList* documentsPane(const std::optional<QString>& stepId) const;
    // The tab's state, which remembers the steps the user opened for the plan shown again in the tab;
    // none keeps them in this view only. Set before the plan arrives.
    void setOpenStepsState(TaskTabState* state);
    // A step opens under its row and keeps its state while the plan is shown again.
    void setStep(const QString& actionId, bool open);
    bool isStepOpen(const QString& actionId) const { return openSteps_.contains(actionId); }
    PlanStepView* stepView(const QString& actionId) const;

private:
    void connectAndLoad();
    void reloadWhenDatabaseOpens();
    void showState();
    // The first choice of open steps, once the plan has actions: a step another screen asked for,
    // else the requested one, else the ones the tab remembers, else the recommended (or first) one.
    void followPlanActions();
    void applyInitialSteps(const std::vector<TaskPlanAction>& actions);
    bool consumePendingStep(const std::vector<TaskPlanAction>& actions);
    std::optional<QStringList> savedOpenSteps() const;
    void rememberOpenSteps();
    void scrollToTarget(QScrollArea& scroll);
    void restorePlace(QPointer<QWidget> focused, const QString& focusedRow, std::optional<int> scrolled);
    QWidget* headerSection(const EditablePlanHeader& header, QWidget* parent);
    QWidget* planSections();
    QWidget* messageState(const QString& symbolName, const QString& title, const QString& message, bool offersRetry);
    QWidget* loadingSkeleton();
    QWidget* saveErrorRow(const QString& message, QWidget* parent);
    void commitContext(const QString& text);
    void commitWhyItMatters(const QString& text);
    QWidget* stepList(const TaskPlan& plan, QWidget* parent);
    QWidget* stepEntry(const TaskPlanAction& action, const std::vector<WorkAsset>& documents, QWidget* parent);
    QWidget* stepRow(const TaskPlanAction& action, const std::vector<WorkAsset>& documents, QWidget* parent);
    PlanStepView* openStepView(const TaskPlanAction& action, std::vector<WorkAsset> documents);
    void keepStepViews();
    // The open step's view in its holder, unfolding when the user just opened it.
    QWidget* stepClip(const TaskPlanAction& action, std::vector<WorkAsset> documents);
    QWidget* documentsSection(QWidget* parent);
    MacPlanDocumentList* makeDocumentsPane(const std::optional<QString>& stepId, std::vector<WorkAsset> documents,
                                           QWidget* parent);
    void refreshDocumentsPanes();
    std::optional<WorkActions> workActions() const;

    std::unique_ptr<TaskPlanViewModel> viewModel_;
    std::optional<QString> requestedStepId_;
    std::shared_ptr<APIClient> apiClient_;
    std::shared_ptr<ShapeSyncManager> shapeSyncManager_;
    CodebaseDesignCapability* codebase_ = nullptr;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    std::function<void(const QString&)> onOpenDraft_;
    std::set<QString> openSteps_;
    bool choseInitialStep_ = false;
    // The action ids the open steps were last chosen for, in plan order.
    QStringList planActionIds_;
    // The step brought to the top once the plan is laid out.
    std::optional<QString> scrollTarget_;
    QMetaObject::Connection databaseWait_;
    std::map<QString, QPointer<PlanStepView>> stepViews_;
    // The holders of the open steps' views, and of closed ones until they have folded away.
    std::map<QString, QPointer<RevealClip>> stepClips_;
    // Steps the user just opened, which unfold when next laid out.
    std::set<QString> unfolding_;
    std::map<QString, TaskActionType> typeOverrides_;
    AppState* appState_ = nullptr;
    QPointer<TaskTabState> openStepsState_;
    MacWorkMenuState* menuState_ = nullptr;
    std::map<std::optional<QString>, QPointer<MacPlanDocumentList>> documentsPanes_;
    // The lists of the open steps, held by their step views.
    std::map<QString, QPointer<MacPlanDocumentList>> stepDocumentsPanes_;
};

} // namespace keldra
