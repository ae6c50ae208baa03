#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The backend's answer to a coding-agent session report.
struct CodingAgentSessionReply {
    QString state;
    std::optional<QString> workerId;
    std::optional<QString> runId;
    std::optional<QString> revision;

    bool operator==(const CodingAgentSessionReply&) const = default;
};

void from_json(const json::Json& j, CodingAgentSessionReply& reply);
void to_json(json::Json& j, const CodingAgentSessionReply& reply);

} // namespace keldra
