#include "app/views/MacAppCommands.h"

#include "app/AppModel.h"
#include "app/AppState.h"
#include "app/KeldraMacApp.h"
#include "app/MacAppDelegate.h"
#include "app/Navigation.h"
#include "launch/DirectUpdater.h"
#include "launch/views/CheckForUpdatesMenuItem.h"
#include "launcher/LauncherController.h"
#include "ui/ShortcutText.h"
#include "work/PlanContainers.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <optional>
#include <tuple>

namespace keldra {

namespace {

const std::pair<ImportMenuChoice, const char*> importChoices[] = {
    {ImportMenuChoice::audio, "Audio File…"},
    {ImportMenuChoice::notes, "Notes File…"},
    {ImportMenuChoice::transcript, "Transcription File…"},
    {ImportMenuChoice::document, "Document File…"},
    {ImportMenuChoice::notebook, "Jupyter Notebook…"},
};

// The text editing commands of the focused field, by the slot every Qt text field has.
const std::tuple<const char*, const char*, QKeyCombination> editingCommands[] = {
    {"Undo", "undo()", Qt::CTRL | Qt::Key_Z},
    {"Redo", "redo()", Qt::CTRL | Qt::SHIFT | Qt::Key_Z},
    {nullptr, nullptr, {}},
    {"Cut", "cut()", Qt::CTRL | Qt::Key_X},
    {"Copy", "copy()", Qt::CTRL | Qt::Key_C},
    {"Paste", "paste()", Qt::CTRL | Qt::Key_V},
    {"Select All", "selectAll()", Qt::CTRL | Qt::Key_A},
};

const std::tuple<const char*, int, Qt::Key> tabSteps[] = {
    {"Next Tab", 1, Qt::Key_BracketRight},
    {"Previous Tab", -1, Qt::Key_BracketLeft},
};

// The tab step of Ctrl+Shift+] or Ctrl+Shift+[, whichever way the platform reports the press: as
// the bracket, or as the brace that Shift makes of it on most layouts (xkb reports the brace).
std::optional<int> tabStepOf(const QKeyEvent& event)
{
    if ((event.modifiers() & ~Qt::KeypadModifier) != (Qt::ControlModifier | Qt::ShiftModifier))
        return std::nullopt;
    switch (event.key()) {
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return 1;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return -1;
    default:
        return std::nullopt;
    }
}

QKeySequence keys(QKeyCombination combination)
{
    return QKeySequence(combination);
}

// The title with an access key on its first letter that no other entry of the menu has taken.
QString withAccessKey(const QString& title, const QMenu& menu)
{
    QString taken;
    for (const QAction* action : menu.actions()) {
        const QString text = action->text();
        const qsizetype at = text.indexOf(u'&');
        if (at >= 0 && at + 1 < text.size())
            taken += text[at + 1].toLower();
    }
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (title[i].isLetter() && !taken.contains(title[i].toLower()))
            return QString(title).insert(i, u'&');
    }
    return title;
}

bool hasSlot(const QWidget* widget, const char* slot)
{
    return widget && widget->metaObject()->indexOfSlot(slot) >= 0;
}

} // namespace

MacAppCommands::MacAppCommands(KeldraMacApp& app, QObject* parent)
    : QObject(parent), app_(app)
{
    buildFileMenu();
    buildEditMenu();
    buildViewMenu();
    buildWindowMenu();
    buildHelpMenu();
    AppModel& model = app_.model();
    connect(&model.authState(), &AuthState::isAuthenticatedChanged, this, &MacAppCommands::updateEnabled);
    for (auto signal : {&AppState::tabsChanged, &AppState::activeTabIdChanged})
        connect(&model.appState(), signal, this, &MacAppCommands::updateEnabled);
    connect(&model.appState().navigation(), &Navigation::settingsSectionChanged, this, &MacAppCommands::updateEnabled);
    updateEnabled();
    qApp->installEventFilter(this);
}

MacAppCommands::~MacAppCommands()
{
    qDeleteAll(menus_);
}

QAction* MacAppCommands::add(QMenu* menu, const QString& title, QList<QKeySequence> shortcuts, std::function<void()> run)
{
    QAction* action = menu->addAction(withAccessKey(title, *menu));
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

QMenu* MacAppCommands::addMenu(const QString& title)
{
    auto* menu = new QMenu(title);
    menus_.append(menu);
    return menu;
}

void MacAppCommands::buildFileMenu()
{
    QMenu* menu = addMenu(QStringLiteral("&File"));
    LauncherController* launcher = app_.model().launcher();
    add(menu, QStringLiteral("Create New"), {keys(Qt::CTRL | Qt::Key_N)},
        [launcher] { launcher->present(LauncherMode::create); });
    add(menu, QStringLiteral("Import…"), {keys(Qt::CTRL | Qt::SHIFT | Qt::Key_I)},
        [launcher] { launcher->present(LauncherMode::importFile); });
    importMenu_ = menu->addMenu(withAccessKey(QStringLiteral("Import"), *menu));
    for (const auto& [choice, title] : importChoices)
        add(importMenu_, QString::fromUtf8(title), {}, [this, choice = choice] { app_.importFromMenu(choice); });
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
    // The window takes these keys itself (eventFilter) and the entries only name them: a press of
    // Ctrl+Shift+] is also Ctrl+} to Qt, so a shortcut per form would make one press match twice,
    // which Qt refuses as ambiguous.
    for (const auto& [title, step, key] : tabSteps) {
        QAction* action = add(menu, QLatin1String(title), {}, [this, step = step] {
            if (!app_.model().appState().navigation().settingsSection())
                app_.cycleTab(step);
        });
        action->setText(action->text() + u'\t' + ShortcutText::of(Qt::CTRL | Qt::SHIFT | key));
    }
    menu->addSeparator();
    QAction* quit = add(menu, QStringLiteral("Quit Keldra"), {keys(Qt::CTRL | Qt::Key_Q)},
                        [this] { app_.delegate().requestTermination(); });
    // Found by this name by windows that lie over the main window and must still let the user quit.
    quit->setObjectName(QStringLiteral("quit-keldra"));
}

// The editing entries name the keys the focused field already answers to and bind none, so no
// shortcut of the window competes with the field's own.
void MacAppCommands::buildEditMenu()
{
    QMenu* menu = addMenu(QStringLiteral("&Edit"));
    QList<std::pair<QAction*, const char*>> editing;
    for (const auto& [title, slot, combination] : editingCommands) {
        if (!title) {
            menu->addSeparator();
            continue;
        }
        QAction* action = add(menu, QLatin1String(title), {}, [slot = slot] {
            if (QWidget* focused = QApplication::focusWidget(); hasSlot(focused, slot))
                QMetaObject::invokeMethod(focused, QByteArray(slot).chopped(2).constData());
        });
        action->setText(action->text() + u'\t' + ShortcutText::of(combination));
        editing.append({action, slot});
    }
    connect(menu, &QMenu::aboutToShow, this, [editing] {
        for (const auto& [action, slot] : editing)
            action->setEnabled(hasSlot(QApplication::focusWidget(), slot));
    });
    menu->addSeparator();
    add(menu, QStringLiteral("Settings…"), {keys(Qt::CTRL | Qt::Key_Comma)},
        [this] { app_.model().appState().navigation().openSettings(); });
}

void MacAppCommands::buildViewMenu()
{
    QMenu* menu = addMenu(QStringLiteral("&View"));
    AppState& state = app_.model().appState();
    // Home and Memories only select the section: the sidebar and the list follow, the active tab
    // stays. Work switches as the sidebar's item does.
    for (const auto& [title, key, section] : {std::tuple{"Home", Qt::Key_1, MacSection::home},
                                              std::tuple{"Memories", Qt::Key_2, MacSection::memories}}) {
        add(menu, QLatin1String(title), {keys(Qt::CTRL | key)}, [this, &state, section = section] {
            closeOverlay();
            state.navigation().setSelectedSection(section);
        });
    }
    add(menu, QStringLiteral("Work"), {keys(Qt::CTRL | Qt::Key_3)},
        [&state] { state.switchToSection(MacSection::work); });
    add(menu, QStringLiteral("Go to Plan"), {keys(Qt::CTRL | Qt::ALT | Qt::Key_Up)}, [&state] {
        if (!state.navigation().settingsSection() && state.activeTabId())
            PlanContainers(state).openPlanContainer(*state.activeTabId());
    });
    menu->addSeparator();
    LauncherController* launcher = app_.model().launcher();
    add(menu, QStringLiteral("Search"), {keys(Qt::CTRL | Qt::Key_K)},
        [launcher] { launcher->present(LauncherMode::search); });
    add(menu, QStringLiteral("Find in Keldra"), {keys(Qt::CTRL | Qt::Key_F)},
        [launcher] { launcher->present(LauncherMode::search); });
}

void MacAppCommands::buildWindowMenu()
{
    QMenu* menu = addMenu(QStringLiteral("&Window"));
    add(menu, QStringLiteral("Minimize"), {}, [] {
        if (QWidget* window = QApplication::activeWindow())
            window->showMinimized();
    });
    add(menu, QStringLiteral("Maximize"), {}, [] {
        if (QWidget* window = QApplication::activeWindow())
            window->setWindowState(window->windowState() ^ Qt::WindowMaximized);
    });
}

void MacAppCommands::buildHelpMenu()
{
    QMenu* menu = addMenu(QStringLiteral("&Help"));
    add(menu, QStringLiteral("About Keldra"), {},
        [this] { app_.model().appState().navigation().openSettings(MacSettingsSection::about); });
    new CheckForUpdatesMenuItem(*add(menu, QStringLiteral("Check for Updates…"), {}, [] {}), DirectUpdater::shared());
}

QList<QMenu*> MacAppCommands::menus() const
{
    return menus_;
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
    windows_.removeAll(nullptr);
    windows_.append(window);
    for (QMenu* menu : menus_)
        window->addActions(menu->actions());
    window->addActions(importMenu_->actions());
    attachMenuBar(window);
}

// Closing and stepping through tabs belong to the window, whatever has focus there: no screen's
// claim on the keys keeps them. Refusing every view the close keys lets the window's shortcut take
// them; the tab steps are claimed at the override and run on the press that follows. A filter
// installed later, as the hot key recorder's while it listens, still comes first.
bool MacAppCommands::eventFilter(QObject* watched, QEvent* event)
{
    const bool override = event->type() == QEvent::ShortcutOverride;
    if ((!override && event->type() != QEvent::KeyPress) || !watched->isWidgetType()
        || !windows_.contains(static_cast<QWidget*>(watched)->window()))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (const std::optional<int> step = tabStepOf(*key)) {
        if (!override)
            actions_.at(QLatin1String(*step > 0 ? "Next Tab" : "Previous Tab"))->trigger();
        event->accept();
        return true;
    }
    const QAction* close = actions_.at(QStringLiteral("Close Tab"));
    if (!override || !close->isEnabled() || !close->shortcuts().contains(QKeySequence(key->keyCombination())))
        return false;
    event->ignore();
    return true;
}

void MacAppCommands::attachMenuBar(QWidget* window)
{
    auto* bar = new QMenuBar(window);
    bar->setObjectName(QStringLiteral("main-menu-bar"));
    bar->setNativeMenuBar(true);
    for (QMenu* menu : menus_)
        bar->addMenu(menu);
    // Without a global menu bar on the desktop the window shows the menus above its content.
    if (!bar->isNativeMenuBar() && window->layout())
        window->layout()->setMenuBar(bar);
}

} // namespace keldra
