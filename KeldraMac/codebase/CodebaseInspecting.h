#pragma once

#include "codebase/protocol/CheckoutInspection.h"

#include <QCoroTask>
#include <QString>

namespace keldra {

// Whatever reads a folder as a Git checkout: the codebase service.
class CodebaseInspecting {
public:
    virtual ~CodebaseInspecting() = default;
    virtual QCoro::Task<CheckoutInspection> inspectCheckout(QString folder) = 0;
};

} // namespace keldra
