#pragma once

#include "CodebaseReadingPayload.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// How the codebase run behind a grounded design stands. Strict: a missing required member or a
// state outside the four raw values fails the whole reply.
struct CodebaseRunStatusResponse {
    enum class State { notStarted, running, finished, failed };

    struct Worker {
        QString id;
        CodebaseReadingPayload reading;

        bool operator==(const Worker&) const = default;
    };

    struct Outcome {
        struct Investigation {
            QString investigationId;
            QString state;
            std::optional<QString> failureReason;

            bool operator==(const Investigation&) const = default;
        };

        QString state;
        std::optional<std::vector<Investigation>> investigations;

        bool operator==(const Outcome&) const = default;
    };

    QString assetId;
    State state = State::notStarted;
    std::optional<QString> workflowId;
    QString designRevision;
    Worker worker;
    std::optional<QString> processingStatus;
    std::optional<Outcome> outcome;

    bool operator==(const CodebaseRunStatusResponse&) const = default;
};

namespace codebase_run_status_response_state {
QString toRaw(CodebaseRunStatusResponse::State state);
// Exact, case-sensitive match of "not_started", "running", "finished", "failed".
std::optional<CodebaseRunStatusResponse::State> fromRaw(const QString& raw);
} // namespace codebase_run_status_response_state

void from_json(const json::Json& j, CodebaseRunStatusResponse::State& state);
void from_json(const json::Json& j, CodebaseRunStatusResponse::Worker& worker);
void from_json(const json::Json& j, CodebaseRunStatusResponse::Outcome::Investigation& investigation);
void from_json(const json::Json& j, CodebaseRunStatusResponse::Outcome& outcome);
void from_json(const json::Json& j, CodebaseRunStatusResponse& response);

} // namespace keldra
