#include "ui/MacWorkspaceDropdown.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QFontMetrics>
#include <QMenu>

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
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFont(Fonts::system(12, QFont::Medium));
    auto* menu = new QMenu(this);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        buildMenu(*menu);
    });
    setMenu(menu);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacWorkspaceDropdown::refresh);
    refresh();
}

QString MacWorkspaceDropdown::labelText() const
{
    const std::optional<QString> selected = selectedWorkspaceId_.get();
    if (selected)
        for (const WorkspaceItem& workspace : workspaces_)
            if (workspace.id == *selected)
                return workspace.name;
    return selected ? QString() : tr("All Spaces");
}

void MacWorkspaceDropdown::refresh()
{
    const QString name = labelText();
    setText(Labels::menuText(QFontMetrics(font()).elidedText(name, Qt::ElideRight, int(maxLabelWidth_))));
    setToolTip(name);
    setAccessibleName(name);
    Labels::setTextColor(*this, Palette::mutedInk());
    QPalette colors = palette();
    colors.setColor(QPalette::ButtonText, Palette::mutedInk());
    setPalette(colors);
}

void MacWorkspaceDropdown::buildMenu(QMenu& menu)
{
    const std::optional<QString> selected = selectedWorkspaceId_.get();
    const QIcon tick = Symbols::icon(QStringLiteral("checkmark"), 14, Palette::label());
    const auto add = [&](const QString& title, std::optional<QString> id) {
        QAction* action = menu.addAction(selected == id ? tick : QIcon(), Labels::menuText(title));
        action->setIconVisibleInMenu(true);
        connect(action, &QAction::triggered, this, [this, id = std::move(id)] {
            selectedWorkspaceId_.set(id);
            refresh();
        });
    };
    add(tr("All Spaces"), std::nullopt);
    for (const WorkspaceItem& workspace : workspaces_)
        add(workspace.name, workspace.id);
}

} // namespace keldra
