#pragma once

#include "core/JsonFwd.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// An action of a task that waits for the user to confirm a write to an outside system.
struct WorkPendingOperation {
    // The action's key in the task's operationalizations, untrimmed.
    QString actionId;
    // What the action will do, in the user's words.
    std::optional<QString> intent;

    bool operator==(const WorkPendingOperation&) const = default;

    // A task's pending operations from its data object (none when it has none), by action id.
    static std::vector<WorkPendingOperation> pending(const json::Json* taskData);
    // One action's operation, or none when any check fails.
    static std::optional<WorkPendingOperation> operation(const QString& actionId, const json::Json& operationalizations,
                                                         const json::Json& outcomes);

    static const QSet<QString>& effects();
    static const QSet<QString>& supports();
    static const QSet<QString>& settlingStatuses();
};

// The checks an operation must pass.
bool workVersionsAreValid(const json::Json& versions);
bool hasBlockingInputs(const json::Json* inputs);
bool isConfirmed(const json::Json* confirmation, const json::Json& versions);
bool hasSettlingOutcome(const json::Json* outcomes, const QString& capabilityId);
bool outcomeSettles(const json::Json& outcome, const QString& capabilityId);
// A string value trimmed at both ends; anything else reads as empty.
QString trimmedString(const json::Json* value);

} // namespace keldra
