#pragma once

#include <QString>

namespace keldra {

// One kernel session of a notebook, as the "kernel_session" table keeps it: only whether it ended.
struct KernelSessionRow {
    QString id;
    bool ended = false;

    bool operator==(const KernelSessionRow&) const = default;
};

} // namespace keldra
