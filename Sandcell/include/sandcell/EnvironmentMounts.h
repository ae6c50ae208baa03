#pragma once

#include <QString>

namespace sandcell {

// The two folders a notebook's sandbox is made from: the runtime's root, shared by every notebook
// of that runtime version, and the notebook's own venv, which keeps what the notebook installs.
struct EnvironmentMounts {
    // The runtime's unpacked root file system; mounted read-only at "/".
    QString root;
    // The notebook's venv (over the system's Python and its packages); mounted read-write at
    // guestPath, its interpreter at guestPath + "/bin/python".
    QString writable;

    static inline const QString guestPath = QStringLiteral("/keldra/env");

    bool operator==(const EnvironmentMounts&) const = default;
};

} // namespace sandcell
