/*
 * Starts a service operation as a detached task tied to the service, once the part it needs is
 * known to exist, and doesn't wait for the result.
 */
#include "notebooks/SandcellRepairs.h"

#include "core/Detached.h"
#include "notebooks/SandcellService.h"

namespace keldra::sandcell_repairs {

void startSetup(SandcellService& service)
{
    // runSetup also returns early without a provisioner; checking here avoids starting a task at
    // all.
    if (!service.hasProvisioner())
        return;
    SandcellService* target = &service;
    detach(target, [target](Bound bound) -> QCoro::Task<void> { co_await bound(target->runSetup()); },
           QStringLiteral("SandcellRepairs"));
}

void restartPython(SandcellService& service, const QString& notebookId)
{
    if (!service.hasHost())
        return;
    SandcellService* target = &service;
    // The id is captured by value because the caller's string may be gone before the task
    // finishes.
    detach(target, [target, notebookId](Bound bound) -> QCoro::Task<void> {
        co_await bound(target->restartPython(notebookId));
    }, QStringLiteral("SandcellRepairs"));
}

void resetEnvironment(SandcellService& service, const QString& notebookId)
{
    if (!service.hasHost())
        return;
    SandcellService* target = &service;
    detach(target, [target, notebookId](Bound bound) -> QCoro::Task<void> {
        co_await bound(target->resetEnvironment(notebookId));
    }, QStringLiteral("SandcellRepairs"));
}

} // namespace keldra::sandcell_repairs
