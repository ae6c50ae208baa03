#pragma once

#include "notebooks/NotebookPythonState.h"

#include <QString>

#include <QtGlobal>

namespace keldra {

class SandcellService;

// Whether a notebook's cells can run now, and when not, why and the one repair that fits. Open
// while Python runs or is starting; closed otherwise. Main thread only.
struct NotebookRunGate {
    enum class Kind { needsSetup, settingUp, setupFailed, stopped, unavailable, ready, starting };

    Kind kind = Kind::starting;
    // needsSetup: the first setup's download.
    qint64 downloadBytes = 0;
    // settingUp: the progress line; setupFailed, stopped: the message; unavailable: the reason.
    QString text;

    bool operator==(const NotebookRunGate&) const = default;

    static NotebookRunGate forState(const NotebookPythonState& state);
    // The gate of the notebook from the shared service.
    static NotebookRunGate forNotebook(const QString& notebookId);

    bool isOpen() const { return kind == Kind::ready || kind == Kind::starting; }
    QString title() const;
    QString explanation() const;
    QString symbol() const;
    // The repair button's title; empty where there is none.
    QString repairTitle() const;
    // The fallback while open; the title and explanation while closed.
    QString tooltip(const QString& fallback) const;

    // Starts the repair on the main thread and returns at once; does nothing where none fits or
    // the service lacks what it needs.
    void fix(const QString& notebookId) const;
    void fix(SandcellService& service, const QString& notebookId) const;
};

} // namespace keldra
