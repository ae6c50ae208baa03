#pragma once

#include "api/models/CodebaseReadingPayload.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// A computer that runs designs for the user: the repository it serves and its reading of it now.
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
    // The server's timestamp, kept as text.
    QString lastHeartbeatAt;
    bool ready = false;

    bool operator==(const CodebaseWorker&) const = default;
};

// Strict: a missing required key or a value of the wrong type fails the worker (and its list).
void from_json(const json::Json& j, CodebaseWorker::Repository& repository);
void from_json(const json::Json& j, CodebaseWorker& worker);

struct CodebaseWorkerList {
    std::vector<CodebaseWorker> workers;
};
void from_json(const json::Json& j, CodebaseWorkerList& list);

} // namespace keldra
