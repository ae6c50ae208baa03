#pragma once

#include "api/models/ActionGateReturn.h"

#include <QObject>

namespace keldra {

// The app-wide hub on which gate returns are announced: the callback handling posts each return
// that parses, and open action surfaces listen. Main thread only.
class ActionGateReturns : public QObject {
    Q_OBJECT

public:
    static ActionGateReturns& shared();

    void post(const ActionGateReturn& gateReturn) { emit actionGateReturned(gateReturn); }

signals:
    void actionGateReturned(const keldra::ActionGateReturn& gateReturn);

private:
    using QObject::QObject;
};

} // namespace keldra
