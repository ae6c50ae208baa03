#pragma once

#include <QString>

#include <optional>
#include <variant>

namespace keldra {

// Why a chart's data reference cannot be drawn, and what would fix it.
struct ChartReferenceIssue {
    struct Restore {
        QString cellId;
        bool operator==(const Restore&) const = default;
    };
    struct Run {
        QString cellId;
        bool operator==(const Run&) const = default;
    };
    using Action = std::variant<Restore, Run>;

    QString message;
    std::optional<Action> action;

    bool operator==(const ChartReferenceIssue&) const = default;
};

} // namespace keldra
