/*
 * Shows a task either as its full plan or as an action surface. A known plan is shown from the
 * constructor; otherwise the first showing with services present resolves a route in the
 * background, and routeResolved() picks the face. showContent() builds whichever face useTaskPlan_
 * and viewModel_ call for and replaces the previous one. The surface can still switch to the plan
 * later, but nothing switches back. resolution_ numbers the attempts, so an answer from before a
 * change of services is dropped.
 */
#include "tasks/views/ActionRoutedTaskView.h"

#include "actions/ActionDrafts.h"
#include "actions/ActionSurfaceViewModel.h"
#include "actions/views/ActionSurfaceView.h"
#include "app/AppDependencies.h"
#include "app/Navigation.h"
#include "app/Screen.h"
#include "core/Detached.h"
#include "sync/ShapeSyncManager.h"
#include "tasks/views/PlanStepView.h"
#include "tasks/views/TaskPlanView.h"
#include "ui/ExternalLinks.h"
#include "ui/LayoutItems.h"
#include "ui/Palette.h"

#include <QPainter>
#include <QVBoxLayout>

namespace keldra {

namespace {

const AppDependencies* routedTaskDependencies(const MacViewEnvironment& env)
{
    // An environment without a deps function counts as one whose services are absent.
    return env.deps ? env.deps() : nullptr;
}

// Resolved for a task whose plan is not known yet: a known plan shows the plan without asking.
QCoro::Task<void> resolveRouteInto(QString taskId, std::shared_ptr<DatabasePool> pool,
                                   std::shared_ptr<TaskRoute> route)
{
    // The answer goes into a shared slot that this coroutine and the waiting task both keep alive.
    auto resolving = ActionDrafts::resolveTaskRoute(std::move(taskId), false, std::move(pool));
    *route = co_await std::move(resolving);
}

} // namespace

ActionRoutedTaskView::ActionRoutedTaskView(const MacViewEnvironment& env, QString taskId, QString taskTitle,
                                           bool hasExistingPlan, std::optional<QString> threadId,
                                           std::function<void(const QString&)> onOpenDraft,
                                           std::function<void()> onDone, QWidget* parent)
    : QWidget(parent)
    , env_(env)
    , taskId_(std::move(taskId))
    , taskTitle_(std::move(taskTitle))
    , hasExistingPlan_(hasExistingPlan)
    , threadId_(std::move(threadId))
    , onOpenDraft_(std::move(onOpenDraft))
    , onDone_(std::move(onDone))
    , useTaskPlan_(hasExistingPlan)
    , hadDependencies_(routedTaskDependencies(env_) != nullptr)
    , layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("action-routed-task"));
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // Watched from the start, but a change before the first showing only updates the state;
    // showEvent() then does the resolving.
    if (env_.watchDeps)
        env_.watchDeps(this, [this] { dependenciesChanged(); });
    if (useTaskPlan_)
        showContent();
}

// The surface holds the model by reference and leaves it as it goes: every child goes first,
// including a face still waiting for its deferred deletion.
ActionRoutedTaskView::~ActionRoutedTaskView()
{
    // Left to the base class, the children would be deleted only after viewModel_, a member, had
    // already gone.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

void ActionRoutedTaskView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    appeared_ = true;
    // Runs at every showing; the guards in resolveRoute() make it do nothing once a face is chosen
    // or an attempt is under way.
    resolveRoute();
}

void ActionRoutedTaskView::dependenciesChanged()
{
    const bool present = routedTaskDependencies(env_) != nullptr;
    // Only the arrival or loss of the services matters here, not the exchange of one set for
    // another.
    if (present == hadDependencies_)
        return;
    hadDependencies_ = present;
    // Makes a running attempt outdated: started under 0, it finds 1 when it ends and is ignored.
    // resolving_ is cleared with it, since that attempt will no longer do so.
    ++resolution_;
    resolving_ = false;
    if (appeared_)
        resolveRoute();
}

void ActionRoutedTaskView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::pageBackground());
    QWidget::paintEvent(event);
}

// Waits for the services: their arrival, or a later showing, tries again.
void ActionRoutedTaskView::resolveRoute()
{
    if (useTaskPlan_ || viewModel_ || resolving_)
        return;
    if (!routedTaskDependencies(env_))
        return;
    resolving_ = true;
    auto route = std::make_shared<TaskRoute>(TaskRoute::decide);
    // Taken before the wait, to be compared with the counter after it.
    const int started = resolution_;
    detach(
        this,
        [this, route, started, taskId = taskId_, pool = env_.databasePool()](Bound bound) -> QCoro::Task<void> {
            auto resolving = resolveRouteInto(taskId, pool, route);
            co_await bound(std::move(resolving));
            // An outdated attempt must not reach routeResolved(), which would clear resolving_
            // while a newer attempt is still running.
            if (started == resolution_)
                routeResolved(*route);
        },
        QStringLiteral("ActionRoutedTaskView"));
}

void ActionRoutedTaskView::routeResolved(TaskRoute route)
{
    resolving_ = false;
    // Kept for legacy(), which answers differently for a mini plan.
    route_ = route;
    if (route == TaskRoute::fullPlan) {
        switchToTaskPlan();
        return;
    }
    // If the services have gone by now, no model is made and the view stays empty; resolveRoute()
    // can then try again, as none of its guards is set.
    makeViewModel();
    showContent();
}

void ActionRoutedTaskView::makeViewModel()
{
    const AppDependencies* deps = routedTaskDependencies(env_);
    if (!deps || useTaskPlan_)
        return;
    viewModel_ = ActionSurfaceViewModel::forScreen(*deps, taskId_, actionId_, taskTitle_);
}

void ActionRoutedTaskView::setTabState(TaskTabState* state)
{
    // Kept as well as passed on, because the plan may be built only later, by showContent().
    tabState_ = state;
    if (auto* plan = qobject_cast<TaskPlanView*>(content_))
        plan->setOpenStepsState(state);
}

void ActionRoutedTaskView::switchToTaskPlan()
{
    if (useTaskPlan_)
        return;
    // viewModel_ is left in place, since the replaced surface still refers to it until its
    // deferred deletion.
    useTaskPlan_ = true;
    showContent();
}

// Called from the surface's own controls too, so the face it replaces goes once they return.
void ActionRoutedTaskView::showContent()
{
    discardWidget(content_);
    if (useTaskPlan_) {
        // The services may be absent for a plan known from the start, which then gets null for the
        // client and the sync manager.
        const AppDependencies* deps = routedTaskDependencies(env_);
        auto* plan = new TaskPlanView(std::make_unique<TaskPlanViewModel>(taskId_, taskTitle_, hasExistingPlan_, threadId_),
                                      std::nullopt, deps ? deps->apiClient() : nullptr,
                                      deps ? deps->shapeSyncManager() : nullptr, this);
        plan->setCodebase(env_.codebase);
        plan->setWorkList(&env_.appState);
        plan->setOpenStepsState(tabState_);
        plan->setOnOpenDraft([this](const QString& assetId) { openDraft(assetId); });
        content_ = plan;
    } else if (viewModel_) {
        content_ = new ActionSurfaceView(
            *viewModel_, [this](const QUrl& address) { openLink(address); }, [this] { switchToTaskPlan(); },
            [this] { legacy(); }, [this] { done(); }, [this](const QString& assetId) { openDraft(assetId); }, false,
            PlanStepView::emailDraftingStep(PlanStepModel::Dependencies::of(routedTaskDependencies(env_))), this);
    } else {
        // The old face has been discarded above, so the pointer must not go on naming it.
        content_ = nullptr;
        return;
    }
    layout_->addWidget(content_);
    content_->show();
}

void ActionRoutedTaskView::openLink(const QUrl& address) const
{
    ExternalLinks::open(address);
}

// A task drafted as a mini plan keeps its surface when the backend hands it back as legacy.
void ActionRoutedTaskView::legacy()
{
    if (route_ == TaskRoute::miniPlan)
        return;
    switchToTaskPlan();
}

void ActionRoutedTaskView::done() const
{
    // Without a handler from the owner, this view is taken to be the top screen and is popped.
    // openDraft() falls back in the same way, but puts the editor in its place.
    if (onDone_)
        onDone_();
    else
        env_.navigation.popScreen();
}

void ActionRoutedTaskView::openDraft(const QString& assetId) const
{
    if (onOpenDraft_)
        onOpenDraft_(assetId);
    else
        env_.navigation.replaceTopScreen(Screen::assetEditor(assetId, assetId));
}

} // namespace keldra
