#pragma once

#include "core/JsonFwd.h"

#include <QString>

namespace keldra {

// The reply to saving an email to a Thread: the save to follow and what it made.
struct EmailInterestResult {
    QString operationId;
    QString evidenceId;
    QString linkId;
    QString threadId;
    qint64 userEvidenceRevision = 0;
    // The server had already accepted a save under the same operation id; this repeats its reply.
    bool replayed = false;

    bool operator==(const EmailInterestResult&) const = default;
};

void from_json(const json::Json& j, EmailInterestResult& result);

} // namespace keldra
