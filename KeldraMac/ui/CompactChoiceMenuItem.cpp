#include "ui/CompactChoiceMenuItem.h"

#include "ui/Labels.h"

namespace keldra {

CompactChoiceMenuItem::CompactChoiceMenuItem(const QString& title, bool isSelected, std::function<void()> select,
                                             QObject* parent)
    : QAction(Labels::menuText(title), parent)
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
