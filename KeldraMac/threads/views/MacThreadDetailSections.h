#pragma once

#include "app/MacViewEnvironment.h"
#include "threads/views/ThreadToolbar.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace keldra {

class APIClient;
class DatabasePool;
class MacThreadDetailView;
class SuccessSignalPanel;
class ThreadActionsController;
class ThreadComposeSheet;
class ThreadDetailViewModel;
class ThreadEmailIntent;
class ThreadEmailIntentSheet;
class ThreadSignalModel;
class ThreadToolbarActions;

// Fills a Thread screen's slots with its sections for the screen's model: toolbar, title row,
// timeline, new mail, actions, drafts, linked work and the info sidebar, and presents the action
// sheet, the e-mail intent sheet and the success-signal panel. The sections are made anew whenever the screen's model changes; before the first model
// only the toolbar shows, disabled.
class MacThreadDetailSections : public QObject {
    Q_OBJECT

public:
    MacThreadDetailSections(MacThreadDetailView& view, MacViewEnvironment env);
    ~MacThreadDetailSections() override;

    ThreadComposeSheet* composeSheet() const;
    // Presents the action sheet over the screen; the sheet closes itself after its acts.
    void showCompose();
    // The model's success signals, shared by the toolbar's thumbs, the panel and the timeline's
    // "Add update"; none before the first model or without a backend client.
    ThreadSignalModel* signalModel() const;
    // Shown while the signal model's panel is open.
    SuccessSignalPanel* signalPanel() const;
    // Shown while a suggestion's unwritten e-mail is being settled.
    ThreadEmailIntentSheet* emailIntentSheet() const;

private:
    void install();
    void installSignals(ThreadDetailViewModel& model);
    void presentSignalPanel();
    void presentEmailIntent(const QString& taskId, const QString& title);
    void showEmailIntent();
    void installToolbar(ThreadDetailViewModel* model);
    void refreshToolbar();
    ThreadToolbar::Fields toolbarFields();
    void installTitle(ThreadDetailViewModel& model);
    void showTranscriptLink(const ThreadDetailViewModel& model);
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
    QPointer<ThreadSignalModel> signals_;
    QPointer<SuccessSignalPanel> signalPanel_;
    ThreadEmailIntent* emailIntent_;
    QPointer<ThreadEmailIntentSheet> emailIntentSheet_;
};

} // namespace keldra
