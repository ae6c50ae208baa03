/*
 * Decodes the status of a Thread in two stages. Nested values are first read into raw forms whose
 * members are all optional, then helpers keep only those that meet the rules of the final types. A
 * missing state, headline or explanation fails the whole status, while a bad next step, evidence
 * entry or date costs only itself.
 */
#include "APIThreadStatus.h"

#include "api/models/SafeDecode.h"
#include "core/ServerDate.h"

#include <QDate>
#include <QRegularExpression>

namespace keldra {

namespace {

constexpr const char* threadStatusOwner = "APIThreadStatus";

// Text is trimmed but the actor is matched as sent: " Call back " with "user" gives "Call back",
// while "User" gives no step.
std::optional<APIThreadStatus::NextStep> validNextStep(const std::optional<APIThreadStatus::RawNextStep>& raw)
{
    if (!raw || !raw->text || !raw->actor)
        return std::nullopt;
    const QString text = raw->text->trimmed();
    const auto actor = api_thread_status_actor::fromRaw(*raw->actor);
    if (text.isEmpty() || !actor)
        return std::nullopt;
    return APIThreadStatus::NextStep{text, *actor};
}

std::vector<APIThreadStatus::EvidenceRef> usableEvidence(const std::vector<APIThreadStatus::RawEvidence>& raw)
{
    std::vector<APIThreadStatus::EvidenceRef> evidence;
    for (const auto& element : raw) {
        // An entry without a unitId is skipped, which keeps unitId non-empty in the result;
        // missing sourceId or nodeIds only become empty.
        if (!element.unitId || element.unitId->isEmpty())
            continue;
        QStringList nodeIds;
        for (const QString& nodeId : element.nodeIds.value_or(std::vector<QString>{}))
            nodeIds.append(nodeId);
        evidence.push_back({*element.unitId, element.sourceId.value_or(QString()), nodeIds});
    }
    return evidence;
}

// A bare calendar date ("2025-03-14") at midnight UTC.
std::optional<Timestamp> parseDateOnly(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})$)"));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern checks digits only: "2025-02-30" matches but is no valid date, so the result is
    // empty.
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    return timestamp::fromQDateTime(date.startOfDay(Qt::UTC));
}

std::optional<Timestamp> parseAsOf(const std::optional<QString>& raw)
{
    if (!raw)
        return std::nullopt;
    const QString text = raw->trimmed();
    // The full server format is tried first; a bare date is the fallback, and text that fits
    // neither leaves asOf empty.
    if (auto date = parseServerDate(text))
        return date;
    return parseDateOnly(text);
}

} // namespace

APIThreadStatus::State APIThreadStatus::State::fromRaw(const QString& raw)
{
    static const std::pair<const char*, Kind> known[] = {
        {"ready_for_user", Kind::readyForUser}, {"waiting", Kind::waiting}, {"unfolding", Kind::unfolding},
        {"resolved", Kind::resolved},           {"unclear", Kind::unclear},
    };
    for (const auto& [text, kind] : known) {
        if (raw == QLatin1String(text))
            return State(kind, raw);
    }
    return State(Kind::unknown, raw);
}

namespace api_thread_status_actor {

QString toRaw(APIThreadStatus::Actor actor)
{
    switch (actor) {
    case APIThreadStatus::Actor::user:
        return QStringLiteral("user");
    case APIThreadStatus::Actor::other:
        return QStringLiteral("other");
    case APIThreadStatus::Actor::externalEvent:
        break;
    }
    // externalEvent lands here after the switch; without a default label, compilers can warn when
    // a new enumerator has no case.
    return QStringLiteral("external_event");
}

std::optional<APIThreadStatus::Actor> fromRaw(const QString& raw)
{
    // A new actor must join this list, or its string decodes as no actor.
    for (auto actor : {APIThreadStatus::Actor::user, APIThreadStatus::Actor::other, APIThreadStatus::Actor::externalEvent}) {
        if (raw == toRaw(actor))
            return actor;
    }
    return std::nullopt;
}

} // namespace api_thread_status_actor

void from_json(const json::Json& j, APIThreadStatus& status)
{
    const auto state = SafeDecode::required<QString>(j, "state", threadStatusOwner);
    const auto headline = SafeDecode::required<QString>(j, "headline", threadStatusOwner).trimmed();
    const auto explanation = SafeDecode::required<QString>(j, "explanation", threadStatusOwner).trimmed();
    // Tested after trimming, so a headline of spaces fails too; as nothing has been assigned yet,
    // status is left untouched by a failure here.
    if (headline.isEmpty() || explanation.isEmpty())
        throw DecodingError::dataCorrupted({}, QStringLiteral("status has no headline or explanation"));
    status.state = APIThreadStatus::State::fromRaw(state);
    status.headline = headline;
    status.explanation = explanation;
    // A mistyped text or actor makes the raw step fail as a whole; optional then yields nothing
    // and validNextStep passes that on.
    status.likelyNextStep =
        validNextStep(SafeDecode::optional<APIThreadStatus::RawNextStep>(j, "likelyNextStep", threadStatusOwner));
    status.evidence =
        usableEvidence(SafeDecode::lossyArray<APIThreadStatus::RawEvidence>(j, "evidence", threadStatusOwner));
    status.asOf = parseAsOf(SafeDecode::optional<QString>(j, "asOf", threadStatusOwner));
    status.dismissed = SafeDecode::optional<bool>(j, "dismissed", threadStatusOwner).value_or(false);
}

void from_json(const json::Json& j, APIThreadStatus::RawNextStep& step)
{
    step.text = json::optional<QString>(j, "text");
    step.actor = json::optional<QString>(j, "actor");
}

void from_json(const json::Json& j, APIThreadStatus::RawEvidence& evidence)
{
    evidence.unitId = json::optional<QString>(j, "unitId");
    evidence.sourceId = json::optional<QString>(j, "sourceId");
    evidence.nodeIds = json::optional<std::vector<QString>>(j, "nodeIds");
}

} // namespace keldra
