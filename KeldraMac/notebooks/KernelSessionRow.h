#pragma once

#include <QString>

namespace keldra {

// One kernel session of a notebook: an execution in an ended session belongs to an earlier one.
struct KernelSessionRow {
    QString id;
    bool ended = false;

    bool operator==(const KernelSessionRow&) const = default;
};

} // namespace keldra
