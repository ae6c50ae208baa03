#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The lifecycle state of a work packet.
enum class PacketState { drafting, handedOff, planned, building, done, archived, unknown };

namespace packet_state {

// The state's words, then " done/total" when total is at least 1 ("Building 3/5").
QString label(PacketState state, qint64 done, qint64 total);
// Exact raw values ("handed-off", ...); none for any other text.
std::optional<PacketState> fromRaw(const QString& raw);
// Handed off, planned or building: the agent has the packet.
bool isWithAgent(PacketState state);
// Planned, building, done or archived: a local copy is the working copy.
bool isPulled(PacketState state);

} // namespace packet_state

// A JSON string; one outside the raw values reads as unknown, anything but a string fails.
void from_json(const json::Json& j, PacketState& state);

// A packet's progress line on a document row. Filled in by the program after a row is decoded;
// never part of the wire form.
struct PacketRowSummary {
    QString name;
    PacketState state = PacketState::unknown;
    qint64 done = 0;
    qint64 total = 0;

    bool operator==(const PacketRowSummary&) const = default;

    // The JSON text of an asset row's "packetSummary" column; none when absent or unreadable.
    static std::optional<PacketRowSummary> decode(const std::optional<QString>& json);
};

} // namespace keldra
