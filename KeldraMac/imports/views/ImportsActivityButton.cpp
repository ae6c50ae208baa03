#include "imports/views/ImportsActivityButton.h"

#include "imports/ImportCoordinator.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QMenu>

namespace keldra {

ImportsActivityButton::ImportsActivityButton(ImportCoordinator& coordinator, QWidget* parent)
    : QToolButton(parent)
    , coordinator_(coordinator)
{
    setObjectName(QStringLiteral("imports-activity"));
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setToolTip(tr("Imports"));
    setAccessibleName(tr("Imports"));
    auto* menu = new QMenu(this);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        buildMenu(*menu);
    });
    setMenu(menu);
    connect(&coordinator_, &ImportCoordinator::itemsChanged, this, &ImportsActivityButton::refresh);
    connect(&Appearance::shared(), &Appearance::changed, this, &ImportsActivityButton::refresh);
    refresh();
}

void ImportsActivityButton::buildMenu(QMenu& menu) const
{
    const std::vector<ImportItem>& items = coordinator_.items();
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        QAction* action = menu.addAction(QString(item->title).replace(u'&', QStringLiteral("&&")));
        action->setEnabled(false);
    }
}

void ImportsActivityButton::refresh()
{
    setIcon(Symbols::icon(QStringLiteral("tray.full.fill"), 14, Palette::mutedInk()));
    setVisible(!coordinator_.items().empty());
}

} // namespace keldra
