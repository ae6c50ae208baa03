#include "tasks/views/MacTaskFlowNavigation.h"

#include "actions/ActionDrafts.h"
#include "app/AppState.h"
#include "core/Detached.h"
#include "tasks/TaskFlowRouter.h"
#include "tasks/views/TaskFlowHost.h"
#include "ui/LayoutItems.h"

#include <QVBoxLayout>

namespace keldra {

MacTaskFlowNavigation::MacTaskFlowNavigation(const MacViewEnvironment& env, QString taskId, QString taskTitle,
                                             bool hasExistingPlan, TaskFlowRouter& router, QString tabId,
                                             MacViewHint viewHint, QWidget* parent)
    : QWidget(parent)
    , env_(env)
    , taskId_(std::move(taskId))
    , taskTitle_(std::move(taskTitle))
    , hasExistingPlan_(hasExistingPlan)
    , router_(router)
    , tabId_(std::move(tabId))
    , viewHint_(viewHint)
{
    setObjectName(QStringLiteral("task-flow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A gate return names another action of the task: the flow opens anew on it.
    connect(&router_, &TaskFlowRouter::actionIdChanged, this, [this] {
        if (!flow_)
            return;
        // The gate's return comes from a click inside the flow.
        discardWidget(flow_);
        flow_ = nullptr;
        showFlow(viewHint_ == MacViewHint::plan);
    });
}

// The check re-points the tab, which replaces this screen: it runs after the pane has placed it.
void MacTaskFlowNavigation::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (checkStarted_)
        return;
    checkStarted_ = true;
    QMetaObject::invokeMethod(
        this, [this] { detach(this, [this](Bound bound) { return bound(check()); }, QStringLiteral("MacTaskFlowNavigation")); },
        Qt::QueuedConnection);
}

QCoro::Task<void> MacTaskFlowNavigation::check()
{
    auto opening = openExistingDraft();
    if (co_await Bound(this)(std::move(opening)))
        co_return;
    showFlow(viewHint_ == MacViewHint::plan);
}

// The draft is read off the main thread; whatever the read finds reaches the tab only through the
// guarded re-pointing, which does nothing once the tab shows something else.
QCoro::Task<bool> MacTaskFlowNavigation::openExistingDraft()
{
    if (tabId_.isEmpty() || viewHint_ == MacViewHint::plan)
        co_return false;
    std::shared_ptr<DatabasePool> pool = env_.databasePool();
    if (!pool)
        co_return false;
    auto reading = ActionDrafts::taskDraft(taskId_, std::move(pool));
    const std::optional<ActionDraft> draft = co_await Bound(this)(std::move(reading));
    if (!draft)
        co_return false;
    const QString title = draft->title.isEmpty() ? QStringLiteral("Draft") : draft->title;
    co_return env_.appState.retargetTab(tabId_, MacSection::tasks, taskId_, MacSection::write, draft->id, title,
                                        MacViewHint::default_);
}

void MacTaskFlowNavigation::showFlow(bool hasExistingPlan)
{
    flow_ = new TaskFlowHost(
        env_, taskId_, taskTitle_, hasExistingPlan, std::nullopt,
        [this](const QString& draftId) { openDraft(draftId); }, [this] { finish(); }, &router_, this);
    flow_->setTabState(tabState_);
    layout()->addWidget(flow_);
    flow_->show();
}

// The flow calls these from its own controls, and changing the tab replaces this screen: the tab
// changes once they have returned.
void MacTaskFlowNavigation::openDraft(const QString& draftId) const
{
    if (tabId_.isEmpty())
        return;
    QMetaObject::invokeMethod(
        &env_.appState,
        [&appState = env_.appState, tabId = tabId_, taskId = taskId_, draftId] {
            appState.retargetTab(tabId, MacSection::tasks, taskId, MacSection::write, draftId,
                                 QStringLiteral("Draft"), MacViewHint::default_);
        },
        Qt::QueuedConnection);
}

void MacTaskFlowNavigation::finish() const
{
    if (tabId_.isEmpty())
        return;
    QMetaObject::invokeMethod(
        &env_.appState,
        [&appState = env_.appState, tabId = tabId_, taskId = taskId_] {
            if (appState.closeTab(tabId, MacSection::tasks, taskId))
                return;
            appState.retargetTab(tabId, MacSection::tasks, taskId, MacSection::home, std::nullopt,
                                 QStringLiteral("Conversations"), MacViewHint::default_);
        },
        Qt::QueuedConnection);
}

} // namespace keldra
