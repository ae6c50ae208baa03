#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <variant>

namespace keldra {

// The result of saving one packet file.
struct PacketFileSave {
    // The file changed since the base hash; the current hash when the packet could be read again.
    struct Conflict {
        std::optional<QString> currentHash;
        bool operator==(const Conflict&) const = default;
    };
    // A sentence ready for the user.
    struct Failed {
        QString message;
        bool operator==(const Failed&) const = default;
    };
    struct Saved {
        bool operator==(const Saved&) const = default;
    };
    std::variant<Conflict, Failed, Saved> value;
    bool operator==(const PacketFileSave&) const = default;
};

// What a packet's file and task views may change, lent by the packet document.
struct PacketEditingActions {
    // Check states the user set that the backend has not confirmed yet, by task id.
    std::map<QString, bool> taskOverrides;
    std::function<QCoro::Task<PacketFileSave>(QString path, QString content, QString baseHash)> saveFile;
    // None on success, else the sentence to show.
    std::function<QCoro::Task<std::optional<QString>>(QString taskID, bool done)> setTask;
};

} // namespace keldra
