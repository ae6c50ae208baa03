#pragma once

#include "charts/ScientificData.h"

#include <QString>

#include <optional>

namespace keldra {

// A data block of a notebook, registered under its name.
struct DataBlock {
    // Where the data came from.
    std::optional<QString> source;
    // The name of the cell that computed it.
    std::optional<QString> computedBy;
    std::optional<ScientificDataset> dataset;

    bool operator==(const DataBlock&) const = default;
};

} // namespace keldra
