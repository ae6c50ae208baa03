/*
 * Draws the tab row from the application state and turns clicks, hovers and drags into calls on
 * that state. Adding, closing, selecting and moving tabs all go through AppState, and the row
 * catches up when the state's signals run sync. A sync first matches widgets to tabs, then hands
 * out looks, then places the widgets; the later two steps look widgets up by tab id, so they
 * depend on the first. Hover and drag changes take a shorter path and refresh the looks alone.
 */
#include "tabs/views/MacTabBarView.h"

#include "app/AccountState.h"
#include "app/AppState.h"
#include "app/Navigation.h"
#include "tabs/views/MacTabBarButton.h"
#include "tabs/views/MacTabBarTab.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/LayoutItems.h"
#include "ui/MacShellColors.h"
#include "ui/MotionPreference.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSet>

#include <algorithm>

namespace keldra {

namespace {

constexpr int iconButtonSide = 24;
constexpr int addButtonSide = 28;
constexpr int tabMoveMilliseconds = 200;

} // namespace

MacTabBarView::MacTabBarView(AppState& appState, QWidget* parent)
    : QWidget(parent)
    , appState_(&appState)
    , sidebarToggle_(new MacTabBarButton(QStringLiteral("sidebar.left"), 13, MacShellColors::quietForeground(),
                                         QSize(iconButtonSide, iconButtonSide), this))
    , back_(new MacTabBarButton(QStringLiteral("chevron.left"), 12, MacShellColors::quietForeground(),
                                QSize(iconButtonSide, iconButtonSide), this))
    , forward_(new MacTabBarButton(QStringLiteral("chevron.right"), 12, MacShellColors::quietForeground(),
                                   QSize(iconButtonSide, iconButtonSide), this))
    , add_(new MacTabBarButton(QStringLiteral("plus"), 11, MacShellColors::faintForeground(),
                               QSize(addButtonSide, addButtonSide), this))
{
    setFixedHeight(tabBarHeight);
    setAcceptDrops(true);
    sidebarToggle_->setObjectName(QStringLiteral("tabbar-sidebar-toggle"));
    sidebarToggle_->setAccessibleName(QStringLiteral("Toggle Sidebar"));
    back_->setObjectName(QStringLiteral("tabbar-back"));
    back_->setAccessibleName(QStringLiteral("Back"));
    forward_->setObjectName(QStringLiteral("tabbar-forward"));
    forward_->setAccessibleName(QStringLiteral("Forward"));
    add_->setObjectName(QStringLiteral("tabbar-add"));
    add_->setAccessibleName(QStringLiteral("New Tab"));
    // The state is held by QPointer, which turns null when the state is destroyed, so a click
    // arriving after that does nothing.
    connect(sidebarToggle_, &QAbstractButton::clicked, this, [this] {
        if (appState_)
            appState_->navigation().setSidebarCollapsed(!appState_->navigation().sidebarCollapsed());
    });
    connect(back_, &QAbstractButton::clicked, this, [this] {
        if (appState_)
            appState_->goBack();
    });
    connect(forward_, &QAbstractButton::clicked, this, [this] {
        if (appState_)
            appState_->goForward();
    });
    connect(add_, &QAbstractButton::clicked, this, &MacTabBarView::addTab);

    for (auto changed : {&AppState::tabsChanged, &AppState::activeTabIdChanged, &AppState::navHistoryChanged,
                         &AppState::navHistoryIndexChanged})
        connect(&appState, changed, this, &MacTabBarView::sync);
    for (auto changed : {&AccountState::isRecordingChanged, &AccountState::recordingTabIdChanged})
        connect(&appState.account(), changed, this, &MacTabBarView::sync);
    connect(&appState.navigation(), &Navigation::sidebarCollapsedChanged, this, &MacTabBarView::sync);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    sync();
}

QSize MacTabBarView::sizeHint() const
{
    return {600, tabBarHeight};
}

int MacTabBarView::tabWidth(int rowWidth, int tabCount)
{
    // The fixed parts take 32 + 64 + 36 = 132. A row of 932 with 5 tabs gives 800 / 5 = 160 each;
    // with 2 tabs 400 is cut to 200. When the share drops below 28 the minimum wins over fitting
    // the row. Counting no tabs as one avoids a division by zero.
    const int available = rowWidth - sidebarToggleWidth - navAreaWidth - addButtonWidth;
    return std::clamp(available / std::max(tabCount, 1), minTabWidth, maxTabWidth);
}

std::pair<MacSection, QString> MacTabBarView::newTabFor(MacSection selected)
{
    // Work opens a tab of the write section, not of its own. The sections without a special tab
    // are listed instead of using a default, so a compiler that checks enum switches can point out
    // a newly added one.
    switch (selected) {
    case MacSection::memories:
        return {MacSection::memories, QStringLiteral("Memories")};
    case MacSection::work:
        return {MacSection::write, QStringLiteral("New Document")};
    case MacSection::debug:
        return {MacSection::debug, QStringLiteral("Inspector")};
    case MacSection::home:
    case MacSection::write:
    case MacSection::read:
    case MacSection::tasks:
    case MacSection::email:
    case MacSection::person:
        break;
    }
    return {MacSection::home, QStringLiteral("Conversations")};
}

MacTabBarTab* MacTabBarView::tabView(const QString& tabId) const
{
    const auto found = tabViews_.find(tabId);
    return found == tabViews_.end() ? nullptr : found->second;
}

void MacTabBarView::addTab()
{
    if (!appState_)
        return;
    const auto [section, title] = newTabFor(appState_->navigation().selectedSection());
    appState_->openTab(section, std::nullopt, title, MacViewHint::default_);
}

void MacTabBarView::sync()
{
    if (!appState_)
        return;
    // With three history entries and index 2, back is enabled and forward is not, as 2 < 2 fails.
    // An empty history at index 0 disables both, since the size is signed and 0 < -1 is false.
    const int index = appState_->navHistoryIndex();
    back_->setEnabled(index >= 1);
    forward_->setEnabled(index < appState_->navHistory().size() - 1);
    syncTabs();
    refreshLooks();
    layoutRow();
}

// Keeps one widget per tab id, so a tab being dragged keeps its widget (and the pointer grab)
// while the order changes under it.
void MacTabBarView::syncTabs()
{
    // Builds the next map beside the current one: tabView still searches the old map during the
    // loop, so a known id gets its old widget back and only a new id creates and connects one.
    std::map<QString, MacTabBarTab*> kept;
    std::vector<MacTabBarTab*> added;
    for (const MacTab& tab : appState_->tabs()) {
        MacTabBarTab* view = tabView(tab.id);
        if (!view) {
            view = new MacTabBarTab(tab.id, this);
            // The handlers outlive this loop, so they capture a copy of the id and not the
            // reference to the tab.
            const QString id = tab.id;
            connect(view, &QAbstractButton::clicked, this, [this, id] {
                if (appState_)
                    appState_->selectTab(id);
            });
            connect(view, &MacTabBarTab::closeRequested, this, [this, id] {
                if (appState_)
                    appState_->closeTab(id);
            });
            // Qt sends the leave event of the old widget before the enter event of the new one, so
            // the clearing on leave does not wipe out the hover of the next tab.
            connect(view, &MacTabBarTab::hoverChanged, this, [this, id](bool hovered) {
                if (hovered)
                    setHoveredTabId(id);
                else
                    setHoveredTabId(std::nullopt);
            });
            connect(view, &MacTabBarTab::dragStarted, this, [this, id] {
                // The drag starts over its own tab, which therefore counts as already entered.
                enteredTabId_ = id;
                setDraggedTabId(id);
            });
            connect(view, &MacTabBarTab::dragMoved, this, [this, id](QPoint position) { followDrag(id, position); });
            connect(view, &MacTabBarTab::dragEnded, this, [this] { setDraggedTabId(std::nullopt); });
            connect(view, &MacTabBarTab::dragCancelled, this, [this] { setDraggedTabId(std::nullopt); });
            added.push_back(view);
        }
        view->setTab(tab);
        kept.emplace(tab.id, view);
    }
    // After the swap, kept holds the previous widgets, and those whose id is no longer in
    // tabViews_ are discarded below.
    std::swap(tabViews_, kept);
    if (hoveredTabId_ && !tabViews_.contains(*hoveredTabId_))
        hoveredTabId_.reset();
    // Hidden and shown only once the bar holds exactly the new tabs: a tab that appears or goes
    // under the pointer reports its hover at once, and the bar then draws every tab's look.
    for (const auto& [id, view] : kept) {
        if (!tabViews_.contains(id))
            discardWidget(view);
    }
    for (MacTabBarTab* view : added)
        view->show();
}

void MacTabBarView::refreshLooks()
{
    if (!appState_)
        return;
    const QList<MacTab>& tabs = appState_->tabs();
    const AccountState& account = appState_->account();
    // A recording tab id counts only while recording is on. Otherwise this is empty and compares
    // unequal to each tab's id.
    const std::optional<QString> recordingTab = account.isRecording() ? account.recordingTabId() : std::nullopt;
    if (recordingTab && tabViews_.contains(*recordingTab))
        isTabRecordingPulse_ = true;
    for (const MacTab& tab : tabs) {
        // The widget is used unchecked: each tab in the state must have been through syncTabs
        // before looks are refreshed.
        MacTabBarTab* view = tabView(tab.id);
        const bool recording = recordingTab == tab.id;
        view->setLook({.active = appState_->activeTabId() == tab.id,
                       .hovered = hoveredTabId_ == tab.id,
                       .recording = recording,
                       .dragged = draggedTabId_ == tab.id,
                       .closable = tabs.size() >= 2 && !recording,
                       .pulse = isTabRecordingPulse_});
    }
}

void MacTabBarView::layoutRow()
{
    if (!appState_)
        return;
    const auto centred = [](int side) { return (tabBarHeight - side) / 2; };
    // The running x goes 8, 40, 66 for the three buttons and reaches 94, where the tabs start.
    // followDrag measures from the same tabsLeft_, so a change to these gaps carries over to the
    // drag.
    int x = 8;
    sidebarToggle_->move(x, centred(iconButtonSide));
    x += iconButtonSide + 8;
    back_->move(x, centred(iconButtonSide));
    x += iconButtonSide + 2;
    forward_->move(x, centred(iconButtonSide));
    x += iconButtonSide + 4;
    tabsLeft_ = x;
    QStringList order;
    for (const MacTab& tab : appState_->tabs())
        order << tab.id;
    // Only a new order of the same tabs moves them; anything else places them at once.
    const bool reordered = order != laidOutOrder_ && QSet(order.begin(), order.end()) ==
                                                         QSet(laidOutOrder_.begin(), laidOutOrder_.end());
    // Going from A, B, C to B, A, C slides; going to A, C does not, because the sets differ. The
    // comparison needs the previous order, so laidOutOrder_ is replaced only after it.
    const bool animated = reordered && isVisible() && !MotionPreference::shared().reduceMotion();
    laidOutOrder_ = order;
    const int w = tabWidth(width(), int(order.size()));
    for (const QString& id : order) {
        MacTabBarTab* view = tabView(id);
        view->setTabWidth(w);
        placeTab(view, QPoint(x, 0), animated);
        x += w;
    }
    x += 4;
    add_->move(x, centred(addButtonSide));
}

// A reordered tab slides to its place over 0.2 seconds; a newer place takes over from where it is.
void MacTabBarView::placeTab(MacTabBarTab* view, QPoint position, bool animated)
{
    // The animation is a named child of the tab, so each tab reuses a single one and it is deleted
    // along with the tab.
    auto* slide = view->findChild<QPropertyAnimation*>(QStringLiteral("tab-move"), Qt::FindDirectChildrenOnly);
    if (!animated || view->pos() == position) {
        // A slide left running would move the tab away again from the place set here.
        if (slide)
            slide->stop();
        view->move(position);
        return;
    }
    if (!slide) {
        slide = new QPropertyAnimation(view, "pos", view);
        slide->setObjectName(QStringLiteral("tab-move"));
        slide->setDuration(tabMoveMilliseconds);
        slide->setEasingCurve(Easing::easeInOut());
    }
    slide->stop();
    slide->setStartValue(view->pos());
    slide->setEndValue(position);
    slide->start();
}

void MacTabBarView::setHoveredTabId(std::optional<QString> tabId)
{
    if (tabId == hoveredTabId_)
        return;
    hoveredTabId_ = std::move(tabId);
    refreshLooks();
}

void MacTabBarView::setDraggedTabId(std::optional<QString> tabId)
{
    // Done ahead of the equality check, so the entered tab is forgotten even if no dragged tab was
    // set.
    if (!tabId)
        enteredTabId_.reset();
    if (tabId == draggedTabId_)
        return;
    draggedTabId_ = std::move(tabId);
    refreshLooks();
}

// Entering another tab moves the dragged tab to its place; staying over one tab does nothing more.
void MacTabBarView::followDrag(const QString& tabId, QPoint globalPosition)
{
    if (!appState_ || draggedTabId_ != tabId)
        return;
    // The pointer is over the tab whose place it is in, not over one sliding past beneath it.
    const QPoint position = mapFromGlobal(globalPosition);
    const QList<MacTab>& tabs = appState_->tabs();
    const int w = tabWidth(width(), int(tabs.size()));
    std::optional<QString> over;
    // At width 932 with 5 tabs of 160 starting at 94, x = 300 gives 206 / 160 = slot 1, the second
    // tab, and x = 894 gives slot 5, past the last. Points left of the tabs must be excluded
    // first: integer division rounds toward zero, so x = 50 would give slot 0.
    if (position.y() >= 0 && position.y() < height() && position.x() >= tabsLeft_) {
        if (const int slot = (position.x() - tabsLeft_) / w; slot < tabs.size())
            over = tabs.at(slot).id;
    }
    if (!over || over == enteredTabId_)
        return;
    // Recorded before moveTab, whose change signals can run sync. If the move puts the dragged tab
    // under the pointer, the next mouse move records the dragged tab's own id without moving
    // anything, so crossing back over the other tab counts as a new entry.
    enteredTabId_ = over;
    if (*over != tabId)
        appState_->moveTab(tabId, *over);
}

void MacTabBarView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasText()) {
        // Paired with accept and not acceptProposedAction, which would put the proposed action
        // back in place of the move.
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
}

void MacTabBarView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasText()) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
}

// A text dropped on the bar is accepted and never read.
void MacTabBarView::dropEvent(QDropEvent* event)
{
    setDraggedTabId(std::nullopt);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void MacTabBarView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The order is the one last laid out, so the tabs take their new widths and places at once,
    // without sliding.
    layoutRow();
}

void MacTabBarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The colour is fetched on each paint, so the update connected to Appearance::changed is
    // enough to repaint with the current one.
    painter.fillRect(rect(), MacShellColors::chromeBackground().current());
}

} // namespace keldra
