#pragma once

#include <QString>

namespace sandcell {

// The two folders a notebook's sandbox is made from: the runtime's root, shared by every notebook
// of that runtime version, and the notebook's own venv, which keeps what the notebook installs.
struct EnvironmentMounts {
    // The runtime's unpacked root file system; mounted read-only at "/".
    QString root;
    // The notebook's venv (over the system's Python and its packages); mounted read-write as the
    // guest's /usr/local, so its python3 comes first on the guest's PATH.
    QString writable;

    bool operator==(const EnvironmentMounts&) const = default;
};

} // namespace sandcell
