/*
 * Fills the slots of one Thread screen with toolbar, title, timeline, mail, actions, work, drafts
 * and sidebar, and opens the sheets that belong to them. The screen controller's modelChanged
 * signal leads to install(), which drops what was made for the previous model and builds it again
 * for the current one. User actions travel from a widget's callback to a controller or to the
 * shared toolbar actions, and come back as model or controller signals that redraw the widget.
 * Callbacks hold the model and the signal model through QPointer, since work they started can
 * finish after the model was replaced. The toolbar actions and the e-mail intent belong to the
 * screen and live on across models.
 */
#include "threads/views/MacThreadDetailSections.h"

#include "actions/ActionSurfaceViewModel.h"
#include "app/AccountState.h"
#include "app/AppDependencies.h"
#include "app/AppState.h"
#include "app/MacTab.h"
#include "core/Clock.h"
#include "core/Defaults.h"
#include "core/Detached.h"
#include "home/HomeViewModel.h"
#include "tasks/views/PlanStepView.h"
#include "threads/ArchivedThreadsModel.h"
#include "threads/NewEmailSectionController.h"
#include "threads/ThreadActionsController.h"
#include "threads/ThreadComposeCallbacks.h"
#include "threads/ThreadDetailScreenController.h"
#include "threads/ThreadDetailViewModel.h"
#include "threads/ThreadDraftsController.h"
#include "threads/ThreadEmailIntent.h"
#include "threads/ThreadNeighbours.h"
#include "threads/ThreadSignalKey.h"
#include "threads/ThreadSignalModel.h"
#include "threads/ThreadTitleRowState.h"
#include "threads/ThreadToolbarActions.h"
#include "threads/ThreadUpdatesServing.h"
#include "threads/ThreadWorkLinkController.h"
#include "threads/ThreadsViewModel.h"
#include "threads/ToggleThreadFavorite.h"
#include "threads/views/MacThreadDetailView.h"
#include "threads/views/MacThreadInfoSidebar.h"
#include "threads/views/SuccessSignalPanel.h"
#include "threads/views/ThreadActionsSection.h"
#include "threads/views/ThreadComposeSheet.h"
#include "threads/views/ThreadDraftsGroup.h"
#include "threads/views/ThreadEmailIntentSheet.h"
#include "threads/views/ThreadNewEmailSection.h"
#include "threads/views/ThreadTimelineSection.h"
#include "threads/views/ThreadTitleRow.h"
#include "threads/views/ThreadToolbar.h"
#include "threads/views/ThreadTranscriptLinkRow.h"
#include "threads/views/ThreadWorkDropTarget.h"
#include "threads/views/ThreadWorkNoticeBanner.h"
#include "threads/views/WorkProjectQuestion.h"
#include "threads/views/ThreadWorkSection.h"
#include "threads/views/ThreadWorkSectionHeader.h"

#include <utility>

namespace keldra {

namespace {

using Section = MacThreadDetailView::Section;

// Redraws the target whenever the model's header, placement or reply changes.
template <class Redraw>
void followModel(ThreadDetailViewModel& model, QObject* target, Redraw redraw)
{
    // The target is the context object of all three connections, so they end with the target or
    // with the model, whichever goes first. One new reply can emit more than one of these signals,
    // so redraw must bear being run several times in a row.
    QObject::connect(&model, &ThreadDetailViewModel::shellChanged, target, redraw);
    QObject::connect(&model, &ThreadDetailViewModel::placementChanged, target, redraw);
    QObject::connect(&model, &ThreadDetailViewModel::lastResponseChanged, target, redraw);
}

// Closes every tab that shows the item.
void closeTabsShowing(AppState& state, MacSection section, const QString& itemId)
{
    // Copies the ids before closing anything, because closeTab() may change the tab list, and that
    // would upset a loop still walking over state.tabs().
    std::vector<QString> ids;
    for (const MacTab& tab : state.tabs())
        if (tab.section == section && tab.itemId == itemId)
            ids.push_back(tab.id);
    for (const QString& id : ids)
        state.closeTab(id, section, itemId);
}

} // namespace

// Parented to the view, which therefore deletes this object. The e-mail intent is a child of this
// object and not of perModel_, so a change of model does not end it.
MacThreadDetailSections::MacThreadDetailSections(MacThreadDetailView& view, MacViewEnvironment env)
    : QObject(&view), view_(view), env_(std::move(env))
    , emailIntent_(new ThreadEmailIntent(
          [this](MacSection section, const QString& itemId, const QString& title) {
              env_.appState.openTab(section, itemId, title, MacViewHint::default_);
          },
          this))
{
    connect(emailIntent_, &ThreadEmailIntent::intentChanged, this, &MacThreadDetailSections::showEmailIntent);
    ThreadDetailScreenController& screen = view_.controller();
    // Must exist before the first install(): toolbarFields() dereferences toolbarActions_ to read
    // the current workspace.
    toolbarActions_ = std::make_unique<ThreadToolbarActions>(env_.appState, ThreadsViewModel::shared(env_.appState),
                                                             ArchivedThreadsModel::shared(env_.appState),
                                                             screen.threadId(), screen.tabId());
    // The signal reports later models alone, so install() is also called directly for a model the
    // screen may already hold. With no model that call still places the toolbar.
    connect(&screen, &ThreadDetailScreenController::modelChanged, this, &MacThreadDetailSections::install);
    install();
}

// Defined here because the header merely forward-declares ThreadToolbarActions, and destroying the
// unique_ptr needs the complete type.
MacThreadDetailSections::~MacThreadDetailSections() = default;

// Null while no sheet is open: the sheet deletes itself on close, and the QPointer clears with it.
ThreadComposeSheet* MacThreadDetailSections::composeSheet() const
{
    return composeSheet_;
}

// Goes back to null when perModel_ is deleted, so a caller should ask again after a model change
// and not keep the pointer.
ThreadSignalModel* MacThreadDetailSections::signalModel() const
{
    return signals_;
}

SuccessSignalPanel* MacThreadDetailSections::signalPanel() const
{
    return signalPanel_;
}

ThreadEmailIntentSheet* MacThreadDetailSections::emailIntentSheet() const
{
    return emailIntentSheet_;
}

// Asks the environment at each call and keeps no copy, so a callback that runs much later works
// with the client of that moment, which may also be null.
std::shared_ptr<APIClient> MacThreadDetailSections::apiClient() const
{
    return env_.apiClient();
}

std::shared_ptr<DatabasePool> MacThreadDetailSections::databasePool() const
{
    return env_.databasePool();
}

// Runs for the first model, for a replacement and for none. The order matters: old objects go
// first, then the signal model is made, then the toolbar, then the sections.
void MacThreadDetailSections::install()
{
    // The panel is a child of the view, so deleting perModel_ would not take it along. On the
    // first run both pointers are null and the deletes do nothing.
    delete signalPanel_;
    delete perModel_;
    perModel_ = new QObject(this);
    ThreadDetailViewModel* model = view_.controller().model();
    // Comes before the toolbar and the timeline because both read signals_: toolbarFields() for
    // the thumbs, installTimeline() to hand it to the section.
    if (model)
        installSignals(*model);
    installToolbar(model);
    if (!model) {
        // Empties each slot except the toolbar's, which was filled just above. While the view has
        // not built its loaded content, setSection() returns at once for a null widget, so this
        // does not build it needlessly.
        for (Section section : {Section::title, Section::transcriptLinks, Section::timeline, Section::newEmail,
                                Section::actions, Section::workNotice, Section::work, Section::drafts, Section::sidebar})
            view_.setSection(section, nullptr);
        return;
    }
    installTitle(*model);
    installTimeline(*model);
    installNewEmail(*model);
    installActions(*model);
    installDrafts();
    installWork(*model);
    installSidebar(*model);
}

// Creates the signal model and feeds it from the thread's replies. Its changes then drive the
// toolbar's thumbs and the panel.
void MacThreadDetailSections::installSignals(ThreadDetailViewModel& model)
{
    const std::shared_ptr<APIClient> client = apiClient();
    // Without a client signals_ stays null, and the rest copes: the toolbar gets no thumbs, the
    // timeline no signals and presentSignalPanel() opens nothing.
    if (!client)
        return;
    signals_ = new ThreadSignalModel(model.threadId(), std::make_shared<APIThreadUpdatesServer>(client), perModel_);
    // The lambda is copied into the connection below, so the last key sits behind a shared_ptr.
    // The direct call and the connected copy then compare against the same value; a plain captured
    // string would leave each with its own.
    const auto applySignals = [this, held = QPointer<ThreadDetailViewModel>(&model),
                               key = std::make_shared<QString>()] {
        const ThreadDetailResponse* reply = held && held->lastResponse() ? &*held->lastResponse() : nullptr;
        QString next = signalKey(reply);
        // A reply with the key that was applied last stops here, so a refresh that altered other
        // parts of the reply does not reach apply().
        if (!reply || !signals_ || next == *key)
            return;
        *key = std::move(next);
        // Updates count as offered just when the reply offers them and the thread is not archived:
        // offered and archived together give false.
        signals_->apply(reply->latestItem, reply->signal, reply->updatesOffered && !reply->archived);
    };
    // Takes in a reply the model already holds. It runs before changed is connected, so it cannot
    // redraw the old toolbar that install() is about to replace.
    applySignals();
    connect(&model, &ThreadDetailViewModel::lastResponseChanged, signals_, applySignals);
    connect(signals_, &ThreadSignalModel::changed, perModel_, [this] {
        refreshToolbar();
        presentSignalPanel();
    });
}

// Opens the panel when the model asks for it and closes it when the model no longer does.
void MacThreadDetailSections::presentSignalPanel()
{
    // The state is part of the condition because the panel is built from *signals_->state()
    // further down.
    const bool wanted = signals_ && signals_->isPanelOpen() && signals_->state();
    if (!wanted) {
        // Deferred: this may run inside the panel's own Save.
        if (SuccessSignalPanel* panel = std::exchange(signalPanel_, nullptr)) {
            // The member was cleared before this hide(), so if hiding leads back here through
            // changed, the nested call finds no panel to close a second time.
            panel->hide();
            panel->deleteLater();
        }
        return;
    }
    ThreadDetailViewModel* model = view_.controller().model();
    // A panel that is already open is left as it is. Rebuilding it on each change would throw away
    // a note being typed.
    if (signalPanel_ || !model)
        return;
    const ThreadDetailResponse* reply = model->lastResponse() ? &*model->lastResponse() : nullptr;
    const QPointer<ThreadSignalModel> held = signals_;
    // The check of held sits inside the coroutine, because the model may be replaced between the
    // click on Save and the moment the task runs.
    auto onSave = [this, held](std::optional<SuccessSignalTarget> target, QString note) {
        detach(
            perModel_,
            [held, target = std::move(target), note = std::move(note)](Bound) -> QCoro::Task<void> {
                if (held)
                    co_await held->save(target, note);
            },
            QStringLiteral("SuccessSignalPanel"));
    };
    auto onDismiss = [held] {
        if (held)
            held->setIsPanelOpen(false);
    };
    signalPanel_ = new SuccessSignalPanel(*signals_->state(), signalTargets(reply, view_.controller().drafts()),
                                          std::move(onSave), std::move(onDismiss), &view_);
    // When the panel is closed it deletes itself and signalPanel_ turns null, which lets a later
    // request build a new one.
    signalPanel_->setAttribute(Qt::WA_DeleteOnClose);
    signalPanel_->open();
}

// Takes a pointer because the toolbar is there without a model too; held is then null and is
// passed on to the actions as it is. The toolbar is made anew per model since its callbacks are
// bound to one through held.
void MacThreadDetailSections::installToolbar(ThreadDetailViewModel* model)
{
    const QPointer<ThreadDetailViewModel> held(model);
    ThreadToolbar::Actions acts;
    acts.compose = [this] { showCompose(); };
    acts.move = [this, held](ThreadMove choice) {
        detach(
            perModel_,
            [this, held, choice](Bound) -> QCoro::Task<void> {
                co_await toolbarActions_->moveThread(held, apiClient(), choice);
            },
            QStringLiteral("ThreadToolbar"));
    };
    acts.archive = [this, held] {
        detach(
            perModel_,
            [this, held](Bound) -> QCoro::Task<void> { co_await toolbarActions_->archiveThread(held, apiClient()); },
            QStringLiteral("ThreadToolbar"));
    };
    acts.openNeighbour = [this](const std::optional<QString>& id) {
        openNeighbourThread(env_.appState, ThreadsViewModel::shared(env_.appState), id);
    };
    acts.toggleFavorite = [this, held] {
        detach(
            perModel_, [this, held](Bound) { return toggleThreadFavorite(held, apiClient()); },
            QStringLiteral("ThreadToolbar"));
    };
    acts.toggleSidebar = [this] {
        // The view writes the new flag but does not tell the toolbar, so the refresh has to
        // follow, and follow after the write: toolbarFields() reads the flag back.
        view_.setSidebarOpen(!view_.sidebarOpen());
        refreshToolbar();
    };
    acts.copyLink = [this] { toolbarActions_->copyLink(); };
    acts.selectWorkspace = [this](std::optional<QString> id) {
        toolbarActions_->selectWorkspace(std::move(id));
        refreshToolbar();
    };
    // Built with its whole state at once: each rebuild of the toolbar makes all of its controls again.
    toolbar_ = new ThreadToolbar(toolbarFields(), std::move(acts));
    view_.setSection(Section::toolbar, toolbar_);
    if (model) {
        followModel(*model, perModel_, [this] { refreshToolbar(); });
        // Lends the screen controller the same move the toolbar makes, fixed to "later". It is set
        // again for each model because the callback is bound to that model.
        view_.controller().setMoveLater([this, held]() -> QCoro::Task<void> {
            co_await toolbarActions_->moveThread(held, apiClient(), ThreadMove::later);
        });
    }
}

// Computes the whole set of fields each time, so callers need not know which of them their change
// touched.
void MacThreadDetailSections::refreshToolbar()
{
    if (toolbar_)
        toolbar_->setFields(toolbarFields());
}

// Gathers the toolbar's state from its sources: the model (possibly null), the screen controller,
// the view, the shared home model, the toolbar actions and the signal model. Nothing is cached
// between calls.
ThreadToolbar::Fields MacThreadDetailSections::toolbarFields()
{
    ThreadToolbar::Fields fields = ThreadToolbar::fieldsOf(view_.controller().model());
    fields.neighbours = view_.controller().threadNeighbours();
    fields.sidebarOpen = view_.sidebarOpen();
    fields.workspaces = HomeViewModel::shared(env_.appState).workspaces();
    fields.currentWorkspaceId = toolbarActions_->currentWorkspaceId();
    // The thumbs stay unset unless a signal model exists, is available and has a state. The last
    // test also guards the dereference of state() below.
    if (signals_ && !signals_->isUnavailable() && signals_->state()) {
        const QPointer<ThreadSignalModel> held = signals_;
        auto onTap = [this, held](SuccessSignalDirection direction) {
            detach(
                perModel_,
                [held, direction](Bound) -> QCoro::Task<void> {
                    if (held)
                        co_await held->tap(direction);
                },
                QStringLiteral("ThreadToolbar"));
        };
        fields.thumbs = ThreadToolbar::Thumbs{signals_->state()->direction, std::move(onTap)};
    }
    return fields;
}

// Places the title row and, since it depends on the same reply, keeps the transcript link current
// as well.
void MacThreadDetailSections::installTitle(ThreadDetailViewModel& model)
{
    const QPointer<ThreadDetailViewModel> held(&model);
    ThreadTitleRow::Actions acts;
    acts.rename = [this, held](QString title) -> QCoro::Task<void> {
        co_await renameThread(held, apiClient(), env_.appState, view_.controller().tabId(), std::move(title));
    };
    auto* row = new ThreadTitleRow(ThreadTitleRow::fieldsOf(model), std::move(acts));
    view_.setSection(Section::title, row);
    followModel(model, row, [row, held] {
        if (held)
            row->setFields(ThreadTitleRow::fieldsOf(*held));
    });
    showTranscriptLink(model);
    // Uses perModel_ as context, not a widget: the link row comes and goes, and the connection has
    // to survive while there is no row.
    followModel(model, perModel_, [this, held] {
        if (held)
            showTranscriptLink(*held);
    });
}

// The row goes with the transcript; an unchanged one keeps its row.
void MacThreadDetailSections::showTranscriptLink(const ThreadDetailViewModel& model)
{
    const auto& reply = model.lastResponse();
    const std::optional<ThreadTitleRowState::Transcript> transcript =
        reply ? ThreadTitleRowState::transcript(reply->nodes) : std::nullopt;
    // The slot itself is the record of what is shown. A row left from the previous model can
    // therefore be kept if the transcript is equal; its callback captures this object and no
    // model, so it still works.
    const auto* shown = qobject_cast<ThreadTranscriptLinkRow*>(view_.sectionWidget(Section::transcriptLinks));
    if (shown && transcript == shown->transcript())
        return;
    if (!shown && !transcript)
        return;
    auto open = [this](const ThreadTitleRowState::Transcript& chosen) {
        env_.appState.openTab(MacSection::memories, chosen.memoryId, QStringLiteral("Transcript"), MacViewHint::default_);
    };
    // Reached when a row must appear, change or go. From no row to a transcript builds one; from a
    // row to no transcript passes null, which empties and hides the slot.
    view_.setSection(Section::transcriptLinks, transcript ? new ThreadTranscriptLinkRow(*transcript, open) : nullptr);
}

void MacThreadDetailSections::installTimeline(ThreadDetailViewModel& model)
{
    ThreadDetailScreenController& screen = view_.controller();
    ThreadTimelineSection::Hooks hooks;
    // The section does not open itself. The click toggles the fold in the screen controller, and
    // foldsChanged comes back to setOpen(), so the controller stays the one holder of fold state.
    hooks.toggleFold = [&screen] { screen.toggleFold(ThreadTimelineSection::foldKey); };
    hooks.openMemoryTab = [this](const QString& id, const QString& title) {
        env_.appState.openTab(MacSection::memories, id, title, MacViewHint::default_);
    };
    hooks.noteThreadUpdate = [this](const QString& noteId, const QString& threadTitle, bool isNew) {
        env_.account.registerThreadUpdateNote(noteId, threadTitle, isNew);
    };
    auto* section = new ThreadTimelineSection(&model, std::move(hooks));
    section->setOpen(screen.folds().isOpen(ThreadTimelineSection::foldKey));
    connect(&screen, &ThreadDetailScreenController::foldsChanged, section,
            [section, &screen] { section->setOpen(screen.folds().isOpen(ThreadTimelineSection::foldKey)); });

    // Null without a backend client, in which case the section is left without signals.
    if (signals_)
        section->setSignals(signals_);
    view_.setSection(Section::timeline, section);
}

void MacThreadDetailSections::installNewEmail(ThreadDetailViewModel& model)
{
    ThreadDetailScreenController& screen = view_.controller();
    // The controller belongs to perModel_ and the section to its slot, so on a model change the
    // controller goes first and the section when its slot is filled again.
    auto* controller = new NewEmailSectionController(model, apiClient(), {}, perModel_);
    auto* section = new ThreadNewEmailSection(model, *controller, screen.folds().isOpen(ThreadNewEmailSection::foldKey),
                                              [&screen] { screen.toggleFold(ThreadNewEmailSection::foldKey); });
    connect(&screen, &ThreadDetailScreenController::foldsChanged, section,
            [section, &screen] { section->setOpen(screen.folds().isOpen(ThreadNewEmailSection::foldKey)); });
    view_.setSection(Section::newEmail, section);
}


void MacThreadDetailSections::installActions(ThreadDetailViewModel& model)
{
    ThreadActionsController::Hooks hooks;
    hooks.openTab = [this](MacSection section, const QString& itemId, const QString& title) {
        env_.appState.openTab(section, itemId, title, MacViewHint::default_);
    };
    hooks.closeTabs = [this](MacSection section, const QString& itemId) {
        closeTabsShowing(env_.appState, section, itemId);
    };
    hooks.presentEmailIntent = [this](const QString& taskId, const QString& title) { presentEmailIntent(taskId, title); };
    // Kept in actions_ as well, because showCompose() later routes suggestions started from the
    // sheet through this same controller.
    actions_ = new ThreadActionsController(&model, apiClient(), databasePool(), std::move(hooks), perModel_);
    view_.setSection(Section::actions, new ThreadActionsSection(actions_));
}

void MacThreadDetailSections::presentEmailIntent(const QString& taskId, const QString& title)
{
    // The deps function may be unset or may return null; in either case no intent is presented and
    // no sheet opens.
    if (const AppDependencies* deps = env_.deps ? env_.deps() : nullptr)
        emailIntent_->present(ActionSurfaceViewModel::forScreen(*deps, taskId, std::nullopt, title));
}

// The sheet follows the intent: made when one is presented, gone with it. Deferred: the intent may
// end inside the sheet's own write.
void MacThreadDetailSections::showEmailIntent()
{
    // Retires the present sheet before looking at the new intent, so going straight from one
    // intent to another also gets a fresh sheet.
    if (ThreadEmailIntentSheet* sheet = std::exchange(emailIntentSheet_, nullptr)) {
        sheet->hide();
        sheet->deleteLater();
    }
    const std::optional<EmailIntentPresentation>& intent = emailIntent_->intent();
    if (!intent)
        return;
    const auto stepDeps = PlanStepModel::Dependencies::of(env_.deps ? env_.deps() : nullptr);
    // Dismissal goes to the intent, not to the sheet: the change of intent calls this method
    // again, and the block above removes the sheet.
    emailIntentSheet_ = new ThreadEmailIntentSheet(intent->model, PlanStepView::emailDraftingStep(stepDeps),
                                                   [intent = emailIntent_] { intent->dismiss(); }, &view_);
    emailIntentSheet_->open();
}

// Needs no model argument, since the drafts come from the screen controller. The list is set once
// by hand and then follows draftsChanged.
void MacThreadDetailSections::installDrafts()
{
    ThreadDetailScreenController& screen = view_.controller();
    auto* drafts = new ThreadDraftsController(
        apiClient(), databasePool(),
        [this](const QString& draftId) { closeTabsShowing(env_.appState, MacSection::write, draftId); },
        perModel_);
    drafts->setDrafts(screen.drafts());
    connect(&screen, &ThreadDetailScreenController::draftsChanged, drafts,
            [drafts, &screen] { drafts->setDrafts(screen.drafts()); });
    auto openDraft = [this](const QString& draftId, const QString& title) {
        env_.appState.openTab(MacSection::write, draftId, title, MacViewHint::default_);
    };
    view_.setSection(Section::drafts, new ThreadDraftsGroup(drafts, std::move(openDraft), Clock::system()));
}

void MacThreadDetailSections::installWork(ThreadDetailViewModel& model)
{
    // One link controller serves the notice banner, the unlink action of the work section and the
    // drop target, so a link made by dropping and one removed in the list pass through the same
    // object.
    auto* links = new ThreadWorkLinkController(&model, apiClient(),
                                               ThreadWorkLinkController::signedInAccountKey(env_.authState),
                                               env_.defaults, perModel_);
    links->setProjectQuestion(askForWorkProject);
    auto* notice = new ThreadWorkNoticeBanner([links] { links->dismissWorkNotice(); });
    notice->setNotice(links->workNotice());
    connect(links, &ThreadWorkLinkController::workNoticeChanged, notice,
            [notice, links] { notice->setNotice(links->workNotice()); });
    view_.setSection(Section::workNotice, notice);

    auto* work = new ThreadWorkSection(new ThreadWorkSectionHeader,
                                       [links](const APIThreadWork::Linked& item) { links->unlinkWork(item); });
    // A model without a reply gives nullopt, which clears the section and does not leave earlier
    // work standing.
    const auto showWork = [work, held = QPointer<ThreadDetailViewModel>(&model)] {
        if (held)
            work->setWork(held->lastResponse() ? held->lastResponse()->work : std::nullopt);
    };
    showWork();
    connect(&model, &ThreadDetailViewModel::lastResponseChanged, work, showWork);
    view_.setSection(Section::work, work);
    // Accepts drops on the whole screen, not just on the work section. It is installed for each
    // model, because the link controller it reports to is new each time.
    ThreadWorkDropTarget::install(&view_, links);
}

// Builds the sidebar even while it is closed; the view decides whether its panel shows. The player
// state belongs to the screen controller, not to perModel_.
void MacThreadDetailSections::installSidebar(ThreadDetailViewModel& model)
{
    auto openMemory = [this](const ThreadInfoSidebar::MemoryTab& tab) {
        env_.appState.openTab(MacSection::memories, tab.memoryId, tab.title, MacViewHint::default_);
    };
    view_.setSection(Section::sidebar,
                     new MacThreadInfoSidebar(model, view_.controller().playerState(), std::move(openMemory)));
}

void MacThreadDetailSections::showCompose()
{
    ThreadDetailViewModel* model = view_.controller().model();
    // One sheet at a time: a second request while one is open does nothing.
    if (!model || composeSheet_)
        return;
    const QPointer<ThreadDetailViewModel> held(model);
    auto client = [this] { return apiClient(); };
    ThreadComposeCallbacks::Screen screen = ThreadComposeCallbacks::throughModel(
        *model, client, [this](const StartedThreadAction& started) {
            env_.appState.openTab(MacSection::tasks, started.taskId, started.title, MacViewHint::default_);
        });
    // Moving and archiving from the sheet are sent through toolbarActions_, the path the toolbar's
    // own buttons take.
    screen.moveThread = [this, held](ThreadMove choice) {
        return toolbarActions_->moveThread(held, apiClient(), choice);
    };
    screen.archiveThread = [this, held]() -> QCoro::Task<void> {
        co_await toolbarActions_->archiveThread(held, apiClient());
    };
    if (actions_) {
        // Holds the controller through a QPointer copy, so if the model is replaced while the
        // sheet is open, starting a suggestion does nothing.
        screen.startSuggestion = [actions = actions_](APIRecommendedAction action) -> QCoro::Task<void> {
            if (actions)
                co_await actions->startSuggestion(std::move(action));
        };
    }
    // Reads the member when called and captures no sheet, since the sheet is not created until
    // these callbacks have been handed over.
    screen.closeSheet = [this] {
        if (composeSheet_)
            composeSheet_->close();
    };
    composeSheet_ = new ThreadComposeSheet(*model, ThreadComposeCallbacks::make(*this, *model, std::move(screen)),
                                           &view_);
    composeSheet_->setAttribute(Qt::WA_DeleteOnClose);
    composeSheet_->open();
}

} // namespace keldra
