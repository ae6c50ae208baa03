/*
 * Writes the request for highlights, reads the reply, and decides which of the returned passages
 * can be marked in the body shown. Reading does not compare ranges with any body, so a highlight
 * that was read may still not fit. Callers ask applies first and then validHighlights, because the
 * latter looks at neither the state nor the revisions.
 */
#include "api/models/EmailHighlight.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace {

// The units [start, end) as text, each unpaired surrogate replaced by U+FFFD, so that a range
// cutting a pair never compares equal to well-formed text by accident.
QString repairedRange(const QString& text, qsizetype start, qsizetype end)
{
    QString result;
    result.reserve(end - start);
    for (qsizetype i = start; i < end; ++i) {
        const QChar unit = text.at(i);
        // A pair is copied whole only when both halves lie inside the range. For a body of one
        // emoji (two units), [0, 2) gives the emoji, while [0, 1) gives a single U+FFFD.
        if (unit.isHighSurrogate() && i + 1 < end && text.at(i + 1).isLowSurrogate()) {
            result.append(unit);
            result.append(text.at(++i));
        } else if (unit.isSurrogate()) {
            result.append(QChar(QChar::ReplacementCharacter));
        } else {
            result.append(unit);
        }
    }
    return result;
}

} // namespace

bool EmailHighlight::isValid(const QString& body) const
{
    // The bounds come first because repairedRange indexes the text without checking. In a body of
    // 5 units, [3, 5) passes on to the comparison, while [3, 3) and [3, 6) stop here.
    if (start < 0 || start >= end || end > body.size())
        return false;
    return repairedRange(body, qsizetype(start), qsizetype(end)) == quote;
}

bool EmailHighlightResponse::applies(const QString& sentRevision, const QString& shownRevision) const
{
    // The presence test must stand before the dereference, and a reply without a revision never
    // applies. The last comparison rejects a reply that arrives after the shown body has changed.
    return state == QLatin1String("ok") && bodyRevision && *bodyRevision == sentRevision
        && shownRevision == sentRevision;
}

std::vector<EmailHighlight> EmailHighlightResponse::validHighlights(const QString& body) const
{
    std::vector<EmailHighlight> valid;
    if (!highlights)
        return valid;
    for (const EmailHighlight& highlight : *highlights) {
        if (highlight.isValid(body))
            valid.push_back(highlight);
    }
    return valid;
}

void to_json(json::Json& j, const EmailHighlightRequest& request)
{
    j = json::Json::object();
    to_json(j["ref"], request.ref);
    json::put(j, "bodyRevision", request.bodyRevision);
    json::put(j, "query", request.query);
}

void from_json(const json::Json& j, EmailHighlight& highlight)
{
    highlight.start = json::required<qint64>(j, "start");
    highlight.end = json::required<qint64>(j, "end");
    highlight.quote = json::required<QString>(j, "quote");
}

void from_json(const json::Json& j, EmailHighlightResponse& response)
{
    response.state = json::required<QString>(j, "state");
    response.bodyRevision = json::optional<QString>(j, "bodyRevision");
    response.highlights = json::optional<std::vector<EmailHighlight>>(j, "highlights");
}

} // namespace keldra
