#pragma once

#include <QString>

namespace keldra {

class SandcellService;

// The repairs the status line, the run gate and the notebook menu offer. Each starts the service's
// operation on the main thread and returns at once; without the runtime part it needs (a
// provisioner for setup, a kernel host for the others) it does nothing.
namespace sandcell_repairs {

void startSetup(SandcellService& service);
void restartPython(SandcellService& service, const QString& notebookId);
void resetEnvironment(SandcellService& service, const QString& notebookId);

} // namespace sandcell_repairs

} // namespace keldra
