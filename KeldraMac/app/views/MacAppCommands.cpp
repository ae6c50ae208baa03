#include "app/views/MacAppCommands.h"

#include "app/AppModel.h"
#include "app/AppState.h"
#include "app/KeldraMacApp.h"
#include "app/MacAppDelegate.h"
#include "app/Navigation.h"
#include "launcher/LauncherController.h"
#include "work/PlanContainers.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

namespace keldra {

namespace {

const std::pair<ImportMenuChoice, const char*> importChoices[] = {
    {ImportMenuChoice::audio, "Audio File…"},
    {ImportMenuChoice::notes, "Notes File…"},
    {ImportMenuChoice::transcript, "Transcription File…"},
    {ImportMenuChoice::document, "Document File…"},
    {ImportMenuChoice::notebook, "Jupyter Notebook…"},
};

QKeySequence keys(QKeyCombination combination)
{
    return QKeySequence(combination);
}

// Runs its work once, in the event loop's next turn after the window's first paint.
class AfterFirstPaint final : public QObject {
public:
    AfterFirstPaint(QWidget* window, std::function<void()> work) : QObject(window), work_(std::move(work))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, watched, std::move(work_));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> work_;
};

} // namespace

MacAppCommands::MacAppCommands(KeldraMacApp& app, QObject* parent)
    : QObject(parent), app_(app)
{
    buildApplicationMenu();
    buildFileMenu();
    buildViewMenu();
    AppModel& model = app_.model();
    connect(&model.authState(), &AuthState::isAuthenticatedChanged, this, &MacAppCommands::updateEnabled);
    for (auto signal : {&AppState::tabsChanged, &AppState::activeTabIdChanged})
        connect(&model.appState(), signal, this, &MacAppCommands::updateEnabled);
    connect(&model.appState().navigation(), &Navigation::settingsSectionChanged, this, &MacAppCommands::updateEnabled);
    updateEnabled();
}

MacAppCommands::~MacAppCommands()
{
    qDeleteAll(menus_);
}

QAction* MacAppCommands::add(QMenu* menu, const QString& title, QList<QKeySequence> shortcuts, std::function<void()> run)
{
    QAction* action = menu->addAction(title);
    action->setShortcuts(shortcuts);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, std::move(run));
    actions_[title] = action;
    return action;
}

void MacAppCommands::closeOverlay()
{
    app_.model().appState().navigation().setSettingsSection(std::nullopt);
}

void MacAppCommands::buildApplicationMenu()
{
    auto* menu = new QMenu(QStringLiteral("Keldra"));
    menus_.append(menu);
    // The updater cannot check yet; the item stays until it can.
    add(menu, QStringLiteral("Check for Updates…"), {}, [] {})->setEnabled(false);
    menu->addSeparator();
    add(menu, QStringLiteral("Settings…"), {keys(Qt::CTRL | Qt::Key_Comma)},
        [this] { app_.model().appState().navigation().openSettings(); });
    menu->addSeparator();
    add(menu, QStringLiteral("Quit Keldra"), {keys(Qt::CTRL | Qt::Key_Q)},
        [this] { app_.delegate().requestTermination(); });
}

void MacAppCommands::buildFileMenu()
{
    auto* menu = new QMenu(QStringLiteral("File"));
    menus_.append(menu);
    LauncherController* launcher = app_.model().launcher();
    add(menu, QStringLiteral("Create New"), {keys(Qt::CTRL | Qt::Key_N)},
        [launcher] { launcher->present(LauncherController::Mode::create); });
    add(menu, QStringLiteral("Import…"), {keys(Qt::CTRL | Qt::SHIFT | Qt::Key_I)},
        [launcher] { launcher->present(LauncherController::Mode::importFile); });
    importMenu_ = menu->addMenu(QStringLiteral("Import"));
    for (const auto& [choice, title] : importChoices)
        add(importMenu_, QString::fromUtf8(title), {}, [this, choice] { app_.importFromMenu(choice); });
    menu->addSeparator();
    add(menu, QStringLiteral("New Tab"), {keys(Qt::CTRL | Qt::Key_T)}, [this] { app_.newTab(); });
    add(menu, QStringLiteral("Close Tab"), {keys(Qt::CTRL | Qt::Key_W)}, [this] {
        AppState& state = app_.model().appState();
        if (state.navigation().settingsSection()) {
            closeOverlay();
            return;
        }
        if (state.activeTabId())
            state.closeTab(*state.activeTabId());
    });
    menu->addSeparator();
    // Shift turns "]" into "}" on most layouts; both forms are bound.
    add(menu, QStringLiteral("Next Tab"),
        {keys(Qt::CTRL | Qt::SHIFT | Qt::Key_BracketRight), keys(Qt::CTRL | Qt::Key_BraceRight)}, [this] {
            if (!app_.model().appState().navigation().settingsSection())
                app_.cycleTab(1);
        });
    add(menu, QStringLiteral("Previous Tab"),
        {keys(Qt::CTRL | Qt::SHIFT | Qt::Key_BracketLeft), keys(Qt::CTRL | Qt::Key_BraceLeft)}, [this] {
            if (!app_.model().appState().navigation().settingsSection())
                app_.cycleTab(-1);
        });
}

void MacAppCommands::buildViewMenu()
{
    auto* menu = new QMenu(QStringLiteral("View"));
    menus_.append(menu);
    AppState& state = app_.model().appState();
    // The same switch as the sidebar's items, so the content follows the section, not only the mark.
    const std::tuple<const char*, Qt::Key, MacSection> sections[] = {
        {"Home", Qt::Key_1, MacSection::home},
        {"Memories", Qt::Key_2, MacSection::memories},
        {"Work", Qt::Key_3, MacSection::work},
    };
    for (const auto& [title, key, section] : sections) {
        add(menu, QLatin1String(title), {keys(Qt::CTRL | key)},
            [&state, section = section] { state.switchToSection(section); });
    }
    add(menu, QStringLiteral("Go to Plan"), {keys(Qt::CTRL | Qt::ALT | Qt::Key_Up)}, [&state] {
        if (!state.navigation().settingsSection() && state.activeTabId())
            PlanContainers(state).openPlanContainer(*state.activeTabId());
    });
    menu->addSeparator();
    LauncherController* launcher = app_.model().launcher();
    add(menu, QStringLiteral("Search"), {keys(Qt::CTRL | Qt::Key_K)},
        [launcher] { launcher->present(LauncherController::Mode::search); });
    add(menu, QStringLiteral("Find in Keldra"), {keys(Qt::CTRL | Qt::Key_F)},
        [launcher] { launcher->present(LauncherController::Mode::search); });
}

void MacAppCommands::updateEnabled()
{
    AppState& state = app_.model().appState();
    const bool signedIn = app_.model().authState().isAuthenticated();
    actions_.at(QStringLiteral("Import…"))->setEnabled(signedIn);
    importMenu_->setEnabled(signedIn);
    for (const auto& [choice, title] : importChoices)
        actions_.at(QString::fromUtf8(title))->setEnabled(signedIn);
    actions_.at(QStringLiteral("Close Tab"))->setEnabled(state.tabs().size() > 1 || state.navigation().settingsSection());
    actions_.at(QStringLiteral("Go to Plan"))
        ->setEnabled(state.activeTabId() && PlanContainers(state).canOpenPlanContainer(*state.activeTabId()));
}

QAction* MacAppCommands::action(const QString& title) const
{
    const auto found = actions_.find(title);
    return found == actions_.end() ? nullptr : found->second;
}

void MacAppCommands::attach(QWidget* window)
{
    for (QMenu* menu : menus_)
        window->addActions(menu->actions());
    window->addActions(importMenu_->actions());
    // Making a menu bar loads every image format plugin for the style's icons, and the bar shows
    // nothing in the window itself: the first screen does not wait for it.
    new AfterFirstPaint(window, [this, window] { attachMenuBar(window); });
}

void MacAppCommands::attachMenuBar(QWidget* window)
{
    auto* bar = new QMenuBar(window);
    bar->setNativeMenuBar(true);
    for (QMenu* menu : menus_)
        bar->addMenu(menu);
    // Without a desktop menu bar the menus would cover the content; the shortcuts stay.
    if (!bar->isNativeMenuBar())
        bar->hide();
}

} // namespace keldra
