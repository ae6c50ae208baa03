#pragma once

#include "AssetGenerationRefusal.h"
#include "WorkflowStartAcknowledgment.h"

#include <QByteArray>

#include <optional>
#include <variant>

namespace keldra {

// One event of a generation stream, as the client understands it.
struct AssetGenerationEvent {
    struct Step {
        QString text;
        bool operator==(const Step&) const = default;
    };
    struct Started {
        QString assetID;
        bool operator==(const Started&) const = default;
    };
    struct WorkflowStarted {
        WorkflowStartAcknowledgment workflow;
        bool operator==(const WorkflowStarted&) const = default;
    };
    struct Asset {
        QString assetID;
        bool operator==(const Asset&) const = default;
    };
    struct Stopped {
        std::optional<QString> assetID;
        bool operator==(const Stopped&) const = default;
    };
    struct Failed {
        AssetGenerationRefusal refusal;
        bool operator==(const Failed&) const = default;
    };
    struct Done {
        bool operator==(const Done&) const = default;
    };
    // Unknown or malformed events.
    struct Other {
        bool operator==(const Other&) const = default;
    };

    using Value = std::variant<Step, Started, WorkflowStarted, Asset, Stopped, Failed, Done, Other>;
    Value value;

    // The event of one payload. Never fails: whatever cannot be read is Other. Pure.
    static AssetGenerationEvent decode(const QByteArray& payload);

    bool operator==(const AssetGenerationEvent&) const = default;
};

namespace AssetGenerationEvents {

// The event bytes of one stream line (without its line feed): the text after "data:" and any
// spaces that follow it. No value for other lines (event names, ids, comments, blank lines) and
// for a "data:" line with nothing after the spaces.
std::optional<QByteArray> eventData(const QString& line);

} // namespace AssetGenerationEvents

} // namespace keldra
