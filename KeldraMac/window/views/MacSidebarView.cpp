#include "window/views/MacSidebarView.h"

#include "app/AppState.h"
#include "app/Navigation.h"
#include "auth/AuthState.h"
#include "launcher/LauncherController.h"
#include "ui/Appearance.h"
#include "ui/MacShellColors.h"
#include "ui/ShortcutText.h"
#include "window/views/MacSidebarAccountButton.h"
#include "window/views/MacSidebarItem.h"
#include "window/views/MacSidebarLauncherButton.h"
#include "work/SharedWorkList.h"
#include "work/WorkListViewModel.h"

#include <QPainter>
#include <QVBoxLayout>

namespace keldra {

namespace {

struct ItemSpec {
    MacSection section;
    const char* symbol;
    const char* title;
};

constexpr ItemSpec itemSpecs[] = {
    {MacSection::home, "house.fill", "Home"},
    {MacSection::memories, "timelapse", "Memories"},
    {MacSection::work, "tray.full.fill", "Work"},
};

} // namespace

MacSidebarView::MacSidebarView(AppState& appState, AuthState& authState, LauncherController* launcher, QWidget* parent)
    : QWidget(parent)
    , appState_(&appState)
    , navigation_(&appState.navigation())
    , authState_(&authState)
    , launcher_(launcher)
    , compose_(new MacSidebarLauncherButton(QStringLiteral("pencil.line"), Color(QColor(Qt::white)), MacShellColors::accent(),
                                            true, this))
    , search_(new MacSidebarLauncherButton(QStringLiteral("magnifyingglass"), MacShellColors::quietForeground(),
                                           MacShellColors::hoverFill().withOpacity(0.6), false, this))
    , accountButton_(new MacSidebarAccountButton(this))
{
    setFixedWidth(sidebarWidth);
    setAttribute(Qt::WA_OpaquePaintEvent);

    compose_->setObjectName(QStringLiteral("sidebar-compose"));
    compose_->setToolTip(ShortcutText::hint(QStringLiteral("Compose"), Qt::CTRL | Qt::Key_N));
    compose_->setAccessibleName(QStringLiteral("Compose"));
    search_->setObjectName(QStringLiteral("sidebar-search"));
    search_->setToolTip(ShortcutText::hint(QStringLiteral("Find"), Qt::CTRL | Qt::Key_K));
    search_->setAccessibleName(QStringLiteral("Search"));
    connect(compose_, &QAbstractButton::clicked, this, [this] {
        if (launcher_)
            launcher_->present(LauncherMode::create);
    });
    connect(search_, &QAbstractButton::clicked, this, [this] {
        if (launcher_)
            launcher_->present(LauncherMode::search);
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(topSpacing);
    layout->addWidget(compose_, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    layout->addWidget(search_, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    for (const ItemSpec& spec : itemSpecs) {
        auto* item = new MacSidebarItem(spec.section, QLatin1String(spec.symbol), QLatin1String(spec.title), this);
        items_.emplace(spec.section, item);
        if (spec.section != itemSpecs[0].section)
            layout->addSpacing(4);
        layout->addWidget(item);
        connect(item, &QAbstractButton::clicked, this, [this, section = spec.section] { select(section); });
        connect(item, &MacSidebarItem::hoverChanged, this, [this, section = spec.section](bool hovered) {
            if (hovered)
                setHoveredSection(section);
            else if (hoveredSection_ == section)
                setHoveredSection(std::nullopt);
        });
    }
    layout->addStretch(1);
    layout->addWidget(accountButton_);
    layout->addSpacing(12);
    connect(accountButton_, &QAbstractButton::clicked, this, [this] {
        if (accountButton_->variant() == MacSidebarAccountButton::Variant::switcher)
            showAccountMenu();
        else
            toggleSettings();
    });

    connect(&appState.navigation(), &Navigation::selectedSectionChanged, this, &MacSidebarView::render);
    connect(&appState.navigation(), &Navigation::settingsSectionChanged, this, &MacSidebarView::render);
    connect(&SharedWorkList::of(appState), &SharedWorkList::modelChanged, this, &MacSidebarView::watchWorkList);
    connect(&authState, &AuthState::accountListChanged, this, &MacSidebarView::render);
    connect(&authState, &AuthState::isAuthenticatedChanged, this, &MacSidebarView::render);
    connect(&authState, &AuthState::currentUserChanged, this, &MacSidebarView::render);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    // The badge counts what the needs-you section holds: failed and ready work included.
    needsYouCount_ = [this] {
        const WorkListViewModel* model = appState_ ? SharedWorkList::of(*appState_).model().get() : nullptr;
        return model ? model->snapshot().count(WorkScope::needsYou) : 0;
    };
    watchWorkList();
    render();
}

MacSidebarView::~MacSidebarView() = default;

MacSidebarItem* MacSidebarView::item(MacSection section) const
{
    const auto found = items_.find(section);
    return found == items_.end() ? nullptr : found->second;
}

void MacSidebarView::setNeedsYouCount(std::function<int()> count)
{
    needsYouCount_ = std::move(count);
    refreshCount();
}

void MacSidebarView::watchWorkList()
{
    disconnect(workListConnection_);
    if (appState_ && SharedWorkList::of(*appState_).model())
        workListConnection_ = connect(SharedWorkList::of(*appState_).model().get(), &WorkListViewModel::snapshotChanged,
                                      this, &MacSidebarView::refreshCount);
    refreshCount();
}

void MacSidebarView::refreshCount()
{
    item(MacSection::work)->setCount(needsYouCount_ ? needsYouCount_() : 0);
}

void MacSidebarView::setHoveredSection(std::optional<MacSection> section)
{
    hoveredSection_ = section;
    for (const auto& [itemSection, item] : items_)
        item->setHovered(section == itemSection);
}

void MacSidebarView::select(MacSection section)
{
    if (appState_)
        appState_->switchToSection(section);
}

void MacSidebarView::toggleSettings()
{
    if (!navigation_)
        return;
    if (navigation_->settingsSection())
        navigation_->setSettingsSection(std::nullopt);
    else
        navigation_->openSettings();
}

void MacSidebarView::render()
{
    if (!appState_ || !authState_)
        return;
    const bool settingsOpen = navigation_->settingsSection().has_value();
    const MacSection marked = mac_section::sidebarSection(navigation_->selectedSection());
    for (const auto& [section, item] : items_)
        item->setSelected(!settingsOpen && section == marked);
    renderAccountArea();
}

void MacSidebarView::renderAccountArea()
{
    const AccountList& list = authState_->accountList();
    const std::optional<Account> active = list.activeAccount();
    std::vector<Account> others;
    for (const Account& account : list.accounts) {
        if (!active || account.key != active->key)
            others.push_back(account);
    }
    const bool isSwitcher = list.accounts.size() >= 2;
    accountButton_->setState(isSwitcher ? MacSidebarAccountButton::Variant::switcher : MacSidebarAccountButton::Variant::profile,
                             authState_->displayUser(), others, navigation_->settingsSection().has_value(),
                             active ? active->displayName() : QString());
    followFaces();
}

void MacSidebarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), MacShellColors::chromeBackground().current());
}

void MacSidebarView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    followFaces();
}

void MacSidebarView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    stopFaces();
}

} // namespace keldra
