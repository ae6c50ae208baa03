#pragma once

#include "sandcell/FileCellSnapshot.h"

#include <QString>

#include <QtGlobal>
#include <optional>

namespace sandcell {

// A data cell that holds its data inline, as a run reads it at that moment.
struct DataCellSnapshot {
    QString id;
    std::optional<QString> format;
    QString body;
    std::optional<QString> source;
    bool operator==(const DataCellSnapshot&) const = default;
};

} // namespace sandcell
