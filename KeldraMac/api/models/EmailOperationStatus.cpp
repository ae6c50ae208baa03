/*
 * Reads the status of a save and maps its progress between enumerator and wire word. toRaw holds
 * the only table of words: fromRaw searches it, and the header's qHash hashes its result. A word
 * outside the table makes the whole status fail to read.
 */
#include "api/models/EmailOperationStatus.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace email_operation_progress {

QString toRaw(EmailOperationProgress progress)
{
    switch (progress) {
    case EmailOperationProgress::queued:
        return QStringLiteral("queued");
    case EmailOperationProgress::pending:
        return QStringLiteral("pending");
    case EmailOperationProgress::done:
        return QStringLiteral("done");
    case EmailOperationProgress::failed:
        return QStringLiteral("failed");
    }
    // Reached only by a value that is none of the enumerators; it gives a null QString, which
    // matches no wire word.
    return {};
}

std::optional<EmailOperationProgress> fromRaw(const QString& raw)
{
    // Comparing with toRaw keeps both directions in step, but a new enumerator must also be added
    // to this list or its word will not read.
    for (auto progress : {EmailOperationProgress::queued, EmailOperationProgress::pending,
                          EmailOperationProgress::done, EmailOperationProgress::failed}) {
        if (raw == toRaw(progress))
            return progress;
    }
    return std::nullopt;
}

} // namespace email_operation_progress

void from_json(const json::Json& j, EmailOperationProgress& progress)
{
    const auto value = email_operation_progress::fromRaw(json::JsonCoder<QString>::decode(j));
    // An unknown word such as "Done" fails here instead of leaving the default queued, which would
    // look like a save still waiting to start.
    if (!value)
        throw DecodingError::dataCorrupted(
            {}, QStringLiteral("Cannot initialize EmailOperationProgress from invalid String value"));
    progress = *value;
}

void from_json(const json::Json& j, EmailOperationFailure& failure)
{
    failure.kind = json::required<QString>(j, "kind");
    failure.reason = json::required<QString>(j, "reason");
}

void from_json(const json::Json& j, EmailOperationStatus& status)
{
    status.operationId = json::required<QString>(j, "operationId");
    status.action = json::required<QString>(j, "action");
    status.progress = json::required<EmailOperationProgress>(j, "progress");
    // Independent of progress: a failed status without a failure still reads, so code showing the
    // reason must check that it is present.
    status.failure = json::optional<EmailOperationFailure>(j, "failure");
    status.evidenceId = json::optional<QString>(j, "evidenceId");
    status.linkId = json::optional<QString>(j, "linkId");
    status.threadId = json::optional<QString>(j, "threadId");
    status.userEvidenceRevision = json::required<qint64>(j, "userEvidenceRevision");
}

} // namespace keldra
