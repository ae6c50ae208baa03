#pragma once

#include "core/JsonFwd.h"
#include "core/Timestamp.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// The work done for a Thread: linked pieces of work with their progress, and snapshots of what
// was produced. Only the texts "shipped" (finished) are interpreted; everything else stays a
// fallback.
struct APIThreadWork {
    struct Action {
        QString id;
        QString title;
        bool operator==(const Action&) const = default;
    };

    struct Device {
        QString label;
        std::optional<Timestamp> lastSeenAt;
        bool operator==(const Device&) const = default;
    };

    struct Linked {
        // Carrier of the "progress" object while decoding.
        struct Progress {
            qint64 done = 0;
            qint64 total = 0;
        };

        QString id;
        QString title;
        QString source;
        std::optional<qint64> done;
        std::optional<qint64> total;
        bool isFinished = false;
        std::optional<Action> action;
        std::vector<Device> devices;
        bool looksDone = false;

        // "Finished", "In progress", or "<done> of <total> tasks".
        QString progressLabel() const;

        bool operator==(const Linked&) const = default;
    };

    struct Snapshot {
        QString id;
        QString title;
        bool isFinished = false;
        std::optional<Timestamp> createdAt;
        bool operator==(const Snapshot&) const = default;
    };

    std::vector<Linked> linked;
    std::vector<Snapshot> snapshots;

    bool operator==(const APIThreadWork&) const = default;
};

void from_json(const json::Json& j, APIThreadWork::Action& action);
void from_json(const json::Json& j, APIThreadWork::Device& device);
void from_json(const json::Json& j, APIThreadWork::Linked::Progress& progress);
void from_json(const json::Json& j, APIThreadWork::Linked& linked);
void from_json(const json::Json& j, APIThreadWork::Snapshot& snapshot);
void from_json(const json::Json& j, APIThreadWork& work);

} // namespace keldra
