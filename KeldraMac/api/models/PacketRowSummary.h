#pragma once

#include <QString>

namespace keldra {

// The lifecycle state of a work packet.
enum class PacketState { drafting, handedOff, planned, building, done, archived, unknown };

// A packet's progress line on a document row. Filled in by the program after a row is decoded;
// never part of the wire form.
struct PacketRowSummary {
    QString name;
    PacketState state = PacketState::unknown;
    qint64 done = 0;
    qint64 total = 0;

    bool operator==(const PacketRowSummary&) const = default;
};

} // namespace keldra
