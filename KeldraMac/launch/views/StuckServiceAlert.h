#pragma once

#include "launch/DirectQuitCoordinator.h"

#include <QCoroTask>

class QMessageBox;
class QWidget;

namespace keldra {

// Asked while quitting when the codebase service did not stop: keep the program open (the default
// button, and Escape) or end the service's work and go on quitting.
class StuckServiceAlert {
public:
    static QMessageBox* make(QWidget* parent);
    static QCoro::Task<DirectQuitCoordinator::StuckServiceChoice> ask(QWidget* parent);
};

} // namespace keldra
