/*
 * Reads the success-pattern replies from JSON, derives display texts and an id from them, and
 * builds the request for a review. Larger records decode their members through the readers of the
 * smaller ones, so a failure deep inside, such as in one source of one observation, throws out
 * through the whole reply. Reviews go the other way: body() combines the user's choice with the
 * version the caller expects, and to_json writes the result.
 */
#include "api/models/SuccessPattern.h"

#include "core/DecodingError.h"
#include "core/JsonCoder.h"

#include <QTextBoundaryFinder>

namespace keldra {

namespace {

// The first `count` user-perceived characters.
QString leadingCharacters(const QString& text, int count)
{
    // Counting graphemes instead of UTF-16 units means an emoji or an accented letter made of
    // several units counts once and is not cut in half.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    // The finder starts at 0 and each step passes one character; -1 means the text has run out.
    // With a count of 40, a text of 12 characters stops at seen = 12 and is returned whole, while
    // one of 50 is cut where the 40th ends.
    while (seen < count && graphemes.toNextBoundary() != -1)
        ++seen;
    return seen < count ? text : text.left(graphemes.position());
}

} // namespace

QString SuccessPatternObservation::id() const
{
    // Stance "conflicts", thread "t1", episode "e2" and approach "Call early" give
    // "conflicts|t1|e2|Call early". Observations that differ only after the approach's 40th
    // character, or in other fields, share an id.
    return stance + u'|' + threadId + u'|' + episodeId + u'|' + leadingCharacters(approach, 40);
}

// The kind of work is tested before the reporter, so a "draft" reported by a host is still
// labelled "Draft"; a host is named only for a kind not listed here.
QString SuccessPatternApplication::workLabel() const
{
    if (workKind == u"recommendation")
        return QStringLiteral("Suggested action");
    if (workKind == u"plan")
        return QStringLiteral("Task plan");
    if (workKind == u"action")
        return QStringLiteral("Action");
    if (workKind == u"draft")
        return QStringLiteral("Draft");
    // The host's name is optional even here; without it the label reads "Work by your assistant".
    if (reportedBy == u"host")
        return QStringLiteral("Work by ") + host.value_or(QStringLiteral("your assistant"));
    // A kind this code does not know gets a neutral label instead of an error.
    return QStringLiteral("Work");
}

// Only refine passes on the texts. For the other kinds the two empty braces leave the optionals
// without a value, even if the review holds a statement.
SuccessPatternReview::Body SuccessPatternReview::body(qint64 expectedVersion) const
{
    switch (kind) {
    case Kind::refine:
        return {QStringLiteral("refine"), expectedVersion, statement, applicability};
    case Kind::keep:
        return {QStringLiteral("keep"), expectedVersion, {}, {}};
    case Kind::dismiss:
        return {QStringLiteral("dismiss"), expectedVersion, {}, {}};
    // The action texts of the two revision kinds use an underscore, unlike the enum names, so they
    // cannot be derived from them.
    case Kind::acceptRevision:
        return {QStringLiteral("accept_revision"), expectedVersion, {}, {}};
    case Kind::rejectRevision:
        break;
    }
    // Rejection is returned after the switch so that each path yields a body. A Kind added without
    // a case of its own would therefore be sent as a rejection.
    return {QStringLiteral("reject_revision"), expectedVersion, {}, {}};
}

// The value is a bare string, not an object, so it is decoded from j itself. The match is exact,
// and the error carries no key because only the caller knows it.
void from_json(const json::Json& j, SuccessPatternLifecycle& lifecycle)
{
    const QString text = json::JsonCoder<QString>::decode(j);
    if (text == u"proposed")
        lifecycle = SuccessPatternLifecycle::proposed;
    else if (text == u"active")
        lifecycle = SuccessPatternLifecycle::active;
    else if (text == u"dismissed")
        lifecycle = SuccessPatternLifecycle::dismissed;
    else
        throw DecodingError::dataCorrupted({}, QStringLiteral("Unknown lifecycle"));
}

void from_json(const json::Json& j, SuccessPatternRefresh& refresh)
{
    // Kept as plain text, so a status unknown to this code does not fail the reply, unlike an
    // unknown lifecycle.
    refresh.status = json::required<QString>(j, "status");
    refresh.lastRefreshedAt = json::optional<QString>(j, "lastRefreshedAt");
}

void from_json(const json::Json& j, SuccessPatternSummary& summary)
{
    summary.id = json::required<QString>(j, "id");
    summary.version = json::required<qint64>(j, "version");
    summary.lifecycle = json::required<SuccessPatternLifecycle>(j, "lifecycle");
    summary.statement = json::required<QString>(j, "statement");
    summary.applicability = json::required<QString>(j, "applicability");
    summary.refined = json::required<bool>(j, "refined");
    summary.hasPendingRevision = json::required<bool>(j, "hasPendingRevision");
    summary.supportingMatters = json::required<qint64>(j, "supportingMatters");
    summary.conflictingMatters = json::required<qint64>(j, "conflictingMatters");
    summary.supported = json::required<bool>(j, "supported");
}

void from_json(const json::Json& j, SuccessPatternList& list)
{
    list.collectionRevision = json::required<qint64>(j, "collectionRevision");
    list.refresh = json::required<SuccessPatternRefresh>(j, "refresh");
    list.patterns = json::required<std::vector<SuccessPatternSummary>>(j, "patterns");
}

void from_json(const json::Json& j, SuccessPatternSource& source)
{
    source.sourceType = json::required<QString>(j, "sourceType");
    source.sourceId = json::required<QString>(j, "sourceId");
    source.quote = json::optional<QString>(j, "quote");
    source.speaker = json::optional<QString>(j, "speaker");
    source.occurredAt = json::optional<QString>(j, "occurredAt");
    // No value means the start is unknown, which differs from 0, a valid offset.
    source.startMs = json::optional<qint64>(j, "startMs");
    source.availability = json::required<QString>(j, "availability");
    source.label = json::optional<QString>(j, "label");
}

void from_json(const json::Json& j, SuccessPatternObservation& observation)
{
    observation.episodeId = json::required<QString>(j, "episodeId");
    observation.threadId = json::required<QString>(j, "threadId");
    observation.threadSubject = json::optional<QString>(j, "threadSubject");
    observation.approach = json::required<QString>(j, "approach");
    observation.development = json::required<QString>(j, "development");
    observation.developmentKind = json::required<QString>(j, "developmentKind");
    observation.stance = json::required<QString>(j, "stance");
    observation.interpretation = json::required<QString>(j, "interpretation");
    // An empty list is accepted; a missing key is not.
    observation.sources = json::required<std::vector<SuccessPatternSource>>(j, "sources");
}

void from_json(const json::Json& j, SuccessPatternInterpretation& interpretation)
{
    interpretation.statement = json::required<QString>(j, "statement");
    interpretation.applicability = json::required<QString>(j, "applicability");
    interpretation.observations = json::required<std::vector<SuccessPatternObservation>>(j, "observations");
}

void from_json(const json::Json& j, SuccessPatternPendingRevision& pending)
{
    pending.statement = json::required<QString>(j, "statement");
    pending.applicability = json::required<QString>(j, "applicability");
    pending.reason = json::required<QString>(j, "reason");
    pending.observations = json::required<std::vector<SuccessPatternObservation>>(j, "observations");
}

void from_json(const json::Json& j, SuccessPatternApplication& application)
{
    application.id = json::required<QString>(j, "id");
    application.threadId = json::optional<QString>(j, "threadId");
    application.workKind = json::required<QString>(j, "workKind");
    application.explanation = json::required<QString>(j, "explanation");
    application.reportedBy = json::required<QString>(j, "reportedBy");
    application.host = json::optional<QString>(j, "host");
}

void from_json(const json::Json& j, SuccessPatternDetail& detail)
{
    // The summary's fields lie in the same object as the detail's own, not under a "summary" key,
    // so its reader is run on j directly. Fields added to the summary are thereby required or
    // optional in both replies alike.
    from_json(j, detail.summary);
    detail.interpretation = json::required<SuccessPatternInterpretation>(j, "interpretation");
    detail.pending = json::optional<SuccessPatternPendingRevision>(j, "pending");
    detail.applications = json::required<std::vector<SuccessPatternApplication>>(j, "applications");
}

void from_json(const json::Json& j, SuccessPatternSettings& settings)
{
    settings.enabled = json::required<bool>(j, "enabled");
    settings.enablementRevision = json::required<qint64>(j, "enablementRevision");
}

// Optionals without a value leave their keys out, so keeping version 7 is sent as {"action":
// "keep", "expectedVersion": 7}. An empty but present text in a refine is still written.
void to_json(json::Json& j, const SuccessPatternReview::Body& body)
{
    j = json::Json::object();
    json::put(j, "action", body.action);
    json::put(j, "expectedVersion", body.expectedVersion);
    json::put(j, "statement", body.statement);
    json::put(j, "applicability", body.applicability);
}

} // namespace keldra
