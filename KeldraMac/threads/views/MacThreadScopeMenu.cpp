/*
 * Shows the chosen scope on a pill and lets the user pick another from its menu. The choice is
 * read and written through the binding, while the counts are a copy replaced by setCounts(); the
 * pill is refreshed after either changes here.
 */
#include "threads/views/MacThreadScopeMenu.h"

#include "ui/MacScopeChoiceLabel.h"

#include <QMenu>

namespace keldra {

namespace {

// A scope missing from the map counts as 0, so the owner may leave out empty ones.
int countOf(const std::map<MacThreadScope, int>& counts, MacThreadScope scope)
{
    const auto found = counts.find(scope);
    return found == counts.end() ? 0 : found->second;
}

} // namespace

MacThreadScopeMenu::MacThreadScopeMenu(Binding<MacThreadScope> scope, std::map<MacThreadScope, int> counts,
                                       QWidget* parent)
    : MacPillMenu(parent)
    , scope_(std::move(scope))
    , counts_(std::move(counts))
{
    setObjectName(QStringLiteral("home-thread-scope"));
    // Comes after the members are set, since labelText() reads both the scope and the counts.
    refresh();
}

void MacThreadScopeMenu::setCounts(std::map<MacThreadScope, int> counts)
{
    counts_ = std::move(counts);
    refresh();
}

QString MacThreadScopeMenu::labelText(MacThreadScope scope, const std::map<MacThreadScope, int>& counts)
{
    const QString title = mac_thread_scope::title(scope);
    if (scope == MacThreadScope::all)
        return title;
    return title + QStringLiteral(" \u00B7 ") + QString::number(countOf(counts, scope));
}

void MacThreadScopeMenu::buildMenu(QMenu& menu)
{
    const MacThreadScope chosen = scope_.get();
    for (const MacThreadScope scope : mac_thread_scope::allScopes) {
        QAction* action = menu.addAction(QString());
        action->setObjectName(mac_thread_scope::toRaw(scope));
        MacScopeChoiceLabel(mac_thread_scope::title(scope), countOf(counts_, scope), scope == chosen, std::nullopt,
                            false)
            .apply(*action);
        connect(action, &QAction::triggered, this, [this, scope] {
            // The binding is written first, so that the refresh reads the new scope.
            scope_.set(scope);
            refresh();
        });
    }
}

} // namespace keldra
