#pragma once

#include "launcher/LauncherMode.h"
#include "search/LauncherAction.h"
#include "search/MacBrowseItem.h"
#include "search/MacSearchScope.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace keldra {

class Defaults;
class LauncherAppState;
class LauncherHosting;
class LauncherPresenting;

// The launcher's state and the one way out of it: every way in ends in present(), every way of
// closing in dismiss(), every choice in perform(), which closes the launcher, brings the main window
// forward and hands the work to the application state. Counters only grow; a view that must act
// once watches one. Main thread only.
class LauncherController : public QObject {
    Q_OBJECT

public:
    static constexpr auto shortcutHintKey = "keldra.launcher.shortcutHintShown";

    using QObject::QObject;

    // Whether an account is signed in; its owner emits signedInChanged() when the answer changes.
    std::function<bool()> isSignedIn;
    // Creates a task typed into the launcher; true when it was made and shown.
    std::function<QCoro::Task<bool>(LauncherDeliverable, QString)> planTask;
    Defaults* hintDefaults = nullptr;
    std::function<bool()> hasSearchShortcut;
    // The main window's side; may be gone, and then only the main window stays where it is.
    LauncherHosting* host = nullptr;
    // Where every action but an import lands.
    LauncherAppState* appState = nullptr;
    LauncherPresenting* presenter = nullptr;
    // Installed by the search view while it shows: Tab (+1) and Shift+Tab (-1), Ctrl+1 to Ctrl+9.
    std::function<void(int)> onScopeKey;
    std::function<bool(int)> onScopeNumberKey;
    // The catalogue the search view read last and its recents list height; both go at sign-out.
    std::shared_ptr<const MacBrowseCatalog> searchCatalogCache;
    std::optional<int> lastRecentsListHeight;

    LauncherMode mode() const { return mode_; }
    // The last mode shown; kept while hidden so the closing card keeps its content. Never hidden.
    LauncherMode displayedMode() const { return displayedMode_; }
    bool isContentVisible() const { return isContentVisible_; }
    int focusRequest() const { return focusRequest_; }
    int presentationID() const { return presentationID_; }
    // The sign-outs so far: a view made before the last one showed an earlier account.
    quint64 account() const { return account_; }
    bool showsShortcutHint() const { return showsShortcutHint_; }
    const std::optional<MacSearchScope>& requestedScope() const { return requestedScope_; }
    // Takes the scope waiting to be applied.
    std::optional<MacSearchScope> takeRequestedScope();
    void requestScope(MacSearchScope scope);
    int scopeRequestID() const { return scopeRequestID_; }
    const std::optional<LauncherDeliverable>& taskFailure() const { return taskFailure_; }
    void setTaskFailure(std::optional<LauncherDeliverable> failure);

    // Shows the launcher in the mode; the mode already showing only asks for focus.
    void present(LauncherMode mode);
    void dismiss(LauncherDismissReason reason);
    void perform(const LauncherAction& action);
    // What perform() does before every action: close, main window forward, settings and sheets gone.
    void handOff();

    std::optional<QString> taskDraft(const LauncherDeliverable& deliverable) const;
    // An empty text removes the line.
    void setTaskDraft(const QString& text, const LauncherDeliverable& deliverable);

signals:
    void modeChanged(keldra::LauncherMode mode);
    // An account was restored or signed in, or went: what isSignedIn() answers changed.
    void signedInChanged();
    void displayedModeChanged();
    void contentVisibleChanged(bool visible);
    void focusRequestChanged();
    void presentationChanged();
    void scopeRequested();
    void shortcutHintChanged();
    void taskDraftsChanged();
    void taskFailureChanged();

private:
    void updateShortcutHint(bool openedFromHidden);
    void setShowsShortcutHint(bool shows);
    void carryOut(const LauncherAction& action);
    void startPlan(LauncherDeliverable deliverable, QString title);
    // The account is the one that typed the line: a plan of an account that signed out meanwhile
    // brings nothing back.
    QCoro::Task<void> runPlan(LauncherDeliverable deliverable, QString title, quint64 account);

    LauncherMode mode_ = LauncherMode::hidden;
    LauncherMode displayedMode_ = LauncherMode::search;
    bool isContentVisible_ = false;
    int focusRequest_ = 0;
    int presentationID_ = 0;
    bool showsShortcutHint_ = false;
    std::optional<MacSearchScope> requestedScope_;
    int scopeRequestID_ = 0;
    std::map<std::optional<TaskActionType>, QString> taskDrafts_;
    std::optional<LauncherDeliverable> taskFailure_;
    // Grows at every sign-out, so a plan of the earlier account leaves nothing for the next.
    quint64 account_ = 0;
};

} // namespace keldra
