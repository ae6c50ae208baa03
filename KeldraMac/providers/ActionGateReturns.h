#pragma once

#include "api/models/ActionGateReturn.h"

#include <QObject>

#include <map>
#include <optional>
#include <utility>

namespace keldra {

// The app-wide hub on which gate returns are announced: the callback handling posts each return
// that parses, and open action surfaces listen. A return no open surface waits for (its gate was
// started in an earlier run, or its surface was closed) is announced again as unclaimed, so that
// its action can be opened. Main thread only.
class ActionGateReturns : public QObject {
    Q_OBJECT

public:
    static ActionGateReturns& shared();

    void post(ActionGateReturn gateReturn);

    // An action surface on screen, from its first showing to its end.
    void surfaceOpened(const QString& taskId, const std::optional<QString>& actionId);
    void surfaceClosed(const QString& taskId, const std::optional<QString>& actionId);
    bool isAwaited(const ActionGateReturn& gateReturn) const;

signals:
    void actionGateReturned(keldra::ActionGateReturn gateReturn);
    void actionGateUnclaimed(keldra::ActionGateReturn gateReturn);

private:
    using QObject::QObject;

    // Open surfaces per action; two tabs may show one action.
    std::map<std::pair<QString, std::optional<QString>>, int> surfaces_;
};

} // namespace keldra
