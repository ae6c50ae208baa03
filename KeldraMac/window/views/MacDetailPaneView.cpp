/*
 * Keeps the detail column in step with the app's tabs, the recording and the navigation. Signals
 * from these lead to refresh, which recomputes the state from scratch: toolbar visibility first,
 * then the recording layer, then the content. Content is rebuilt when its identity string changes,
 * while the recording screen is tied to the session id. Both are children of contentArea_ that no
 * layout manages, so an event filter sizes them.
 */
#include "window/views/MacDetailPaneView.h"

#include "app/AccountState.h"
#include "app/AppState.h"
#include "app/MacTabSession.h"
#include "app/Navigation.h"
#include "tabs/views/MacTabBarView.h"
#include "ui/Appearance.h"
#include "ui/Fade.h"
#include "ui/MacShellColors.h"
#include "ui/Palette.h"
#include "ui/ScreenRegistry.h"
#include "window/views/MacDetailPlaceholderView.h"
#include "window/views/MacDetailToolbarView.h"

#include <QPainter>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int recordingFadeMilliseconds = 200;

QWidget* makeDivider(QWidget* parent)
{
    auto* divider = new QWidget(parent);
    divider->setObjectName(QStringLiteral("detail-divider"));
    divider->setFixedHeight(1);
    // Without this the Window colour that restyle puts in the divider's palette would not be
    // painted.
    divider->setAutoFillBackground(true);
    return divider;
}

} // namespace

MacDetailPaneView::MacDetailPaneView(const MacViewEnvironment& env, QWidget* parent)
    : QWidget(parent)
    , env_(env)
    , tabBar_(new MacTabBarView(env_.appState, this))
    , toolbar_(new MacDetailToolbarView(env_, this))
    , toolbarDivider_(makeDivider(this))
    , contentArea_(new QWidget(this))
{
    setObjectName(QStringLiteral("detail-pane"));
    setMinimumWidth(400);
    // Its paint covers it with the opaque window background: the window behind it is then not
    // filled again under it at every repaint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(tabBar_);
    stack->addWidget(makeDivider(this));
    stack->addWidget(toolbar_);
    stack->addWidget(toolbarDivider_);
    stack->addWidget(contentArea_, 1);
    // The screens placed in this area are in no layout, so its resize events have to be watched to
    // keep them filling it.
    contentArea_->installEventFilter(this);

    AppState& appState = env_.appState;
    for (auto changed : {&AppState::activeTabIdChanged, &AppState::tabsChanged, &AppState::tabSessionsChanged})
        connect(&appState, changed, this, &MacDetailPaneView::refresh);
    for (auto changed : {&AccountState::isRecordingChanged, &AccountState::recordingTabIdChanged,
                         &AccountState::recordingSessionIdChanged})
        connect(&env_.account, changed, this, &MacDetailPaneView::refresh);
    connect(&env_.navigation, &Navigation::selectedSectionChanged, this, &MacDetailPaneView::refresh);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacDetailPaneView::restyle);
    // The signals connected above report later changes only; these two calls set up the first
    // state.
    restyle();
    refresh();
}

QString MacDetailPaneView::screenIdentity(const MacTab& tab)
{
    // A home tab keeps its chat as the chat's item changes.
    if (tab.section == MacSection::home)
        return tab.id;
    // Tab "t1" showing item "i9" gives "t1-i9-" followed by the hint's raw text, so another item
    // or hint in the same tab counts as a different screen.
    return tab.id + QLatin1Char('-') + tab.itemId.value_or(QString()) + QLatin1Char('-') +
           mac_view_hint::toRaw(tab.viewHint);
}

bool MacDetailPaneView::showsToolbar(const std::optional<MacTab>& tab, bool showingRecordingTab)
{
    if (!tab || !tab->itemId || showingRecordingTab)
        return false;
    // The switch lists the sections without a default, so a compiler can warn when a new one is
    // not placed here.
    switch (tab->section) {
    case MacSection::home:
    case MacSection::work:
    case MacSection::tasks:
    case MacSection::email:
    case MacSection::person:
        break;
    case MacSection::memories:
    case MacSection::write:
    case MacSection::read:
    case MacSection::debug:
        return false;
    }
    return tab->viewHint == MacViewHint::default_ || tab->viewHint == MacViewHint::plan;
}

void MacDetailPaneView::refresh()
{
    const bool toolbar = showsToolbar(env_.appState.activeTab(), env_.appState.isShowingRecordingTab());
    toolbar_->setVisible(toolbar);
    toolbarDivider_->setVisible(toolbar);
    refreshRecordingLayer();
    refreshContent();
}

MacSection MacDetailPaneView::currentSection() const
{
    // With no active tab, the section selected in the navigation decides which start screen
    // appears.
    const std::optional<MacTab> tab = env_.appState.activeTab();
    return tab ? tab->section : env_.navigation.selectedSection();
}

// The recording screen lives as long as the recording session; it is shown only while its tab is
// the active one and otherwise kept, hidden, with its state.
void MacDetailPaneView::refreshRecordingLayer()
{
    const AppState& appState = env_.appState;
    const AccountState& account = env_.account;
    if (!account.isRecording()) {
        dropRecordingLayer(true);
        return;
    }
    const bool showing = appState.isShowingRecordingTab();
    // Read before the drop below, so that replacing one session's screen with the next one's does
    // not count as entering and shows without a fade.
    const bool entering = !recording_;
    if (recording_ && recordingSession_ != account.recordingSessionId())
        dropRecordingLayer(false);
    if (!recording_) {
        // If the registry makes no screen, recording_ stays null and the next refresh asks again.
        recording_ = ScreenRegistry::shared().makeRecordingScreen(env_, showing, contentArea_);
        if (!recording_)
            return;
        recordingSession_ = account.recordingSessionId();
        recording_->setGeometry(contentArea_->rect());
    }
    // Set by name, so the pane can tell the screen whether it is showing without knowing its type.
    recording_->setProperty("isActive", showing);
    recording_->setVisible(showing);
    if (showing && entering) {
        // The zero-length fade makes the screen transparent first, so that the second has
        // something to fade in from.
        fade::to(recording_, 0, 0);
        fade::to(recording_, 1, recordingFadeMilliseconds);
    }
}

void MacDetailPaneView::dropRecordingLayer(bool animated)
{
    if (!recording_)
        return;
    QPointer<QWidget> leaving = recording_;
    // Cleared before the fade ends, so a recording started meanwhile gets a screen of its own
    // while the old one is still leaving.
    recording_ = nullptr;
    // A screen that is not visible has nothing to fade and is deleted at once.
    if (!animated || !leaving->isVisible()) {
        delete leaving;
        return;
    }
    // While it fades, the old screen lets clicks through to what lies beneath it. The callback
    // holds a QPointer, so if the parent has deleted the screen by then, the delete acts on null
    // and does nothing.
    leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
    fade::to(leaving, 0, recordingFadeMilliseconds, [leaving] { delete leaving; });
}

void MacDetailPaneView::refreshContent()
{
    const AppState& appState = env_.appState;
    if (appState.isShowingRecordingTab()) {
        // Deleting the widget makes the QPointer null by itself. The identity has to be reset by
        // hand, or returning to the same tab would match it and leave the area empty.
        delete content_;
        contentIdentity_.reset();
        return;
    }
    const std::optional<MacTab> tab = appState.activeTab();
    // A tab whose session is not there is treated like one without an item and gets the empty
    // state.
    const std::shared_ptr<MacTabSession> session = tab ? appState.tabSession(tab->id) : nullptr;
    const bool hasItem = tab && session && tab->itemId;
    // An empty page belongs to its tab too: another tab's is built afresh, as its screen would be.
    const QString identity = hasItem ? QStringLiteral("screen:") + screenIdentity(*tab)
                                     : QStringLiteral("empty:") + mac_section::toRaw(currentSection()) +
                                           QLatin1Char(':') + (tab ? tab->id : QString());
    // Refresh runs for many signals that do not concern the content; an equal identity keeps the
    // present screen and what the user did in it.
    if (contentIdentity_ == identity)
        return;
    delete content_;
    // Stored before the screen is made, so a null result is remembered too and is not asked for
    // again until the identity changes.
    contentIdentity_ = identity;
    content_ = hasItem ? ScreenRegistry::shared().makeItemScreen(env_, *tab, session, contentArea_)
                       : makeEmptyState(currentSection());
    if (!content_)
        return;
    content_->setGeometry(contentArea_->rect());
    content_->show();
}

// A section's start screen, or the window's own prompt where its feature registers none.
QWidget* MacDetailPaneView::makeEmptyState(MacSection section)
{
    if (QWidget* screen = ScreenRegistry::shared().makeStartScreen(section, env_, contentArea_))
        return screen;
    switch (section) {
    case MacSection::read:
        return new MacDetailPlaceholderView(QStringLiteral("book"), QStringLiteral("Select a thread"), contentArea_);
    case MacSection::tasks:
        return new MacDetailPlaceholderView(QStringLiteral("checkmark.square"), QStringLiteral("Select a task"),
                                            contentArea_);
    case MacSection::email:
        return new MacDetailPlaceholderView(QStringLiteral("mail.stack"), QStringLiteral("Select an email"),
                                            contentArea_);
    case MacSection::person:
        return new MacDetailPlaceholderView(QStringLiteral("person.crop.circle"), QStringLiteral("Select a person"),
                                            contentArea_);
    case MacSection::home:
    case MacSection::memories:
    case MacSection::work:
    case MacSection::write:
    case MacSection::debug:
        break;
    }
    // These sections have no prompt here, so without a registered start screen the area stays
    // blank.
    return nullptr;
}

void MacDetailPaneView::placeLayers()
{
    if (recording_)
        recording_->setGeometry(contentArea_->rect());
    if (content_) {
        content_->setGeometry(contentArea_->rect());
        // A running recording's hidden screen can share the area, so the tab's content is kept on
        // top.
        content_->raise();
    }
}

// Both layers fill the content area.
bool MacDetailPaneView::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends the resize event after the new geometry is set, so rect() is already the new size.
    // The event is passed on, not consumed.
    if (watched == contentArea_ && event->type() == QEvent::Resize)
        placeLayers();
    return QWidget::eventFilter(watched, event);
}

void MacDetailPaneView::restyle()
{
    // Finds both dividers by their shared object name, since only the one under the toolbar is
    // kept in a member. Dividers of the same name deeper in the screens are left alone.
    for (QWidget* divider : findChildren<QWidget*>(QStringLiteral("detail-divider"), Qt::FindDirectChildrenOnly)) {
        QPalette palette = divider->palette();
        palette.setColor(QPalette::Window, Palette::separator());
        divider->setPalette(palette);
    }
    update();
}

void MacDetailPaneView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The whole rectangle has to be filled: under WA_OpaquePaintEvent Qt does not clear it first,
    // and gaps would show old pixels.
    painter.fillRect(rect(), Palette::windowBackground());
}

} // namespace keldra
