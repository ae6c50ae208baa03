#pragma once

#include "app/MacViewEnvironment.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace keldra {

class APIClient;
class DatabasePool;
class MacThreadDetailView;
class ThreadActionsController;
class ThreadComposeSheet;
class ThreadDetailViewModel;
class ThreadToolbar;
class ThreadToolbarActions;

// Fills a Thread screen's slots with its sections for the screen's model: toolbar, title row,
// timeline, new mail, actions, drafts, linked work and the info sidebar, and presents the action
// sheet. The sections are made anew whenever the screen's model changes; before the first model
// only the toolbar shows, disabled.
class MacThreadDetailSections : public QObject {
    Q_OBJECT

public:
    MacThreadDetailSections(MacThreadDetailView& view, MacViewEnvironment env);
    ~MacThreadDetailSections() override;

    ThreadComposeSheet* composeSheet() const;
    // Presents the action sheet over the screen; the sheet closes itself after its acts.
    void showCompose();

private:
    void install();
    void installToolbar(ThreadDetailViewModel* model);
    void refreshToolbar();
    void installTitle(ThreadDetailViewModel& model);
    void installTimeline(ThreadDetailViewModel& model);
    void installNewEmail(ThreadDetailViewModel& model);
    void installActions(ThreadDetailViewModel& model);
    void installDrafts();
    void installWork(ThreadDetailViewModel& model);
    void installSidebar(ThreadDetailViewModel& model);
    std::shared_ptr<APIClient> apiClient() const;
    std::shared_ptr<DatabasePool> databasePool() const;

    MacThreadDetailView& view_;
    MacViewEnvironment env_;
    std::unique_ptr<ThreadToolbarActions> toolbarActions_;
    QPointer<ThreadToolbar> toolbar_;
    // Everything made for the current model: replaced with it.
    QPointer<QObject> perModel_;
    QPointer<ThreadActionsController> actions_;
    QPointer<ThreadComposeSheet> composeSheet_;
};

} // namespace keldra
