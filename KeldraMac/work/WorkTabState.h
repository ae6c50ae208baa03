#pragma once

#include "app/TabState.h"
#include "work/WorkScope.h"

#include <QObject>

namespace keldra {

class MacTabSession;

// The work list's scope in a tab: the tab's choice, kept whatever the tab shows.
class WorkTabState : public QObject, public TabState {
    Q_OBJECT

public:
    explicit WorkTabState(const MacTabSession& session);

    // Notifies only when it changes.
    WorkScope scope() const { return scope_; }
    void setScope(WorkScope scope);

signals:
    void scopeChanged();

private:
    WorkScope scope_ = WorkScope::all;
};

} // namespace keldra
