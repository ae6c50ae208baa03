#pragma once

#include "ui/Binding.h"
#include "ui/MacPillMenu.h"
#include "work/WorkScope.h"

#include <map>

namespace keldra {

// The scope pill of the work list: the current scope with its count ("All" alone), and a menu of
// every scope with its count.
class MacWorkScopeMenu : public MacPillMenu {
    Q_OBJECT

public:
    explicit MacWorkScopeMenu(Binding<WorkScope> scope, QWidget* parent = nullptr);

    void setCounts(std::map<WorkScope, int> counts);
    // Re-reads the scope after it changed.
    void refreshLabel() { refresh(); }

    QString labelText() const override;
    void buildMenu(QMenu& menu) override;

    // "All", "Needs you" and so on.
    static QString title(WorkScope scope);

private:
    // 0 for a scope the counts leave out.
    int countOf(WorkScope scope) const;

    Binding<WorkScope> scope_;
    std::map<WorkScope, int> counts_;
};

} // namespace keldra
