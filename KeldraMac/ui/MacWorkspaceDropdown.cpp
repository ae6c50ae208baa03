/*
 * Shows the bound workspace choice on a button face and offers the choices in a menu. The binding
 * holds the choice; the face is a snapshot of it that refresh takes at construction, after a pick,
 * when Appearance changes and when the owner calls it. The menu is built anew each time it is
 * about to show, so its check mark follows the binding without a refresh.
 */
#include "ui/MacWorkspaceDropdown.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"
#include "ui/TrailingCheckAction.h"
#include "ui/WorkspaceColor.h"

#include <QFontMetrics>
#include <QMenu>
#include <QPainter>

namespace keldra {

MacWorkspaceDropdown::MacWorkspaceDropdown(std::vector<WorkspaceItem> workspaces,
                                           Binding<std::optional<QString>> selectedWorkspaceId, qreal maxLabelWidth,
                                           QWidget* parent)
    : QToolButton(parent)
    , workspaces_(std::move(workspaces))
    , selectedWorkspaceId_(std::move(selectedWorkspaceId))
    , maxLabelWidth_(maxLabelWidth)
{
    setObjectName(QStringLiteral("workspace-dropdown"));
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFont(Fonts::system(12, QFont::Medium));
    auto* menu = new QMenu(this);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        // Clearing a QMenu deletes the actions it owns, so the old entries and their connections
        // go before new ones are added.
        menu->clear();
        buildMenu(*menu);
    });
    setMenu(menu);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacWorkspaceDropdown::refresh);
    refresh();
}

namespace {

// The down chevron that ends the face: 9 points, 4 after the name.
constexpr int chevronSide = 9;
constexpr int chevronGap = 4;
constexpr int facePadding = 8;

} // namespace

const WorkspaceItem* MacWorkspaceDropdown::selectedWorkspace() const
{
    // The returned pointer leads into workspaces_ and lives no longer than the dropdown; with a
    // repeated id the first match wins.
    const std::optional<QString> selected = selectedWorkspaceId_.get();
    if (selected)
        for (const WorkspaceItem& workspace : workspaces_)
            if (workspace.id == *selected)
                return &workspace;
    return nullptr;
}

QString MacWorkspaceDropdown::labelText() const
{
    const WorkspaceItem* workspace = selectedWorkspace();
    return workspace ? workspace->name : tr("All Spaces");
}

// The colours follow the stored id, the name and dot the lookup: an id no workspace has reads
// "All Spaces" in the chosen colours.
void MacWorkspaceDropdown::refresh()
{
    const QString name = labelText();
    const WorkspaceItem* workspace = selectedWorkspace();
    const bool chosen = selectedWorkspaceId_.get().has_value();
    const QColor ink = chosen ? Palette::accent() : Palette::mutedInk();
    QColor fill = chosen ? Palette::accent() : Palette::mutedSurface();
    if (chosen)
        fill.setAlphaF(0.08);
    setIcon(workspace ? workspaceDotImage(workspaceColor(workspace->color))
                      : Symbols::icon(QStringLiteral("square.stack.3d.up"), 11, ink));
    setIconSize(workspace ? QSize(6, 6) : QSize(11, 11));
    // With a limit of 160 the stack icon leaves 160 - 15 - 13 = 132 for the name, a dot 160 - 10 -
    // 13 = 137. The tool tip and the accessible name keep the name whole.
    const int iconRoom = iconSize().width() + 4;
    const int chevronRoom = chevronGap + chevronSide;
    setText(Labels::menuText(
        QFontMetrics(font()).elidedText(name, Qt::ElideRight, int(maxLabelWidth_) - iconRoom - chevronRoom)));
    // Kept for paintEvent, which draws the chevron in the colour the text has.
    ink_ = ink;
    setToolTip(name);
    setAccessibleName(name);
    // The colours are written with their alpha, so the 0.08 fill survives in the style sheet. The
    // right padding is 8 + 13 = 21, which keeps the text clear of the chevron painted there.
    setStyleSheet(QStringLiteral("QToolButton#workspace-dropdown { color: %1; background: %2; border: none;"
                                 " border-radius: 11px; padding: 5px %3px 5px %4px; }"
                                 "QToolButton#workspace-dropdown::menu-indicator { image: none; width: 0px; }")
                      .arg(ink.name(QColor::HexArgb), fill.name(QColor::HexArgb))
                      .arg(facePadding + chevronRoom)
                      .arg(facePadding));
}

void MacWorkspaceDropdown::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    QPainter painter(this);
    const QPixmap chevron = Symbols::pixmap(QStringLiteral("chevron.down"), chevronSide, ink_, devicePixelRatioF());
    // On a face 100 wide the chevron covers x 83 to 92, leaving the padding of 8.
    painter.drawPixmap(QPoint(width() - facePadding - chevronSide, (height() - chevronSide) / 2), chevron);
}

void MacWorkspaceDropdown::buildMenu(QMenu& menu)
{
    const std::optional<QString> selected = selectedWorkspaceId_.get();
    // The comparison also holds when both ids are empty, which ticks All Spaces; a stored id that
    // no workspace has ticks nothing.
    const auto add = [&](const QString& title, std::optional<QString> id, std::optional<TrailingCheckAction::Lead> lead) {
        auto* action = new TrailingCheckAction(title, selected == id, std::move(lead), &menu);
        menu.addAction(action);
        connect(action, &QAction::triggered, this, [this, id = std::move(id)] {
            selectedWorkspaceId_.set(id);
            refresh();
        });
    };
    add(tr("All Spaces"), std::nullopt, std::nullopt);
    if (workspaces_.empty())
        return;
    menu.addSeparator();
    for (const WorkspaceItem& workspace : workspaces_)
        add(workspace.name, workspace.id, TrailingCheckAction::Lead{workspaceColor(workspace.color)});
}

} // namespace keldra
