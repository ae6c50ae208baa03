#pragma once

#include "CodebaseReadingPayload.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// A computer of the user's that runs designs: the repository its checkout serves and what it read
// there last.
struct CodebaseWorker {
    struct Repository {
        QString identity;
        std::optional<QString> branch;
        bool operator==(const Repository&) const = default;
    };

    QString id;
    QString label;
    QString status;
    std::optional<QString> pauseReason;
    Repository repository;
    CodebaseReadingPayload currentReading;
    // The server's timestamp as sent.
    QString lastHeartbeatAt;
    bool ready = false;

    bool operator==(const CodebaseWorker&) const = default;
};

// The reply of the worker list. Strict: one worker that does not decode fails the whole reply.
struct CodebaseWorkersResponse {
    std::vector<CodebaseWorker> workers;
    bool operator==(const CodebaseWorkersResponse&) const = default;
};

void from_json(const json::Json& j, CodebaseWorker::Repository& repository);
void from_json(const json::Json& j, CodebaseWorker& worker);
void from_json(const json::Json& j, CodebaseWorkersResponse& response);

} // namespace keldra
