/*
 * Holds one executable cell as plain data: its code, its run state and what its latest run left.
 * The run state is a variant, so exactly one state applies at a time and only a finished run
 * carries details.
 */
#pragma once

#include "core/Timestamp.h"
#include "notebooks/NotebookOutputItem.h"
#include "notebooks/OutputValidity.h"
#include "storage/NotebookResultRow.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace keldra {

// An executable notebook cell with where it stands in running and what its latest run left.
struct CodeCellBlock {
    struct RunState {
        struct Finished {
            QString status;
            std::optional<qint64> executionCount;
            bool operator==(const Finished&) const = default;
        };
        // This and the other states without data exist only as distinct types, so code tells them
        // apart by the alternative held.
        struct NotRunnable {
            bool operator==(const NotRunnable&) const = default;
        };
        struct NeverRun {
            bool operator==(const NeverRun&) const = default;
        };
        struct Queued {
            bool operator==(const Queued&) const = default;
        };
        struct Running {
            bool operator==(const Running&) const = default;
        };

        // The first alternative is the default, so a new RunState is Finished with an empty status
        // until it is set. Reordering the list changes that default.
        std::variant<Finished, NotRunnable, NeverRun, Queued, Running> value;

        // Two states are equal when they hold the same alternative with equal contents, so each
        // alternative needs its own operator==.
        bool operator==(const RunState&) const = default;
    };

    QString cellId;
    std::optional<QString> name;
    QString language;
    QString body;
    RunState state;
    OutputValidity validity = OutputValidity::none;
    std::vector<NotebookOutputItem> outputs;
    std::optional<Timestamp> runningSince;
    // Seconds.
    std::optional<double> duration;
    std::optional<qint64> rowCount;
    std::vector<NotebookResultRow> results;
    bool inputCollapsed = false;
    bool outputCollapsed = false;
};

} // namespace keldra
