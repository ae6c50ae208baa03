#pragma once

#include "threads/MacThreadScope.h"
#include "ui/Binding.h"

#include "ui/MacPillMenu.h"

#include <map>

class QMenu;

namespace keldra {

// The pill in the home list's search row that shows the chosen scope, with its count for every
// scope but all, and whose menu lists the five scopes with their counts, the chosen one marked.
// The scope belongs to the tab and the counts to the list; both come in from the owner.
class MacThreadScopeMenu : public MacPillMenu {
    Q_OBJECT

public:
    MacThreadScopeMenu(Binding<MacThreadScope> scope, std::map<MacThreadScope, int> counts, QWidget* parent = nullptr);

    // New counts from the list; also re-reads the scope.
    void setCounts(std::map<MacThreadScope, int> counts);
    // "All", or the title, " · " and the count: "Action owed · 3".
    static QString labelText(MacThreadScope scope, const std::map<MacThreadScope, int>& counts);
    QString labelText() const override { return labelText(scope_.get(), counts_); }
    // Fills the menu with the five scopes as they stand now.
    void buildMenu(QMenu& menu) override;


private:

    Binding<MacThreadScope> scope_;
    std::map<MacThreadScope, int> counts_;
};

} // namespace keldra
