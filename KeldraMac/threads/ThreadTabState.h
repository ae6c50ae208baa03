#pragma once

#include "app/TabState.h"
#include "threads/MacThreadScope.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace keldra {

class AppState;
class MacTabSession;
class ThreadDetailViewModel;

// The threads of a tab: the home list's scope, which is the tab's choice and stays, and the models
// of the threads it showed, kept for going back while the tab moves between threads.
class ThreadTabState : public QObject, public TabState {
    Q_OBJECT

public:
    static constexpr qsizetype maxViewModels = 12;

    explicit ThreadTabState(const MacTabSession& session);
    ~ThreadTabState() override;

    // Notifies only when it changes.
    MacThreadScope homeThreadScope() const { return homeThreadScope_; }
    void setHomeThreadScope(MacThreadScope scope);

    // Kept thread models, oldest first.
    const QList<std::shared_ptr<ThreadDetailViewModel>>& viewModels() const { return viewModels_; }
    // The kept model of the thread, the newest first; none when there is none.
    std::shared_ptr<ThreadDetailViewModel> viewModel(const QString& threadId) const;
    // Makes the model the newest kept one, replacing an older model of its thread.
    void keepViewModel(std::shared_ptr<ThreadDetailViewModel> model);
    // Stops and drops every kept thread model.
    void releaseViewModels();

    // Moving between threads keeps the models for going back; anything else lets them go.
    void resetItem(MacSection next) override;
    void release() override;

signals:
    void homeThreadScopeChanged();
    void viewModelsChanged();

private:
    void setViewModels(QList<std::shared_ptr<ThreadDetailViewModel>> models);

    MacThreadScope homeThreadScope_ = MacThreadScope::all;
    QList<std::shared_ptr<ThreadDetailViewModel>> viewModels_;
};

// The home list's scope of the active tab: all when no tab is active, where choosing one does
// nothing. Reading makes no tab state.
MacThreadScope activeHomeThreadScope(const AppState& state);
void setActiveHomeThreadScope(const AppState& state, MacThreadScope scope);

} // namespace keldra
