/*
 * Shows the active tab's title or, for a plan among the tasks, a breadcrumb, with the item's
 * commands on the right. Changes in tabs, email links, recents, workspaces and the work list lead
 * to render, which stores the active tab in drawnTab_ and redraws both sides from it. Buttons act
 * on that stored tab, while menu entries act on a copy taken when the menu was built. Server
 * changes run detached, so their coroutines hold copies and guarded pointers instead of relying on
 * the toolbar.
 */
#include "window/views/MacDetailToolbarView.h"

#include "app/AppState.h"
#include "app/DetailItemCommands.h"
#include "app/MacTabTitle.h"
#include "core/Detached.h"
#include "home/HomeViewModel.h"
#include "logging/AppLink.h"
#include "tabs/views/MacTabBarButton.h"
#include "ui/Appearance.h"
#include "ui/Color.h"
#include "ui/ExternalLinks.h"
#include "ui/Fonts.h"
#include "ui/MacMenuItemLabel.h"
#include "ui/MacShellColors.h"
#include "ui/MacWorkspaceSubmenu.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"
#include "work/PlanContainers.h"
#include "work/SharedWorkList.h"
#include "work/WorkListViewModel.h"
#include "work/views/MacWorkBreadcrumb.h"
#include "work/views/MacWorkMenuDialogs.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

constexpr char toolbarTag[] = "MacDetailToolbarView";
constexpr int iconPointSize = 13;
constexpr int moreSide = 24;
constexpr int copyLinkSide = 16;

Color gmailTextColor()
{
    return Color::adaptive(Color::fromHex(0x525252), 0xBEB6B0);
}

Color gmailFillColor()
{
    return Color::adaptive(Color::fromHex(0xF5F0EC), 0x2F2A26);
}

// The kind word of an item's web link.
std::optional<QString> linkKind(MacSection section)
{
    // Sections without a kind word have no link, and copyLink then does nothing for them.
    switch (section) {
    case MacSection::home:
        return QStringLiteral("chat");
    case MacSection::tasks:
        return QStringLiteral("tasks");
    default:
        return std::nullopt;
    }
}

bool hasCommands(MacSection section)
{
    // The one test for whether a section has item commands: it decides the visibility of the
    // buttons, whether a menu is made, and whether workspace and trash requests are sent.
    return DetailItemCommands::serves(section);
}

// Starts a server change without awaiting it. The toolbar neither reports nor retries a failure.
void startQuietly(std::function<QCoro::Task<void>()> change)
{
    // A coroutine lambda's captures live in the closure and not in the coroutine's frame, so the
    // closure handed to detach has to outlive the coroutine.
    detach(
        [change = std::move(change)]() -> QCoro::Task<void> {
            try {
                co_await change();
            } catch (...) {
            }
        },
        QLatin1String(toolbarTag));
}

// The title on the left: one line, cut with an ellipsis when the bar is narrow.
class TitleLabel : public QWidget {
public:
    explicit TitleLabel(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("detail-toolbar-title"));
        setFont(Fonts::system(13, QFont::Medium));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    const QString& text() const { return text_; }
    void setText(const QString& text)
    {
        // Render runs on many signals, often with the same title; returning here saves a layout
        // pass and a repaint.
        if (text == text_)
            return;
        text_ = text;
        setAccessibleName(text);
        // The size hint depends on the text, so the layout has to be told to ask for it again.
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // Rounding up and one spare pixel keep a title that fits from being cut by rounding: an
        // advance of 80.3 gives 81 + 1 = 82.
        return {int(std::ceil(metrics.horizontalAdvance(text_))) + 1, int(std::ceil(metrics.height()))};
    }
    // A minimum width of 0 lets the layout squeeze the title below its full length, which is when
    // the ellipsis appears.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(Palette::bodyInk());
        // Elided anew at each paint, from the present width, so text_ keeps the full title for the
        // size hint and for accessibility.
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text_, Qt::ElideRight, width()));
    }

private:
    QString text_;
};

// "Open in Gmail": symbol and text on a capsule, which is also where it takes clicks.
class GmailButton : public QAbstractButton {
public:
    static constexpr int horizontalPadding = 10;
    static constexpr int verticalPadding = 5;
    static constexpr int symbolSize = 12;
    static constexpr int symbolSpacing = 4;

    explicit GmailButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("detail-toolbar-gmail"));
        setText(QStringLiteral("Open in Gmail"));
        setToolTip(QStringLiteral("Open this email in Gmail"));
        setFont(Fonts::system(12, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // The taller of text and symbol sets the height: a font height of 15 gives 15 + 2 * 5 =
        // 25. The width is 20 + 12 + 4 = 36 plus the text's advance.
        const qreal contentHeight = std::max<qreal>(metrics.height(), symbolSize);
        return {int(std::ceil(2 * horizontalPadding + symbolSize + symbolSpacing + metrics.horizontalAdvance(text()))),
                int(std::ceil(contentHeight + 2 * verticalPadding))};
    }

protected:
    // Testing the painted shape leaves the empty corners outside the rounded ends unclickable.
    bool hitButton(const QPoint& position) const override { return capsule().contains(position); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(capsule(), gmailFillColor().current());
        const QColor ink = gmailTextColor().current();
        const QPixmap symbol = Symbols::pixmap(QStringLiteral("arrow.up.right.square"), symbolSize, ink, devicePixelRatioF());
        painter.drawPixmap(QPointF(horizontalPadding, (height() - symbolSize) / 2.0), symbol);
        painter.setPen(ink);
        // The text starts at 10 + 12 + 4 = 26, matching the sum in sizeHint; a change to one has
        // to be made in the other.
        const qreal textLeft = horizontalPadding + symbolSize + symbolSpacing;
        painter.drawText(QRectF(textLeft, 0, width() - textLeft - horizontalPadding + 1, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    QPainterPath capsule() const
    {
        QPainterPath path;
        // A radius of half the height turns both ends into half circles, whatever the font makes
        // of the height.
        const qreal radius = height() / 2.0;
        path.addRoundedRect(QRectF(rect()), radius, radius);
        return path;
    }
};

} // namespace

MacDetailToolbarView::MacDetailToolbarView(const MacViewEnvironment& env, QWidget* parent)
    : QWidget(parent)
    , env_(env)
    , row_(new QHBoxLayout(this))
    , title_(new TitleLabel(this))
    , right_(new QWidget(this))
    , copyLink_(new MacTabBarButton(QStringLiteral("square.and.arrow.up"), iconPointSize,
                                    MacShellColors::quietForeground(), QSize(copyLinkSide, copyLinkSide), right_))
    , more_(new MacTabBarButton(QStringLiteral("ellipsis"), iconPointSize, MacShellColors::quietForeground(),
                                QSize(moreSide, moreSide), right_))
    , gmail_(new GmailButton(right_))
{
    setObjectName(QStringLiteral("detail-toolbar"));
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    copyLink_->setObjectName(QStringLiteral("detail-toolbar-copy-link"));
    copyLink_->setToolTip(QStringLiteral("Copy link"));
    copyLink_->setAccessibleName(QStringLiteral("Copy link"));
    copyLink_->setCursor(Qt::PointingHandCursor);
    more_->setObjectName(QStringLiteral("detail-toolbar-more"));
    more_->setAccessibleName(QStringLiteral("More"));
    more_->setCursor(Qt::PointingHandCursor);
    connect(copyLink_, &QAbstractButton::clicked, this, qOverload<>(&MacDetailToolbarView::copyLink));
    connect(more_, &QAbstractButton::clicked, this, &MacDetailToolbarView::showMoreMenu);
    connect(gmail_, &QAbstractButton::clicked, this, qOverload<>(&MacDetailToolbarView::openInGmail));

    // The layout skips hidden controls together with their spacing, so whichever remain visible
    // close up without gaps.
    auto* controls = new QHBoxLayout(right_);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(12);
    controls->addWidget(copyLink_, 0, Qt::AlignVCenter);
    controls->addWidget(more_, 0, Qt::AlignVCenter);
    controls->addWidget(gmail_, 0, Qt::AlignVCenter);

    row_->setContentsMargins(16, 0, 16, 0);
    row_->setSpacing(8);
    row_->addWidget(title_, 0, Qt::AlignVCenter);
    // The stretch takes the spare width and so holds the title or breadcrumb at the left and the
    // controls at the right.
    row_->addStretch(1);
    row_->addWidget(right_, 0, Qt::AlignVCenter);

    AppState& state = env_.appState;
    for (auto changed : {&AppState::tabsChanged, &AppState::activeTabIdChanged, &AppState::emailTabLinksChanged})
        connect(&state, changed, this, &MacDetailToolbarView::render);
    // The work list's model can be replaced, so its own signal is connected in watchWorkList,
    // which runs again after each replacement.
    connect(&SharedWorkList::of(state), &SharedWorkList::modelChanged, this, &MacDetailToolbarView::watchWorkList);
    connect(&HomeViewModel::shared(state), &HomeViewModel::recentsChanged, this, &MacDetailToolbarView::render);
    connect(&HomeViewModel::shared(state), &HomeViewModel::workspacesChanged, this, &MacDetailToolbarView::render);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacDetailToolbarView::applyColors);
    // Also does the first render, so no separate call is needed here.
    watchWorkList();
}

MacDetailToolbarView::~MacDetailToolbarView() = default;

std::optional<QString> MacDetailToolbarView::shownTitle() const
{
    // The title is hidden while the breadcrumb stands in its place, and its label may still hold
    // an earlier tab's text.
    if (breadcrumb_)
        return std::nullopt;
    return static_cast<const TitleLabel*>(title_)->text();
}

QAbstractButton* MacDetailToolbarView::copyLinkButton() const
{
    return copyLink_;
}

QAbstractButton* MacDetailToolbarView::moreButton() const
{
    return more_;
}

QAbstractButton* MacDetailToolbarView::gmailButton() const
{
    return gmail_;
}

bool MacDetailToolbarView::isFavorite() const
{
    return drawnTab_ && isFavorite(*drawnTab_);
}

bool MacDetailToolbarView::isFavorite(const MacTab& tab) const
{
    if (!tab.itemId)
        return false;
    const std::vector<RecentItem>& recents = HomeViewModel::shared(env_.appState).recents();
    // The flag is looked up in the recents; an item that is not among them counts as not a
    // favourite.
    const auto found = std::find_if(recents.begin(), recents.end(),
                                    [&](const RecentItem& item) { return item.id == *tab.itemId; });
    return found != recents.end() && found->isFavorite;
}

void MacDetailToolbarView::watchWorkList()
{
    // Drops the connection to the previous model, so that one no longer triggers a render and a
    // model seen twice is not connected twice. On the first call there is nothing to drop, which
    // is harmless.
    disconnect(workListConnection_);
    if (const std::shared_ptr<WorkListViewModel>& model = SharedWorkList::of(env_.appState).model())
        workListConnection_ =
            connect(model.get(), &WorkListViewModel::snapshotChanged, this, &MacDetailToolbarView::render);
    // A different model, or none, can change whether the active tab counts as a plan, so the bar
    // is redrawn at once.
    render();
}

void MacDetailToolbarView::render()
{
    // Keeps the tab that is drawn, so a click acts on what the bar shows.
    drawnTab_ = env_.appState.activeTab();
    renderLeft(drawnTab_);
    renderRight(drawnTab_);
}

// The breadcrumb stays while it stands for the same tab and only shows the entry's new path, so
// that its menu state, and the confirmation or error of an action that changed the entry, live on.
void MacDetailToolbarView::renderLeft(const std::optional<MacTab>& tab)
{
    // The plan lookup is made for task tabs alone; other sections go straight to the plain title.
    const std::optional<WorkListItem> plan =
        tab && tab->section == MacSection::tasks ? PlanContainers(env_.appState).planContainerItem(tab) : std::nullopt;
    const bool keepsBreadcrumb = plan && breadcrumb_ && breadcrumb_->tabId() == tab->id;
    if (!keepsBreadcrumb) {
        delete breadcrumb_;
        // Cleared at once, because the code below and shownTitle both test this pointer to tell
        // which of the two is showing.
        breadcrumb_ = nullptr;
    }
    if (plan) {
        if (breadcrumb_) {
            breadcrumb_->setPath(*plan, std::nullopt);
        } else {
            breadcrumb_ = new MacWorkBreadcrumb(env_.appState, *plan, std::nullopt, tab->id,
                                                [this] { return workActions(env_); }, this);
            // Inserted at the front, because the title stays in the row, hidden, and is shown
            // again once no plan is active.
            row_->insertWidget(0, breadcrumb_, 0, Qt::AlignVCenter);
        }
        title_->hide();
        return;
    }
    // An empty tab title falls back to the one for its section, and with no tab the text stays
    // empty.
    QString title;
    if (tab)
        title = tab->title.isEmpty() ? mac_tab_title::forItem(tab->section) : tab->title;
    static_cast<TitleLabel*>(title_)->setText(title);
    title_->show();
}

void MacDetailToolbarView::renderRight(const std::optional<MacTab>& tab)
{
    const bool commands = tab && hasCommands(tab->section);
    copyLink_->setVisible(commands);
    more_->setVisible(commands);
    // Needs a link stored under the tab's id. One that arrives after the tab opened brings the
    // button in through emailTabLinksChanged.
    gmail_->setVisible(tab && tab->section == MacSection::email && env_.appState.emailTabLinks().contains(tab->id));
}

void MacDetailToolbarView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Palette::windowBackground());
}

void MacDetailToolbarView::applyColors()
{
    update();
    title_->update();
}

std::unique_ptr<QMenu> MacDetailToolbarView::makeMoreMenu()
{
    if (!drawnTab_ || !hasCommands(drawnTab_->section))
        return nullptr;
    // The handlers below get a copy of the tab, so a choice applies to the item the menu was
    // opened for, even if another tab becomes active meanwhile. The guarded pointer covers a
    // toolbar destroyed before a handler runs.
    const MacTab tab = *drawnTab_;
    const QPointer<MacDetailToolbarView> self(this);
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("detail-toolbar-more-menu"));
    if (tab.section == MacSection::home) {
        // Read once, so that the label and the action agree: an entry reading "Favorite" sets the
        // flag to true even if the recents change while the menu is open.
        const bool favorite = isFavorite(tab);
        QAction* toggle = favorite ? MacMenuItemLabel{tr("Unfavorite"), QStringLiteral("star.slash")}.addTo(*menu)
                                   : MacMenuItemLabel{tr("Favorite"), QStringLiteral("star")}.addTo(*menu);
        toggle->setObjectName(QStringLiteral("detail-toolbar-favorite"));
        // With the menu as context, the connection ends when the menu is destroyed.
        connect(toggle, &QAction::triggered, menu.get(), [self, tab, favorite] {
            if (self)
                self->setFavorite(tab, !favorite);
        });
        menu->addSeparator();
    }
    MacWorkspaceSubmenu{HomeViewModel::shared(env_.appState).workspaces(), std::nullopt,
                        [self, tab](std::optional<QString> workspaceId) {
                            if (self)
                                self->setWorkspace(tab, std::move(workspaceId));
                        }}
        .addTo(*menu);
    menu->addSeparator();
    QAction* trash = MacMenuItemLabel{tr("Move to Trash"), QStringLiteral("trash"), true}.addTo(*menu);
    trash->setObjectName(QStringLiteral("detail-toolbar-trash"));
    connect(trash, &QAction::triggered, menu.get(), [self, tab] {
        if (self)
            self->moveToTrash(tab);
    });
    return menu;
}

void MacDetailToolbarView::showMoreMenu()
{
    // exec runs its own event loop until the menu closes, so the menu can be owned here and is
    // deleted on return. It opens with its corner at the button's lower left.
    const std::unique_ptr<QMenu> menu = makeMoreMenu();
    if (menu)
        menu->exec(more_->mapToGlobal(QPoint(0, more_->height())));
}

void MacDetailToolbarView::copyLink()
{
    if (drawnTab_)
        copyLink(*drawnTab_);
}

void MacDetailToolbarView::toggleFavorite()
{
    // The new value is the opposite of what the recents say at the moment of the call.
    if (drawnTab_)
        setFavorite(*drawnTab_, !isFavorite(*drawnTab_));
}

void MacDetailToolbarView::setWorkspace(std::optional<QString> workspaceId)
{
    if (drawnTab_)
        setWorkspace(*drawnTab_, std::move(workspaceId));
}

void MacDetailToolbarView::moveToTrash()
{
    if (drawnTab_)
        moveToTrash(*drawnTab_);
}

void MacDetailToolbarView::openInGmail()
{
    if (drawnTab_)
        openInGmail(*drawnTab_);
}

void MacDetailToolbarView::copyLink(const MacTab& tab) const
{
    const std::optional<QString> kind = linkKind(tab.section);
    // Needs both an item and a kind word; otherwise nothing is copied.
    if (tab.itemId && kind)
        copyAppLink(*kind, *tab.itemId);
}

void MacDetailToolbarView::setFavorite(const MacTab& tab, bool isFavorite) const
{
    // Checked before the recents are touched, so without a client the local flag does not change
    // either.
    const std::shared_ptr<APIClient> client = env_.apiClient();
    if (!tab.itemId || tab.section != MacSection::home || !client)
        return;
    HomeViewModel& home = HomeViewModel::shared(env_.appState);
    // Works on a copy and hands it back through setRecents. This happens before the request
    // starts, so the new flag does not wait for the server.
    std::vector<RecentItem> recents = home.recents();
    const auto found = std::find_if(recents.begin(), recents.end(),
                                    [&](const RecentItem& item) { return item.id == *tab.itemId; });
    if (found != recents.end()) {
        found->isFavorite = isFavorite;
        home.setRecents(std::move(recents));
    }
    // Captures the client's commands, the id and the flag by value, because the request can still
    // be running after the toolbar and the tab are gone.
    startQuietly([commands = DetailItemCommands(client), id = *tab.itemId,
                  isFavorite]() -> QCoro::Task<void> {
        co_await commands.setConversationFavorite(id, isFavorite);
    });
}

void MacDetailToolbarView::setWorkspace(const MacTab& tab, std::optional<QString> workspaceId) const
{
    const std::shared_ptr<APIClient> client = env_.apiClient();
    if (!tab.itemId || !hasCommands(tab.section) || !client)
        return;
    // An absent workspace id is passed on as it is, and the section goes along because the command
    // serves more than one kind of item.
    startQuietly([commands = DetailItemCommands(client), id = *tab.itemId, section = tab.section,
                  workspaceId = std::move(workspaceId)]() -> QCoro::Task<void> {
        co_await commands.moveToWorkspace(section, id, workspaceId);
    });
}

void MacDetailToolbarView::moveToTrash(const MacTab& tab) const
{
    const std::shared_ptr<APIClient> client = env_.apiClient();
    if (!tab.itemId || !hasCommands(tab.section) || !client)
        return;
    // Whatever the server answers, the tab goes, unless it shows something else by then.
    detach(
        [commands = DetailItemCommands(client), state = QPointer<AppState>(&env_.appState), tab]()
            -> QCoro::Task<void> {
            try {
                // The item id can be read here without a check because tabs without one returned
                // above, and the coroutine works on its own copy of the tab.
                co_await commands.moveToTrash(tab.section, *tab.itemId);
            } catch (...) {
            }
            // The app state may be destroyed during the wait, in which case the guarded pointer is
            // null. The section and item are passed besides the id so that a tab reused for other
            // content can be told apart.
            if (state)
                state->closeTab(tab.id, tab.section, tab.itemId);
        },
        QLatin1String(toolbarTag));
}

void MacDetailToolbarView::openInGmail(const MacTab& tab) const
{
    if (tab.section != MacSection::email)
        return;
    // Looked up again at the click; if the tab has no link by then, nothing opens.
    const std::map<QString, QUrl>& links = env_.appState.emailTabLinks();
    if (const auto found = links.find(tab.id); found != links.end())
        ExternalLinks::open(found->second);
}

} // namespace keldra
