#include "ui/MacMenuItemLabel.h"

#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QAction>
#include <QMenu>

namespace keldra {

namespace {

constexpr int itemSymbolSize = 14;

} // namespace

void MacMenuItemLabel::apply(QAction& action) const
{
    QString text = title;
    action.setText(text.replace(u'&', QLatin1String("&&")));
    action.setIcon(Symbols::icon(systemImage, itemSymbolSize, destructive ? Palette::red() : Palette::label()));
    action.setIconVisibleInMenu(true);
}

QAction* MacMenuItemLabel::addTo(QMenu& menu) const
{
    QAction* action = menu.addAction(QString());
    apply(*action);
    return action;
}

} // namespace keldra
