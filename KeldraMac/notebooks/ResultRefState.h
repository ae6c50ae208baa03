#pragma once

#include "charts/ScientificData.h"
#include "notebooks/DataBlock.h"
#include "notebooks/NotebookSnapshot.h"

#include <QString>

#include <map>
#include <variant>

namespace keldra {

// The data a chart's reference found.
struct ResolvedResult {
    // The reference exactly as the chart gave it.
    QString ref;
    ScientificDataset dataset;
    // Rows of the full result; a published result's preview may hold fewer.
    qint64 rowCount = 0;
    // Made in a kernel session that has ended or is not known: its Python variables are gone.
    bool fromPreviousSession = false;
    // One line on where the data came from.
    QString provenance;

    bool operator==(const ResolvedResult&) const = default;
};

// What a chart's "#" reference comes to: the data to draw, or why there is none.
struct ResultRefState {
    struct Resolved {
        ResolvedResult result;
        bool operator==(const Resolved&) const = default;
    };
    struct CellDeleted {
        QString ref;
        QString cellId;
        bool operator==(const CellDeleted&) const = default;
    };
    // The cell exists, but no successful execution of it published an answer.
    struct NotRun {
        QString ref;
        QString cellId;
        bool operator==(const NotRun&) const = default;
    };
    // Not a reference, or no cell has that name or id.
    struct Unknown {
        QString ref;
        bool operator==(const Unknown&) const = default;
    };
    // The chart encodes a field that is not a column of the data.
    struct FieldMissing {
        QString ref;
        QString field;
        bool operator==(const FieldMissing&) const = default;
    };

    std::variant<Resolved, CellDeleted, NotRun, Unknown, FieldMissing> value;

    bool operator==(const ResultRefState&) const = default;

    // The reference of a chart cell whose definition (JSON text) is `chartDefinition`, against the notebook's
    // rows and its data blocks by name.
    static ResultRefState resolve(const QString& ref, const QString& chartDefinition, const NotebookSnapshot& snapshot,
                                  const std::map<QString, DataBlock>& dataBlocks);
    // Resolved, unless the definition encodes a field the data lacks; a definition that cannot be
    // read is not checked.
    static ResultRefState checkingChartFields(ResolvedResult resolved, const QString& chartDefinition);
};

// The preview rows of a published result, under the schema's column names when it names any.
ScientificDataset datasetFromResult(const NotebookResultRow& row);
// "Python over #orders (orders.csv), #prices" or "SQL #model": the language of the producing cell
// and the inputs the result was computed from.
QString resultProvenance(const NotebookResultRow& row, const NotebookCellRow& cell,
                         const std::map<QString, DataBlock>& dataBlocks);

} // namespace keldra
