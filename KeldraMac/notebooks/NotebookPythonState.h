#pragma once

#include <sandcell/RuntimeProvisioner.h>

#include <QString>
#include <QStringList>

#include <QtGlobal>

namespace keldra {

// What one notebook's Python is doing, as the run gate and the status views show it.
struct NotebookPythonState {
    enum class Kind { needsSetup, settingUp, setupFailed, unsupported, installing, sessionFailed, starting, running };

    Kind kind = Kind::starting;
    // needsSetup: the download; settingUp: the provisioner's progress.
    qint64 downloadBytes = 0;
    sandcell::RuntimeProvisioner::Phase phase = sandcell::RuntimeProvisioner::Phase::checking;
    qint64 completedBytes = 0;
    qint64 totalBytes = 0;
    // setupFailed, sessionFailed: the message; unsupported: the reason.
    QString message;
    // installing: the packages.
    QStringList packages;

    bool operator==(const NotebookPythonState&) const = default;
};

} // namespace keldra
