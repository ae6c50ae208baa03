#pragma once

#include "core/Timestamp.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <variant>

namespace keldra {

// The result of one push of a packet's folder on this computer.
struct PacketPushOutcome {
    // The backend took the files; when the answer was read.
    struct Synced {
        Timestamp at;
        bool operator==(const Synced&) const = default;
    };
    // A sentence for the user.
    struct Failed {
        QString message;
        bool operator==(const Failed&) const = default;
    };
    struct Conflict {
        bool operator==(const Conflict&) const = default;
    };
    struct Invalid {
        bool operator==(const Invalid&) const = default;
    };
    struct NotSignedIn {
        bool operator==(const NotSignedIn&) const = default;
    };
    struct NotSignedInAsAccount {
        bool operator==(const NotSignedInAsAccount&) const = default;
    };

    std::variant<Synced, Failed, Conflict, Invalid, NotSignedIn, NotSignedInAsAccount> value;
    bool operator==(const PacketPushOutcome&) const = default;

    static PacketPushOutcome failed(QString message) { return {Failed{std::move(message)}}; }
    bool isSynced() const { return std::holds_alternative<Synced>(value); }

    // The push's status line as seen at `now`.
    QString statusText(Timestamp now) const;
    // The tool's standard output: the reply is its last line that starts with "{".
    static PacketPushOutcome parse(const QByteArray& output, Timestamp now);
};

// Pushes a packet's folder; every failure is an outcome, never an error.
class PacketPushing {
public:
    virtual ~PacketPushing() = default;
    virtual QCoro::Task<PacketPushOutcome> push(QString packetID) = 0;
};

} // namespace keldra
