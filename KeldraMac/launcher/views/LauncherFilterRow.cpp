#include "launcher/views/LauncherFilterRow.h"

#include "api/models/AssetKindDefinition.h"
#include "launcher/views/LauncherModeMenu.h"
#include "search/MacBrowse.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

namespace keldra {

namespace {

QString chipStyle(bool on)
{
    QColor fill = Palette::accent();
    fill.setAlphaF(on ? 0.12 : 0.0);
    QColor outline = on ? Palette::accent() : Palette::faintHairline();
    return QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 12px; padding: 5px 10px; color: %2; "
                          "background: %3; } QPushButton::menu-indicator { width: 0; }")
        .arg(outline.name(), (on ? Palette::accent() : Palette::mutedInk()).name(), fill.name(QColor::HexArgb));
}

QString documentTypeName(const QString& type)
{
    return AssetKindDefinition::labelFor(type.toLower());
}

} // namespace

LauncherFilterRow::LauncherFilterRow(MacSearchModel& model, QWidget* parent)
    : QWidget(parent), model_(model), row_(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("launcher-filter-row"));
    row_->setContentsMargins(16, 0, 16, 8);
    row_->setSpacing(6);
    render();
}

QString LauncherFilterRow::recencyTitle(MacRecencyWindow window)
{
    switch (window) {
    case MacRecencyWindow::any:
        return QStringLiteral("Any time");
    case MacRecencyWindow::week:
        return QStringLiteral("Past week");
    case MacRecencyWindow::month:
        return QStringLiteral("Past month");
    }
    return {};
}

void LauncherFilterRow::change(const std::function<void(MacSearchFilters&)>& edit)
{
    MacSearchFilters filters = model_.filters();
    edit(filters);
    // Queued: the new filters rebuild this row, the chip that was clicked among it.
    QMetaObject::invokeMethod(this, [this, filters] { model_.setFilters(filters); }, Qt::QueuedConnection);
}

void LauncherFilterRow::addToggle(const QString& title, bool on, std::function<void(MacSearchFilters&)> flip)
{
    QPushButton* chip = Labels::plainButton(QStringLiteral("launcher-filter-chip"), title, Fonts::system(12, QFont::Medium), this);
    chip->setAccessibleName(title);
    chip->setCheckable(true);
    chip->setChecked(on);
    chip->setFocusPolicy(Qt::NoFocus);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(chipStyle(on));
    connect(chip, &QPushButton::clicked, this, [this, flip] { change(flip); });
    row_->addWidget(chip);
}

void LauncherFilterRow::addMenu(const QString& accessibleName, const QString& title, bool active,
                                std::vector<std::pair<QString, bool>> items, std::function<void(int, MacSearchFilters&)> choose)
{
    QPushButton* chip = Labels::plainButton(QStringLiteral("launcher-filter-menu"), Labels::menuText(title),
                                            Fonts::system(12, QFont::Medium), this);
    chip->setAccessibleName(accessibleName);
    chip->setIcon(Symbols::icon(QStringLiteral("chevron.down"), 8, active ? Palette::accent() : Palette::mutedInk()));
    chip->setLayoutDirection(Qt::RightToLeft);
    chip->setFocusPolicy(Qt::NoFocus);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(chipStyle(active));
    auto* menu = new QMenu(chip);
    for (int i = 0; i < int(items.size()); ++i) {
        QAction* action = menu->addAction(Labels::menuText(items[size_t(i)].first));
        if (items[size_t(i)].second)
            action->setIcon(Symbols::icon(QStringLiteral("checkmark"), 12, Palette::strongText()));
        connect(action, &QAction::triggered, this, [this, i, choose] {
            change([&](MacSearchFilters& filters) { choose(i, filters); });
        });
    }
    chip->setMenu(menu);
    row_->addWidget(chip);
}

void LauncherFilterRow::render()
{
    // A keystroke changes none of what the chips show.
    const auto shown = std::tuple{model_.scope(), model_.filters(), model_.catalog().items.size()};
    if (shown_ == shown)
        return;
    shown_ = shown;
    launcher_parts::clear(*row_);
    const MacSearchFilters& filters = model_.filters();
    const std::set<MacBrowseFilterKind>& kinds = mac_search_scope::filterKinds(model_.scope());
    using Kind = MacBrowseFilterKind;
    if (kinds.contains(Kind::documentType)) {
        std::vector<MacBrowseItem> documents;
        for (const MacBrowseItem& item : model_.catalog().items) {
            if (item.kind() == MacSearchKind::document)
                documents.push_back(item);
        }
        const std::vector<std::pair<QString, int>> counts = mac_browse::documentTypeCounts(documents);
        std::vector<std::pair<QString, bool>> items{{QStringLiteral("All types"), !filters.documentType}};
        for (const auto& [type, count] : counts)
            items.emplace_back(QStringLiteral("%1 (%2)").arg(documentTypeName(type)).arg(count), filters.documentType == type);
        addMenu(QStringLiteral("Document type"), filters.documentType ? documentTypeName(*filters.documentType) : QStringLiteral("Type"),
                filters.documentType.has_value(), items, [counts](int i, MacSearchFilters& f) {
                    f.documentType = i == 0 ? std::nullopt : std::optional<QString>(counts[size_t(i - 1)].first);
                });
    }
    if (kinds.contains(Kind::favorites))
        addToggle(QStringLiteral("Favorites"), filters.favoritesOnly, [](MacSearchFilters& f) { f.favoritesOnly = !f.favoritesOnly; });
    if (kinds.contains(Kind::hasOutput))
        addToggle(QStringLiteral("Has output"), filters.hasOutput, [](MacSearchFilters& f) { f.hasOutput = !f.hasOutput; });
    if (kinds.contains(Kind::fromAction))
        addToggle(QStringLiteral("From an Action"), filters.fromAction, [](MacSearchFilters& f) { f.fromAction = !f.fromAction; });
    if (kinds.contains(Kind::recency)) {
        static const std::array<MacRecencyWindow, 3> windows{MacRecencyWindow::any, MacRecencyWindow::week, MacRecencyWindow::month};
        std::vector<std::pair<QString, bool>> items;
        for (MacRecencyWindow window : windows)
            items.emplace_back(recencyTitle(window), filters.recency == window);
        addMenu(QStringLiteral("Recency"), recencyTitle(filters.recency), filters.recency != MacRecencyWindow::any, items,
                [](int i, MacSearchFilters& f) { f.recency = windows[size_t(i)]; });
    }
    const std::vector<MacSearchModel::WorkspaceOption> workspaces = model_.workspaceOptions();
    if (kinds.contains(Kind::workspace) && !workspaces.empty()) {
        std::vector<std::pair<QString, bool>> items{{QStringLiteral("All workspaces"), !filters.workspaceId}};
        QString title = QStringLiteral("Workspace");
        for (const MacSearchModel::WorkspaceOption& option : workspaces) {
            items.emplace_back(QStringLiteral("%1 (%2)").arg(option.name).arg(option.count), filters.workspaceId == option.id);
            if (filters.workspaceId == option.id)
                title = option.name;
        }
        addMenu(QStringLiteral("Workspace"), title, filters.workspaceId.has_value(), items, [workspaces](int i, MacSearchFilters& f) {
            f.workspaceId = i == 0 ? std::nullopt : std::optional<QString>(workspaces[size_t(i - 1)].id);
        });
    }
    row_->addStretch();
    setVisible(row_->count() > 1);
}

} // namespace keldra
