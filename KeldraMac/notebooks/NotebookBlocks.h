#pragma once

#include "charts/ChartRender.h"
#include "charts/ScientificCell.h"
#include "core/Timestamp.h"
#include "notebooks/ChartBlock.h"
#include "notebooks/CodeCellBlock.h"
#include "notebooks/DataBlock.h"
#include "notebooks/DocumentBlock.h"
#include "notebooks/NotebookSnapshot.h"

#include <QString>

#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace keldra {

// A notebook snapshot as the blocks of its document: Markdown cells split into their parts,
// data, chart and math cells as one block each, python and SQL cells as code cells with their
// run state, outputs and results. Pure: every function reads only its arguments.
class NotebookBlocks {
public:
    // A part of a Markdown cell: prose, or a data, chart or math fence.
    struct MarkdownPart {
        std::variant<QString, ScientificCell> value;

        bool operator==(const MarkdownPart&) const = default;
    };

    // The state of a chart's drawing made by Python.
    struct ChartRenderState {
        // Matches the cell's revision and data.
        struct Current {
            ChartRender render;
            bool operator==(const Current&) const = default;
        };
        // Out of date while a run that includes the chart is active.
        struct Updating {
            ChartRender render;
            bool operator==(const Updating&) const = default;
        };
        // Out of date and no such run.
        struct Stale {
            ChartRender render;
            bool operator==(const Stale&) const = default;
        };
        // The latest drawing attempt failed with this error.
        struct Failed {
            QString error;
            bool operator==(const Failed&) const = default;
        };
        struct Rendering {
            bool operator==(const Rendering&) const = default;
        };
        struct None {
            bool operator==(const None&) const = default;
        };

        std::variant<Current, Updating, Stale, Failed, Rendering, None> value;

        bool operator==(const ChartRenderState&) const = default;
    };

    static std::vector<DocumentBlock> blocks(const NotebookSnapshot& snapshot);
    static std::vector<MarkdownPart> markdownParts(const QString& text);
    static DataBlock dataBlock(const NotebookCellRow& cell, int index, const NotebookFileRow* file);
    static CodeCellBlock::RunState runState(const NotebookCellRow& cell, const NotebookExecutionRow* latest,
                                            const NotebookSnapshot& snapshot);

    // A chart cell with its data resolved: a file-backed data block or a "#" reference that does
    // not resolve fails the chart with its message and issue.
    static ChartBlock chartBlock(const NotebookCellRow& cell, int index, const NotebookSnapshot& snapshot,
                                 const std::map<QString, ScientificDataset>& datasets,
                                 const std::map<QString, DataBlock>& dataBlocks);
    static ChartRenderState renderState(const NotebookCellRow& cell, const NotebookSnapshot& snapshot);
    // Whether a cell the chart charts finished successfully after `since` (none: ever).
    static bool chartInputsChanged(const NotebookCellRow& cell, std::optional<Timestamp> since,
                                   const NotebookSnapshot& snapshot);
    static ChartBlock applyRenderState(ChartBlock block, const NotebookCellRow& cell, const NotebookSnapshot& snapshot);

    // The cell row read as a fence of its kind: its source is both body and source.
    static ScientificCell scientificCell(const NotebookCellRow& cell, int index, ScientificCellKind kind);
};

} // namespace keldra
