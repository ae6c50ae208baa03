#pragma once

#include "api/models/APIThreadNode.h"
#include "api/models/APIThreadNodeMetadata.h"
#include "api/models/APIThreadTimelineEvent.h"
#include "api/models/APIThreadUserUpdate.h"
#include "api/models/APIThreadWork.h"
#include "api/models/APIThreadWorkUpdate.h"
#include "core/Timestamp.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace keldra {

// Turns a Thread's reply into its timeline: the text units in time order and the rows the screen
// draws of them. Pure functions of their arguments; any thread may call them.
struct ThreadTimelineBuilder {
    enum class SourceKind { transcript, email };

    // One text unit of the Thread: a node of its reply, with the moment it happened.
    struct Entry {
        QString id;
        std::optional<QString> text;
        std::optional<Timestamp> date;
        APIThreadNodeMetadata metadata;
        // The timeline event the entry is shown under; set only on entries inside grouped rows.
        std::optional<QString> sourceTitle;

        bool operator==(const Entry&) const = default;
    };

    // One excerpt of a source drawn as a piece of a torn sheet; the pieces of one event form one
    // sheet, and neighbouring pieces share the seed of their seam.
    struct Piece {
        enum class Role { single, top, middle, bottom };

        Entry entry;
        Role role = Role::single;
        QString sheetKey; // the group's first entry, equal on all pieces of one sheet
        int index = 0;
        SourceKind source = SourceKind::transcript;
        QString title;
        std::optional<QString> address;
        std::optional<QString> subject;
        std::optional<Timestamp> date;
        std::vector<QString> coveredEntryIds;

        const QString& id() const { return entry.id; }
        std::optional<std::uint64_t> topTearSeed() const;
        std::optional<std::uint64_t> bottomTearSeed() const;

        bool operator==(const Piece&) const = default;
    };

    struct Row {
        enum class Kind { entry, piece, update, work, userUpdate };

        std::variant<Entry, Piece, APIThreadWorkUpdate, APIThreadWork::Snapshot, APIThreadUserUpdate> value;

        Kind kind() const { return Kind(value.index()); }
        const Entry* entry() const { return std::get_if<Entry>(&value); }
        const Piece* piece() const { return std::get_if<Piece>(&value); }
        const APIThreadWorkUpdate* update() const { return std::get_if<APIThreadWorkUpdate>(&value); }
        const APIThreadWork::Snapshot* work() const { return std::get_if<APIThreadWork::Snapshot>(&value); }
        const APIThreadUserUpdate* userUpdate() const { return std::get_if<APIThreadUserUpdate>(&value); }

        // Stable across rebuilds of the same reply; the screen keys its row views by it.
        QString id() const;
        // What the merges of dated items compare.
        std::optional<Timestamp> date() const;

        bool operator==(const Row&) const = default;
    };

    struct Timeline {
        std::vector<Entry> entries; // dated ascending, then undated in reply order
        std::optional<QString> originEntryId;
        std::vector<Row> rows;
        // Every entry a row shows or stands for, to the id of that row.
        std::map<QString, QString> rowIdByEntryId;

        Timeline() = default;
        Timeline(std::vector<Entry> entries, std::optional<QString> originEntryId, std::vector<Row> rows,
                 std::map<QString, QString> aliases);

        bool operator==(const Timeline&) const = default;
    };

    struct SourceTarget {
        struct Transcript {
            QString id;
            bool operator==(const Transcript&) const = default;
        };
        struct Email {
            QUrl url;
            bool operator==(const Email&) const = default;
        };

        std::variant<Transcript, Email> value;

        const Transcript* transcript() const { return std::get_if<Transcript>(&value); }
        const Email* email() const { return std::get_if<Email>(&value); }

        bool operator==(const SourceTarget&) const = default;
    };

    // One distinct source of a Thread (an e-mail conversation, a transcript), from its first node.
    struct Source {
        QString id;
        QString type;
        std::optional<QString> sourceId;
        APIThreadNode node;
        QString title;

        bool operator==(const Source&) const = default;
    };

    struct Grouped {
        std::vector<Row> rows;
        std::map<QString, QString> aliases;
    };

    struct PieceHeader {
        SourceKind source = SourceKind::transcript;
        QString title;
        std::optional<QString> address;
        std::optional<QString> subject;
    };

    struct Sender {
        std::optional<QString> name;
        std::optional<QString> address;
        bool operator==(const Sender&) const = default;
    };

    struct Remaining {
        std::vector<APIThreadNode> nodes;
        std::vector<APIThreadTimelineEvent> timeline;
    };

    static Timeline build(const std::vector<APIThreadNode>& nodes, const std::vector<APIThreadTimelineEvent>& timeline,
        const std::vector<APIThreadWorkUpdate>& workUpdates, const std::vector<APIThreadWork::Snapshot>& workSnapshots,
        const std::vector<APIThreadUserUpdate>& userUpdates);

    static std::vector<Source> sources(const std::vector<APIThreadNode>& nodes,
                                       const std::vector<APIThreadTimelineEvent>& timeline);
    static QString title(const APIThreadNode& node, const std::vector<APIThreadTimelineEvent>& timeline);
    static std::optional<SourceTarget> sourceTarget(const Entry& entry);
    // The event id under which the backend lists the node's source; none for generic nodes.
    static std::optional<QString> eventKey(const APIThreadNodeMetadata& metadata);

    // The notes of user updates are shown as update rows of their own, not as transcripts.
    static Remaining removingUserUpdateNotes(const std::vector<APIThreadNode>& nodes,
                                             const std::vector<APIThreadTimelineEvent>& timeline,
                                             const std::vector<APIThreadUserUpdate>& userUpdates);
    static std::vector<Row> mergeWorkUpdates(const std::vector<APIThreadWorkUpdate>& updates, std::vector<Row> rows);
    static std::vector<Row> mergeWorkSnapshots(const std::vector<APIThreadWork::Snapshot>& snapshots,
                                               std::vector<Row> rows);
    static std::vector<Row> mergeUserUpdates(const std::vector<APIThreadUserUpdate>& updates, std::vector<Row> rows);

    static Grouped groupRows(const std::vector<Entry>& entries, const std::vector<APIThreadTimelineEvent>& timeline);
    static std::vector<Piece> pieces(std::vector<Entry> group, const QString& title,
                                     std::optional<Timestamp> date);
    static PieceHeader pieceHeader(const Entry& first, const QString& title);
    static Sender parseSender(const std::optional<QString>& from);
};

} // namespace keldra
