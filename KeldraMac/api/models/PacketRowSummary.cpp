/*
 * Converts packet states between raw text, enum and display words, and reads the progress summary
 * a row carries as JSON text. A state inside that JSON goes through the same table as fromRaw, so
 * an unfamiliar one does not spoil the summary, while other decoding failures make the row reader
 * answer none.
 */
#include "api/models/PacketRowSummary.h"

#include "core/JsonCoder.h"
#include "core/RawValueCase.h"

#include <array>

namespace keldra {

namespace {

// fromRaw hands the lookup only this table and the text, so the entries must keep the order of
// PacketState's enumerators: "planned" at index 2 stands for PacketState::planned.
constexpr std::array<const char*, 7> stateRaw{"drafting", "handed-off", "planned", "building", "done", "archived",
                                               "unknown"};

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
    // With a total of 0 a building packet reads just "Building"; done is printed as given and not
    // limited to total.
    if (total < 1)
        return words;
    return words + u' ' + QString::number(done) + u'/' + QString::number(total);
}

std::optional<PacketState> packet_state::fromRaw(const QString& raw)
{
    return caseOfRawValue<PacketState>(stateRaw, raw);
}

bool packet_state::isWithAgent(PacketState state)
{
    return state == PacketState::handedOff || state == PacketState::planned || state == PacketState::building;
}

bool packet_state::isPulled(PacketState state)
{
    // Not the same set as isWithAgent: a handed-off packet is with the agent but not pulled yet,
    // and a done or archived one is pulled but no longer with the agent.
    return state == PacketState::planned || state == PacketState::building || state == PacketState::done
           || state == PacketState::archived;
}

void from_json(const json::Json& j, PacketState& state)
{
    state = packet_state::fromRaw(json::JsonCoder<QString>::decode(j)).value_or(PacketState::unknown);
}

std::optional<PacketRowSummary> PacketRowSummary::decode(const std::optional<QString>& json)
{
    if (!json)
        return std::nullopt;
    // The false argument makes the parser return a discarded value for malformed text where it
    // would otherwise throw, so this check can stand before the try block.
    const json::Json j = json::Json::parse(json->toStdString(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return std::nullopt;
    try {
        PacketRowSummary summary;
        summary.name = json::required<QString>(j, "name");
        summary.state = json::required<PacketState>(j, "state");
        summary.done = json::required<qint64>(j, "done");
        summary.total = json::required<qint64>(j, "total");
        return summary;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace keldra
