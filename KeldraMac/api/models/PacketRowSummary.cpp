#include "api/models/PacketRowSummary.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace {

PacketState packetState(const json::Json& j)
{
    if (!j.is_string())
        throw DecodingError(DecodingError::Kind::typeMismatch, QStringLiteral("state"), QStringLiteral("not a string"));
    const std::string& raw = j.get_ref<const std::string&>();
    if (raw == "drafting")
        return PacketState::drafting;
    if (raw == "handed-off")
        return PacketState::handedOff;
    if (raw == "planned")
        return PacketState::planned;
    if (raw == "building")
        return PacketState::building;
    if (raw == "done")
        return PacketState::done;
    if (raw == "archived")
        return PacketState::archived;
    return PacketState::unknown;
}

QString stateWords(PacketState state)
{
    switch (state) {
    case PacketState::drafting:
        return QStringLiteral("Being written");
    case PacketState::handedOff:
        return QStringLiteral("Ready to build");
    case PacketState::planned:
        return QStringLiteral("Planned");
    case PacketState::building:
        return QStringLiteral("Building");
    case PacketState::done:
        return QStringLiteral("Built");
    case PacketState::archived:
        return QStringLiteral("Archived");
    case PacketState::unknown:
        break;
    }
    return QStringLiteral("Packet");
}

} // namespace

QString packet_state::label(PacketState state, qint64 done, qint64 total)
{
    const QString words = stateWords(state);
    if (total < 1)
        return words;
    return words + u' ' + QString::number(done) + u'/' + QString::number(total);
}

std::optional<PacketRowSummary> PacketRowSummary::decode(const std::optional<QString>& json)
{
    if (!json)
        return std::nullopt;
    const json::Json j = json::Json::parse(json->toStdString(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return std::nullopt;
    try {
        PacketRowSummary summary;
        summary.name = json::required<QString>(j, "name");
        if (!j.contains("state"))
            return std::nullopt;
        summary.state = packetState(j.at("state"));
        summary.done = json::required<qint64>(j, "done");
        summary.total = json::required<qint64>(j, "total");
        return summary;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace keldra
