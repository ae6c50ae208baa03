/*
 * Takes the label and the menu from two inputs: the scope read through the binding and the counts
 * last handed to setCounts. A menu choice writes the binding and then refreshes the pill.
 */
#include "work/views/MacWorkScopeMenu.h"

#include "ui/MacScopeChoiceLabel.h"

#include <QMenu>

namespace keldra {

MacWorkScopeMenu::MacWorkScopeMenu(Binding<WorkScope> scope, QWidget* parent)
    : MacPillMenu(parent)
    , scope_(std::move(scope))
{
    setObjectName(QStringLiteral("work-scope"));
    refresh();
}

void MacWorkScopeMenu::setCounts(std::map<WorkScope, int> counts)
{
    counts_ = std::move(counts);
    refresh();
}

QString MacWorkScopeMenu::title(WorkScope scope)
{
    // There is no default case, so a compiler that checks switches can flag a scope added without
    // a title.
    switch (scope) {
    case WorkScope::all:
        return QStringLiteral("All");
    case WorkScope::needsYou:
        return QStringLiteral("Needs you");
    case WorkScope::working:
        return QStringLiteral("Working");
    case WorkScope::inProgress:
        return QStringLiteral("In progress");
    case WorkScope::quiet:
        return QStringLiteral("Quiet");
    case WorkScope::archived:
        break;
    }
    return QStringLiteral("Archived");
}

QString MacWorkScopeMenu::labelText() const
{
    const WorkScope scope = scope_.get();
    if (scope == WorkScope::all)
        return title(scope);
    // A count of 3 for needsYou gives "Needs you · 3"; a scope without a count still shows "· 0".
    return title(scope) + QStringLiteral(" \u00B7 ") + QString::number(countOf(scope));
}

int MacWorkScopeMenu::countOf(WorkScope scope) const
{
    const auto count = counts_.find(scope);
    return count == counts_.end() ? 0 : count->second;
}

void MacWorkScopeMenu::buildMenu(QMenu& menu)
{
    const WorkScope current = scope_.get();
    for (WorkScope scope : allWorkScopes) {
        QAction* action = menu.addAction(QString());
        action->setObjectName(QStringLiteral("work-scope-") + workScopeText(scope));
        MacScopeChoiceLabel(title(scope), countOf(scope), scope == current, std::nullopt, false)
            .apply(*action);
        // The scope is captured by value because the loop variable is gone when the action fires.
        connect(action, &QAction::triggered, this, [this, scope] {
            scope_.set(scope);
            refresh();
        });
    }
}

} // namespace keldra
