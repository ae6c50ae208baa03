#pragma once

#include "api/models/PacketDocument.h"
#include "core/Timestamp.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace keldra {

// How the command-line tool looks for a packet's pull requests.
enum class PacketPullRequestSearch { refresh, find, suggest };

namespace packet_pull_request_search {
QString toRaw(PacketPullRequestSearch mode);
std::optional<PacketPullRequestSearch> fromRaw(const QString& raw);
// For the hand-off coming on screen: true at most once every 300 seconds per packet, and only while
// one of its pull requests is not merged. Remembered for the life of the process. Main thread only.
bool shouldRefreshAutomatically(const QString& packetID, const std::vector<PacketPullRequest>& pullRequests,
                                Timestamp now);
} // namespace packet_pull_request_search

struct PacketPullRequestSearchOutcome {
    // The count the tool reports as sent.
    struct Done {
        qint64 sent = 0;
        bool operator==(const Done&) const = default;
    };
    struct Failed {
        QString message;
        bool operator==(const Failed&) const = default;
    };
    std::variant<Done, Failed> value;
    bool operator==(const PacketPullRequestSearchOutcome&) const = default;

    static PacketPullRequestSearchOutcome failed(QString message) { return {Failed{std::move(message)}}; }
    // The whole standard output is one JSON object.
    static PacketPullRequestSearchOutcome parse(const QByteArray& output);
};

// A search and how many pull requests the packet gained by it.
struct PacketPullRequestSearchResult {
    PacketPullRequestSearchOutcome outcome;
    qint64 added = 0;
    bool operator==(const PacketPullRequestSearchResult&) const = default;
};

// Searches a packet's pull requests; every failure is an outcome, never an error.
class PacketPullRequestSearching {
public:
    virtual ~PacketPullRequestSearching() = default;
    virtual QCoro::Task<PacketPullRequestSearchOutcome> search(QString packetID, PacketPullRequestSearch mode) = 0;
};

} // namespace keldra
