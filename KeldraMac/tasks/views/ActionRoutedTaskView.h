#pragma once

#include "app/MacViewEnvironment.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QUrl;
class QVBoxLayout;

namespace keldra {

class ActionSurfaceViewModel;
class TaskTabState;
enum class TaskRoute;

// A task opened from an action: its plan, or the action surface over a model wired to the
// account's services. The route is resolved once from the local database, once the view has been
// shown and the services are present, also when they come later; a task known to have a plan shows
// the plan from the start. The plan, once shown, stays.
class ActionRoutedTaskView : public QWidget {
    Q_OBJECT

public:
    // Without onOpenDraft the draft's editor replaces the top screen of the navigation path;
    // without onDone the top screen is removed.
    ActionRoutedTaskView(const MacViewEnvironment& env, QString taskId, QString taskTitle, bool hasExistingPlan,
                         std::optional<QString> threadId, std::function<void(const QString&)> onOpenDraft,
                         std::function<void()> onDone, QWidget* parent = nullptr);
    ~ActionRoutedTaskView() override;

    // The action of the task to show, set before the view is first shown; none for the task's own.
    void setActionId(std::optional<QString> actionId) { actionId_ = std::move(actionId); }
    const std::optional<QString>& actionId() const { return actionId_; }

    // Where the plan screen keeps the steps the user opened.
    void setTabState(TaskTabState* state);

    bool usesTaskPlan() const { return useTaskPlan_; }
    const std::optional<TaskRoute>& route() const { return route_; }
    // The action model, once the route asked for one; it stays when the plan takes over.
    ActionSurfaceViewModel* viewModel() const { return viewModel_.get(); }
    // The plan screen or the action surface; none while the route is resolved.
    QWidget* content() const { return content_; }

    // What the surface's controls ask of the view: finishing, opening a draft, and the backend's
    // legacy hand-off.
    void done() const;
    void openDraft(const QString& assetId) const;
    void legacy();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void resolveRoute();
    // The services came or went: a resolution under way for the other state is dropped.
    void dependenciesChanged();
    void routeResolved(TaskRoute route);
    void makeViewModel();
    void switchToTaskPlan();
    void showContent();
    void openLink(const QUrl& address) const;

    MacViewEnvironment env_;
    QString taskId_;
    QString taskTitle_;
    std::optional<QString> actionId_;
    bool hasExistingPlan_;
    std::optional<QString> threadId_;
    std::function<void(const QString&)> onOpenDraft_;
    std::function<void()> onDone_;
    bool useTaskPlan_;
    TaskTabState* tabState_ = nullptr;
    std::optional<TaskRoute> route_;
    bool resolving_ = false;
    bool appeared_ = false;
    bool hadDependencies_;
    // Counts the resolutions started, so that only the latest one's answer is taken.
    int resolution_ = 0;
    std::unique_ptr<ActionSurfaceViewModel> viewModel_;
    QVBoxLayout* layout_;
    QPointer<QWidget> content_;
};

} // namespace keldra
