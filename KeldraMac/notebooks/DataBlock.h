#pragma once

#include "charts/ScientificData.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace keldra {

struct ScientificCell;

// A named dataset of a document or notebook: inline data, or a notebook file it shows.
struct DataBlock {
    struct DataFile {
        QString name;
        qint64 bytes = 0;
        QStringList columns;
        // One per column.
        QStringList types;
        qint64 rowCount = 0;
        // False when the count is an estimate.
        bool rowCountExact = false;
        // False when the file is missing.
        bool available = false;

        bool operator==(const DataFile&) const = default;
    };

    // The name charts refer to.
    QString id;
    // Where the data came from.
    std::optional<QString> source;
    // The id of the block that computed it.
    std::optional<QString> computedBy;
    std::optional<ScientificDataset> dataset;
    std::optional<DataFile> file;

    // A data fence: named by its id, else "data" + its index; JSON when "format" is "json", else
    // CSV; a body that does not read gives no dataset.
    static DataBlock fromCell(const ScientificCell& cell);

    bool operator==(const DataBlock&) const = default;
};

} // namespace keldra
