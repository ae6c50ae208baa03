#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

namespace keldra {

// An investigation the service claimed (with its question) or finished, as the worker relay saw it.
struct InvestigationAsked {
    QString investigationId;
    // Empty when the backend named no design run.
    QString designRunId;
    QString question;
    // Milliseconds since 1970-01-01 00:00 UTC.
    std::int64_t atMs = 0;

    bool operator==(const InvestigationAsked&) const = default;
};

struct InvestigationFinished {
    QString investigationId;
    // The backend's state, "late", or "not_delivered" when the report never reached it.
    QString state;
    std::optional<QString> detail;
    std::int64_t atMs = 0;

    bool operator==(const InvestigationFinished&) const = default;
};

using InvestigationActivity = std::variant<InvestigationAsked, InvestigationFinished>;

} // namespace keldra
