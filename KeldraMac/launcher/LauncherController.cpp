#include "launcher/LauncherController.h"

#include "core/Defaults.h"
#include "core/Detached.h"
#include "core/NewChatItem.h"
#include "core/Overloaded.h"
#include "launcher/LauncherAppState.h"
#include "launcher/LauncherHosting.h"
#include "launcher/LauncherPresenting.h"

#include <utility>

namespace keldra {

namespace {

const QString newChatTitle = QStringLiteral("New Chat");

} // namespace

void LauncherController::present(LauncherMode mode)
{
    if (mode == LauncherMode::hidden)
        return;
    const LauncherMode previous = mode_;
    if (previous == mode) {
        ++focusRequest_;
        emit focusRequestChanged();
        return;
    }
    mode_ = mode;
    if (displayedMode_ != mode) {
        displayedMode_ = mode;
        emit displayedModeChanged();
    }
    ++presentationID_;
    if (mode == LauncherMode::search)
        updateShortcutHint(previous == LauncherMode::hidden);
    if (previous == LauncherMode::hidden) {
        isContentVisible_ = true;
        emit contentVisibleChanged(true);
    }
    emit modeChanged(mode);
    emit presentationChanged();
    if (previous == LauncherMode::hidden && presenter)
        presenter->show();
}

void LauncherController::dismiss(LauncherDismissReason reason)
{
    if (reason == LauncherDismissReason::signedOut) {
        // Nothing the account typed or read is shown to the next one.
        searchCatalogCache.reset();
        lastRecentsListHeight.reset();
        ++account_;
        if (!taskDrafts_.empty()) {
            taskDrafts_.clear();
            emit taskDraftsChanged();
        }
        setTaskFailure(std::nullopt);
    }
    if (mode_ == LauncherMode::hidden)
        return;
    mode_ = LauncherMode::hidden;
    isContentVisible_ = false;
    emit contentVisibleChanged(false);
    emit modeChanged(mode_);
    if (presenter)
        presenter->hide();
}

void LauncherController::handOff()
{
    dismiss(LauncherDismissReason::action);
    if (host)
        host->showMainWindow();
    if (appState)
        appState->showSettings(std::nullopt);
    if (host)
        host->endMainWindowSheets();
}

void LauncherController::perform(const LauncherAction& action)
{
    handOff();
    carryOut(action);
}

void LauncherController::carryOut(const LauncherAction& action)
{
    using namespace launcher_action;
    if (const auto* plan = std::get_if<PlanTask>(&action)) {
        startPlan(plan->deliverable, plan->title);
        return;
    }
    // Only an import needs the host; the rest reach the application state without it.
    if (const auto* import = std::get_if<ImportFile>(&action)) {
        if (host)
            host->chooseImport(import->choice);
        return;
    }
    if (!appState)
        return;
    LauncherAppState& to = *appState;
    std::visit(Overloaded{
                   [&](const OpenTab& tab) { to.openTab(tab.section, tab.itemId, tab.title, MacViewHint::default_); },
                   [&](const OpenPlan& plan) { to.openTab(MacSection::tasks, plan.taskId, plan.title, MacViewHint::plan); },
                   [&](const StartRecording& recording) { to.startRecording(recording.type); },
                   [&](const OpenEmail& email) {
                       to.openTab(MacSection::email, email.ref.listId(), email.title, MacViewHint::default_);
                   },
                   [&](const StartChat& chat) {
                       const QString tab = to.openTab(MacSection::home, std::nullopt, newChatTitle, MacViewHint::default_);
                       to.replaceTabItem(tab, new_chat_item::make(), newChatTitle, chat.message);
                   },
                   [&](const NewDocument& document) { to.newDocument(document.type); },
                   [&](const PlanTask&) {},
                   [&](const ImportFile&) {},
                   [&](const SignIn&) {},
                   [&](const OpenEmailSettings&) { to.showSettings(MacSettingsSection::email); },
                   [&](const NewTextNote&) {
                       to.openTab(MacSection::memories, to.makeTrackingId(), QStringLiteral("Untitled note"),
                                  MacViewHint::default_);
                   },
               },
               action);
}

void LauncherController::startPlan(LauncherDeliverable deliverable, QString title)
{
    // From the event loop: a plan that fails at once shows Create New again, which replaces the view
    // whose key or click handed the plan over while that handler still runs.
    QMetaObject::invokeMethod(
        this,
        [this, deliverable, title = std::move(title), account = account_] {
            detach(this, [this, deliverable, title, account](Bound bound) -> QCoro::Task<void> {
                co_await bound(runPlan(deliverable, title, account));
            }, QStringLiteral("Launcher"));
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> LauncherController::runPlan(LauncherDeliverable deliverable, QString title, quint64 account)
{
    bool planned = false;
    if (planTask)
        planned = co_await planTask(deliverable, title);
    // The account that typed the line has signed out: its line and failure went with it.
    if (account != account_)
        co_return;
    if (planned) {
        if (taskDrafts_.erase(deliverable.type) > 0)
            emit taskDraftsChanged();
        co_return;
    }
    setTaskFailure(deliverable);
    if (mode_ == LauncherMode::create) {
        ++presentationID_;
        emit presentationChanged();
    } else {
        present(LauncherMode::create);
    }
}

std::optional<QString> LauncherController::taskDraft(const LauncherDeliverable& deliverable) const
{
    const auto found = taskDrafts_.find(deliverable.type);
    if (found == taskDrafts_.end())
        return std::nullopt;
    return found->second;
}

void LauncherController::setTaskDraft(const QString& text, const LauncherDeliverable& deliverable)
{
    if (text.isEmpty())
        taskDrafts_.erase(deliverable.type);
    else
        taskDrafts_[deliverable.type] = text;
    emit taskDraftsChanged();
}

void LauncherController::setTaskFailure(std::optional<LauncherDeliverable> failure)
{
    if (taskFailure_ == failure)
        return;
    taskFailure_ = failure;
    emit taskFailureChanged();
}

std::optional<MacSearchScope> LauncherController::takeRequestedScope()
{
    std::optional<MacSearchScope> scope = std::exchange(requestedScope_, std::nullopt);
    return scope;
}

void LauncherController::requestScope(MacSearchScope scope)
{
    requestedScope_ = scope;
    ++scopeRequestID_;
    emit scopeRequested();
}

void LauncherController::updateShortcutHint(bool openedFromHidden)
{
    const bool shown = hintDefaults && hintDefaults->boolValue(QString::fromLatin1(shortcutHintKey));
    const bool hasShortcut = hasSearchShortcut && hasSearchShortcut();
    if (!shown && !hasShortcut) {
        if (hintDefaults)
            hintDefaults->setBool(QString::fromLatin1(shortcutHintKey), true);
        setShowsShortcutHint(true);
        return;
    }
    if (openedFromHidden)
        setShowsShortcutHint(false);
}

void LauncherController::setShowsShortcutHint(bool shows)
{
    if (showsShortcutHint_ == shows)
        return;
    showsShortcutHint_ = shows;
    emit shortcutHintChanged();
}

} // namespace keldra
