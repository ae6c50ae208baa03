#pragma once

#include "api/models/EmailRef.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// The body of asking which passages of an opened email answer the search that opened it.
struct EmailHighlightRequest {
    EmailRef ref;
    // The revision of the body the client shows, as served with the email.
    QString bodyRevision;
    // The search query, trimmed of white space and line breaks by the caller.
    QString query;
};

// One marked passage: [start, end) in UTF-16 units of the body text, and the text it covers.
struct EmailHighlight {
    qint64 start = 0;
    qint64 end = 0;
    QString quote;

    // Whether it fits the body: 0 <= start < end <= the body's length, and the body's text in the
    // range (unpaired surrogates read as U+FFFD) equals the quote.
    bool isValid(const QString& body) const;

    bool operator==(const EmailHighlight&) const = default;
};

struct EmailHighlightResponse {
    // "ok" when the server marked passages; any other value means the reply does not apply.
    QString state;
    std::optional<QString> bodyRevision;
    // Absent reads as none.
    std::optional<std::vector<EmailHighlight>> highlights;

    // Whether the reply belongs to the email shown: state "ok", and its revision present and equal
    // both to the revision sent and to the one shown now.
    bool applies(const QString& sentRevision, const QString& shownRevision) const;
    // The highlights of an applying reply that fit the body, in order; the others drop silently.
    std::vector<EmailHighlight> validHighlights(const QString& body) const;

    bool operator==(const EmailHighlightResponse&) const = default;
};

void to_json(json::Json& j, const EmailHighlightRequest& request);
void from_json(const json::Json& j, EmailHighlight& highlight);
void from_json(const json::Json& j, EmailHighlightResponse& response);

} // namespace keldra
