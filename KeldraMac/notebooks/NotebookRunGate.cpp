/*
 * Turns the state of a notebook's Python into a gate value, then derives the gate's words, symbol
 * and repair from its kind. forState() decides which part of the state lands in the gate's text or
 * byte count, and explanation() builds its sentence around that part, so the two must change
 * together. A gate is a snapshot: nothing here updates it when the service's state moves on. fix()
 * goes back to the service and picks the repair by the same kind.
 */
#include "notebooks/NotebookRunGate.h"

#include "core/PlatformWords.h"
#include "notebooks/SandcellRepairs.h"
#include "notebooks/SandcellService.h"
#include "notebooks/SetupProgressText.h"
#include "platform/FileTypes.h"

namespace keldra {

namespace {

NotebookRunGate gateWith(NotebookRunGate::Kind kind, QString text = QString())
{
    NotebookRunGate gate;
    gate.kind = kind;
    gate.text = std::move(text);
    return gate;
}

} // namespace

NotebookRunGate NotebookRunGate::forState(const NotebookPythonState& state)
{
    using Python = NotebookPythonState::Kind;
    // Installing packages and starting both leave the switch for the gate at the end, which is
    // open, so a cell may be run in either state.
    switch (state.kind) {
    case Python::needsSetup: {
        NotebookRunGate gate = gateWith(Kind::needsSetup);
        gate.downloadBytes = state.downloadBytes;
        return gate;
    }
    case Python::settingUp:
        // The progress line must not end in a full stop, because explanation() adds one:
        // "Unpacking" becomes "Unpacking. Run the cell again once it's done."
        return gateWith(Kind::settingUp, setupProgressText(state.phase, state.completedBytes, state.totalBytes));
    case Python::setupFailed:
        return gateWith(Kind::setupFailed, state.message);
    case Python::unsupported:
        // The reason has to end as a full sentence, since another follows it after a space.
        return gateWith(Kind::unavailable, state.message + QStringLiteral(" Notebooks can still be read and edited."));
    case Python::sessionFailed:
        return gateWith(Kind::stopped, state.message);
    case Python::running:
        return gateWith(Kind::ready);
    case Python::installing:
    case Python::starting:
        break;
    }
    return gateWith(Kind::starting);
}

NotebookRunGate NotebookRunGate::forNotebook(const QString& notebookId)
{
    return forState(SandcellService::shared().pythonState(notebookId));
}

QString NotebookRunGate::title() const
{
    // No default here, so a compiler that checks enum switches can point out a kind added later.
    switch (kind) {
    case Kind::needsSetup:
        return QStringLiteral("Set up Python to run cells");
    case Kind::settingUp:
        return QStringLiteral("Python is being set up");
    case Kind::setupFailed:
        return QStringLiteral("Python setup stopped");
    case Kind::stopped:
        return QStringLiteral("Python stopped");
    case Kind::unavailable:
        return QStringLiteral("Python can't run here");
    case Kind::ready:
        return QStringLiteral("Python is running");
    case Kind::starting:
        break;
    }
    return QStringLiteral("Python is starting");
}

QString NotebookRunGate::explanation() const
{
    switch (kind) {
    case Kind::needsSetup:
        return PlatformWords::local(QStringLiteral("Cells run in Python on this Mac, in a private VM that reads only the folders you choose. "
                              "Setting it up downloads "))
            + FileTypes::byteCountText(downloadBytes) + QStringLiteral(" once, for every notebook.");
    case Kind::settingUp:
        return text + QStringLiteral(". Run the cell again once it's done.");
    case Kind::setupFailed:
    case Kind::unavailable:
        return text;
    case Kind::stopped:
        return text + QStringLiteral(" Restarting Python clears its variables; files in /work are kept.");
    case Kind::ready:
        return PlatformWords::local(QStringLiteral("Cells run on this Mac."));
    case Kind::starting:
        break;
    }
    return QStringLiteral("The cell runs as soon as Python is up.");
}

QString NotebookRunGate::symbol() const
{
    switch (kind) {
    case Kind::needsSetup:
    case Kind::setupFailed:
    case Kind::stopped:
        return QStringLiteral("exclamationmark.circle");
    default:
        return QStringLiteral("info.circle");
    }
}

QString NotebookRunGate::repairTitle() const
{
    // These are the kinds fix() acts on. Keep both in step, or a button would show that does
    // nothing.
    switch (kind) {
    case Kind::needsSetup:
        return QStringLiteral("Set Up Python");
    case Kind::setupFailed:
        return QStringLiteral("Retry Setup");
    case Kind::stopped:
        return QStringLiteral("Restart Python");
    default:
        return QString();
    }
}

QString NotebookRunGate::tooltip(const QString& fallback) const
{
    // A failed setup with the message "Disk full." gives "Python setup stopped: Disk full."
    return isOpen() ? fallback : title() + QStringLiteral(": ") + explanation();
}

void NotebookRunGate::fix(const QString& notebookId) const
{
    fix(SandcellService::shared(), notebookId);
}

void NotebookRunGate::fix(SandcellService& service, const QString& notebookId) const
{
    // Setup serves every notebook and so takes no id, while a restart concerns this notebook's
    // Python.
    if (kind == Kind::needsSetup || kind == Kind::setupFailed)
        sandcell_repairs::startSetup(service);
    else if (kind == Kind::stopped)
        sandcell_repairs::restartPython(service, notebookId);
}

} // namespace keldra
