#pragma once

#include "api/models/ActionPromptPayload.h"
#include "codebase/CodebaseServiceError.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

namespace keldra {

// What a step asks of the coordinator when its draft is to be written from a connected folder.
struct GroundedDesignInputs {
    QString taskID;
    QString actionID;
    QString actionType;
    QString actionTitle;
    std::optional<ActionPromptPayload> prompt;
    QString folder;
    // Only when the Codex check found it ready.
    std::optional<QString> codexPath;
    QString missionRevision;
    QString label;
    std::optional<QUuid> folderID;

    QString stepKey() const { return taskID + QLatin1Char('/') + actionID; }
};

// How a start went; never an exception.
struct GroundedStartResult {
    struct Started {
        QString assetID;
        bool operator==(const Started&) const = default;
    };
    struct ExistingDraft {
        QString assetID;
        bool operator==(const ExistingDraft&) const = default;
    };
    struct Refused {
        std::optional<QString> code;
        QString message;
        bool operator==(const Refused&) const = default;
    };
    struct Unavailable {
        CodebaseServiceError error;
        bool operator==(const Unavailable&) const = default;
    };
    struct Failed {
        QString message;
        bool operator==(const Failed&) const = default;
    };
    using Value = std::variant<Started, ExistingDraft, Refused, Unavailable, Failed>;
    Value value;
    bool operator==(const GroundedStartResult&) const = default;
};

} // namespace keldra
