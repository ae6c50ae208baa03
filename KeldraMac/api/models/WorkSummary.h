#pragma once

#include "core/JsonFwd.h"
#include "core/Timestamp.h"

#include <QString>

#include <optional>
#include <string_view>

namespace keldra {

// An asset's progress summary as the backend keeps it in the asset row's "workSummary" column.
// Read leniently: a value that cannot be used leaves only its own field absent.
struct WorkSummary {
    enum class ItemState { active, shipped };
    enum class RunStatus { queued, running, done, failed, interrupted };
    enum class BuildState { waiting, running, done, stopped, expired };

    struct NotebookRun {
        RunStatus status = RunStatus::queued;
        std::optional<Timestamp> at;

        bool operator==(const NotebookRun&) const = default;
    };

    struct NotebookBuild {
        BuildState state = BuildState::waiting;
        std::optional<Timestamp> at;
        std::optional<QString> reason;

        bool operator==(const NotebookBuild&) const = default;
    };

    std::optional<Timestamp> engagedAt;
    std::optional<ItemState> state;
    std::optional<qint64> done;
    std::optional<qint64> total;
    std::optional<NotebookRun> notebookRun;
    std::optional<NotebookBuild> notebookBuild;
    std::optional<Timestamp> finishedAt;
    std::optional<Timestamp> seenAt;

    bool operator==(const WorkSummary&) const = default;

    // Never fails; expects a JSON object.
    static WorkSummary fromDictionary(const json::Json& dictionary);
    // The column's text: none when it is missing, not JSON or not a JSON object.
    static std::optional<WorkSummary> fromColumn(const std::optional<QString>& text);
    // fromColumn()'s engagedAt, of the column's UTF-8 bytes, read without building the document.
    static std::optional<Timestamp> engagedAtOfColumn(std::string_view utf8);
};

} // namespace keldra
