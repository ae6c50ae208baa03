#include "work/views/MacWorkScopeMenu.h"

#include "ui/MacScopeChoiceLabel.h"

#include <QMenu>

namespace keldra {

MacWorkScopeMenu::MacWorkScopeMenu(Binding<WorkScope> scope, QWidget* parent)
    : MacPillMenu(parent)
    , scope_(std::move(scope))
{
    setObjectName(QStringLiteral("work-scope-menu"));
    refresh();
}

void MacWorkScopeMenu::setCounts(std::map<WorkScope, int> counts)
{
    counts_ = std::move(counts);
    refresh();
}

QString MacWorkScopeMenu::title(WorkScope scope)
{
    switch (scope) {
    case WorkScope::all:
        return QStringLiteral("All work");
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
    return title(scope_.get());
}

void MacWorkScopeMenu::buildMenu(QMenu& menu)
{
    const WorkScope current = scope_.get();
    for (WorkScope scope : allWorkScopes) {
        const auto count = counts_.find(scope);
        QAction* action = menu.addAction(QString());
        action->setObjectName(QStringLiteral("work-scope-") + workScopeText(scope));
        MacScopeChoiceLabel(title(scope), count == counts_.end() ? 0 : count->second, scope == current, std::nullopt, false)
            .apply(*action);
        connect(action, &QAction::triggered, this, [this, scope] {
            scope_.set(scope);
            refresh();
        });
    }
}

} // namespace keldra
