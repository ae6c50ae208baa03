#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace keldra {

// One question the service asked Codex, as the Codex log keeps it.
struct CodexQuestionRecord {
    QString investigationId;
    // May be empty: the relay reports an assignment without a run as "".
    std::optional<QString> designRunId;
    std::optional<QString> question;
    QString state;
    std::optional<QString> detail;
    // Milliseconds since 1970-01-01 00:00 UTC.
    std::optional<std::int64_t> askedAtMs;
    std::optional<std::int64_t> finishedAtMs;

    bool operator==(const CodexQuestionRecord&) const = default;
};

// One reply Codex wrote, as the Codex log keeps it.
struct CodexReplyRecord {
    std::optional<std::int64_t> id;
    QString designId;
    QString attemptId;
    std::optional<QString> investigationId;
    QString text;
    bool truncated = false;
    std::int64_t atMs = 0;

    bool operator==(const CodexReplyRecord&) const = default;
};

} // namespace keldra
