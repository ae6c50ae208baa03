#pragma once

#include "api/models/ActionPromptPayload.h"

#include <QString>

#include <optional>
#include <variant>

namespace keldra {

struct GroundedRunState;

// What a plan step tells the codebase host about itself.
struct CodebaseStepContext {
    QString taskID;
    QString actionID;
    QString actionType;
    QString actionTitle;
    std::optional<ActionPromptPayload> prompt;
    std::optional<QString> stanceOption;
    std::optional<QString> stanceText;
    // The kind of document the step writes, as the step's sentences name it.
    QString kindName;

    // The step's name in every per-step table: one slash, no escaping.
    QString stepKey() const { return taskID + QLatin1Char('/') + actionID; }
};

// The state of a step's grounded draft run.
struct CodebaseStepProgress {
    QString summary;
    bool isRunning = false;
    bool isIncomplete = false;
    std::optional<QString> finishedAssetID;
    std::optional<QString> failure;
    bool canStop = false;
    bool wasStopped = false;

    // The line and switches of a step's newest grounded run, writing a document of this kind.
    static CodebaseStepProgress of(const GroundedRunState& run, const QString& kind);
    bool operator==(const CodebaseStepProgress&) const = default;
};

// How starting a step's grounded draft went.
struct CodebaseDraftStart {
    struct Started {
        QString assetID;
        bool operator==(const Started&) const = default;
    };
    // The backend already had a draft for the step; nothing new began.
    struct ExistingDraft {
        QString assetID;
        bool operator==(const ExistingDraft&) const = default;
    };
    // The step is to use the code but cannot now; the message is also the step's problem.
    struct Blocked {
        QString message;
        bool operator==(const Blocked&) const = default;
    };
    // No folder chosen, or the step is written without the code.
    struct NotGrounded {
        bool operator==(const NotGrounded&) const = default;
    };
    using Value = std::variant<Started, ExistingDraft, Blocked, NotGrounded>;
    Value value;

    bool operator==(const CodebaseDraftStart&) const = default;
};

} // namespace keldra
