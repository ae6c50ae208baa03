#include "ui/CompactChoiceMenuItem.h"

namespace keldra {

namespace {

// Menus read "&" as a mnemonic marker; a title shows as written.
QString escapedTitle(const QString& title)
{
    QString escaped = title;
    return escaped.replace(u'&', QLatin1String("&&"));
}

} // namespace

CompactChoiceMenuItem::CompactChoiceMenuItem(const QString& title, bool isSelected, std::function<void()> select,
                                             QObject* parent)
    : QAction(escapedTitle(title), parent)
    , isSelected_(isSelected)
{
    setCheckable(true);
    setChecked(isSelected_);
    connect(this, &QAction::triggered, this, [this, select = std::move(select)] {
        // The toggle's own new value means nothing here: the owner decides.
        setChecked(isSelected_);
        if (select)
            select();
    });
}

} // namespace keldra
