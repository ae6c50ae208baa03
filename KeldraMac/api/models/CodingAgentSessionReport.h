#pragma once

#include "RepositoryReadingReport.h"

namespace keldra {

// What the client tells the backend about a local coding-agent session of a document or a chat.
struct CodingAgentSessionReport {
    QString state;
    std::optional<QString> workerId;
    std::optional<RepositoryReadingReport> reading;
    std::optional<QString> why;

    bool operator==(const CodingAgentSessionReport&) const = default;
};

void to_json(json::Json& j, const CodingAgentSessionReport& report);

} // namespace keldra
