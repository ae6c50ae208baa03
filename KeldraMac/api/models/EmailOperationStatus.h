#pragma once

#include "core/JsonFwd.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace keldra {

// Where a save to a Thread stands.
enum class EmailOperationProgress {
    queued,  // accepted, not yet started
    pending, // the backend is reading the email into the Thread
    done,    // finished; the Thread is ready
    failed,  // the email is saved but reading it into the Thread did not finish
};

namespace email_operation_progress {
QString toRaw(EmailOperationProgress progress);
// Exactly one of the four texts, case-sensitive.
std::optional<EmailOperationProgress> fromRaw(const QString& raw);
} // namespace email_operation_progress

inline size_t qHash(EmailOperationProgress progress, size_t seed = 0) noexcept
{
    return qHash(email_operation_progress::toRaw(progress), seed);
}

struct EmailOperationFailure {
    QString kind;
    // The server's explanation, in words the reader can show.
    QString reason;

    bool operator==(const EmailOperationFailure&) const = default;
};

// The state of a save, as read while following it.
struct EmailOperationStatus {
    QString operationId;
    QString action;
    EmailOperationProgress progress = EmailOperationProgress::queued;
    std::optional<EmailOperationFailure> failure;
    std::optional<QString> evidenceId;
    std::optional<QString> linkId;
    std::optional<QString> threadId;
    qint64 userEvidenceRevision = 0;

    bool operator==(const EmailOperationStatus&) const = default;
};

void from_json(const json::Json& j, EmailOperationProgress& progress);
void from_json(const json::Json& j, EmailOperationFailure& failure);
void from_json(const json::Json& j, EmailOperationStatus& status);

} // namespace keldra
