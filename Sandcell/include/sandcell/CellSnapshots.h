#pragma once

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

// A data cell that stands for an uploaded data file.
struct FileCellSnapshot {
    QString id;
    QString fileId;
    QString name;
    QString format;
    QString sha256;
    qint64 bytes = 0;
    std::optional<QString> source;
    std::optional<QString> attachedAt;
    bool operator==(const FileCellSnapshot&) const = default;
};

} // namespace sandcell
