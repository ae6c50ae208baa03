/*
 * Turns one posted work update from JSON into a checked value and words its card heading. The
 * decoder throws when the kind is unknown or the text is blank, while an unknown host, a refused
 * link or an unreadable date only falls back. Two tables tie the enum cases to their wire names,
 * and the same lookups serve both directions.
 */
#include "APIThreadWorkUpdate.h"

#include "api/models/SafeDecode.h"
#include "core/ServerDate.h"

namespace keldra {

namespace {

constexpr const char* threadWorkUpdateOwner = "APIThreadWorkUpdate";

using Kind = APIThreadWorkUpdate::Kind;
using Host = APIThreadWorkUpdate::Host;

// Every Kind needs an entry here: a case left out would be written as an empty string and never be
// recognised when read.
constexpr std::pair<Kind, const char*> kindNames[] = {
    {Kind::note, "note"}, {Kind::decision, "decision"}, {Kind::draft, "draft"},
    {Kind::action, "action"}, {Kind::outcome, "outcome"},
};

constexpr std::pair<Host, const char*> hostNames[] = {
    {Host::claude, "claude"}, {Host::chatgpt, "chatgpt"}, {Host::codex, "codex"},
    {Host::cli, "cli"},       {Host::other, "other"},
};

// Taking the array by reference lets the compiler deduce its length N, so one search serves every
// table. A value without an entry gives an empty string. Names are read as Latin-1, so the tables
// must keep to that range.
template <class E, std::size_t N>
QString rawName(const std::pair<E, const char*> (&names)[N], E value)
{
    for (const auto& [candidate, name] : names) {
        if (candidate == value)
            return QString::fromLatin1(name);
    }
    return {};
}

// The comparison is case-sensitive: "note" finds its case, "Note" finds none.
template <class E, std::size_t N>
std::optional<E> fromName(const std::pair<E, const char*> (&names)[N], const QString& raw)
{
    for (const auto& [value, name] : names) {
        if (raw == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

// The authority as written, so that an empty user info ("https://@host") still counts as one.
bool writesUserInfo(const QString& text)
{
    const qsizetype start = text.indexOf(QLatin1String("://"));
    if (start < 0)
        return false;
    const QString rest = text.mid(start + 3);
    qsizetype end = rest.size();
    for (QChar stop : {u'/', u'?', u'#'}) {
        const qsizetype at = rest.indexOf(stop);
        if (at >= 0 && at < end)
            end = at;
    }
    return rest.left(end).contains(u'@');
}

// Artifact links open in the browser: only https with a host and no credentials in them.
std::optional<QUrl> safeArtifactURL(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // Strict mode makes QUrl reject malformed text instead of repairing it, so a link with a raw
    // space in it gives none.
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("https") || url.host().isEmpty()
        || !url.userName().isEmpty() || !url.password().isEmpty() || writesUserInfo(*text))
        return std::nullopt;
    return url;
}

std::optional<Timestamp> parseOptional(const std::optional<QString>& text)
{
    return text ? parseServerDate(*text) : std::nullopt;
}

} // namespace

namespace api_thread_work_update_kind {
QString toRaw(Kind kind)
{
    return rawName(kindNames, kind);
}
std::optional<Kind> fromRaw(const QString& raw)
{
    return fromName(kindNames, raw);
}
} // namespace api_thread_work_update_kind

namespace api_thread_work_update_host {
QString toRaw(Host host)
{
    return rawName(hostNames, host);
}
std::optional<Host> fromRaw(const QString& raw)
{
    return fromName(hostNames, raw);
}
} // namespace api_thread_work_update_host

QString APIThreadWorkUpdate::viaTitle() const
{
    // These names are for reading, not for the wire, so they stay apart from hostNames. A Host
    // without an entry would leave the heading ending at "via ".
    static const std::pair<Host, const char*> displayNames[] = {
        {Host::claude, "Claude"}, {Host::chatgpt, "ChatGPT"}, {Host::codex, "Codex"},
        {Host::cli, "the Keldra CLI"}, {Host::other, "an assistant"},
    };
    return QStringLiteral("Your update via ") + rawName(displayNames, host);
}

void from_json(const json::Json& j, APIThreadWorkUpdate& update)
{
    update.id = SafeDecode::required<QString>(j, "id", threadWorkUpdateOwner);
    // Unlike the host, the kind has no fallback case, so an unknown one fails the whole update.
    const auto kind =
        api_thread_work_update_kind::fromRaw(SafeDecode::required<QString>(j, "kind", threadWorkUpdateOwner));
    if (!kind)
        throw DecodingError::dataCorrupted(QStringLiteral("kind"), QStringLiteral("Unknown update kind"));
    update.kind = *kind;
    // Trimming comes before the emptiness check, so a text of nothing but white space is refused
    // too.
    update.text = SafeDecode::required<QString>(j, "text", threadWorkUpdateOwner).trimmed();
    if (update.text.isEmpty())
        throw DecodingError::dataCorrupted(QStringLiteral("text"), QStringLiteral("Empty update"));
    update.isOthersMove = SafeDecode::optional<QString>(j, "actor", threadWorkUpdateOwner) == QStringLiteral("other");
    update.artifactURL = safeArtifactURL(SafeDecode::optional<QString>(j, "artifactUrl", threadWorkUpdateOwner));
    const auto occurredAt = SafeDecode::optional<QString>(j, "occurredAt", threadWorkUpdateOwner);
    const auto createdAt = SafeDecode::optional<QString>(j, "createdAt", threadWorkUpdateOwner);
    // The creation date steps in when occurredAt is absent and also when it is there but cannot be
    // parsed. If neither date can be read, the field stays empty.
    update.occurredAt = parseOptional(occurredAt);
    if (!update.occurredAt)
        update.occurredAt = parseOptional(createdAt);
    const auto host = SafeDecode::optional<QString>(j, "host", threadWorkUpdateOwner);
    // A missing host and an unknown one both become Host::other, so a new host name on the wire
    // does not fail the update.
    update.host = host ? api_thread_work_update_host::fromRaw(*host).value_or(Host::other) : Host::other;
    update.hostIsObserved =
        SafeDecode::optional<QString>(j, "hostSource", threadWorkUpdateOwner) == QStringLiteral("client");
}

} // namespace keldra
