#pragma once

#include "core/HeapOptional.h"
#include "core/Timestamp.h"
#include "search/LauncherAction.h"
#include "search/MacBrowseSearchIndex.h"
#include "search/MacSearchResult.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace keldra {

// A task's or chat's newest output document.
struct MacBrowseOutput {
    QString assetType;
    QString id;
    QString title;

    bool operator==(const MacBrowseOutput&) const = default;
};

// Where a document came from; a catalogue never stores one with all five fields absent.
struct MacBrowseLineage {
    std::optional<QString> threadId;
    std::optional<QString> threadSubject;
    std::optional<QString> taskId;
    std::optional<QString> actionId;
    std::optional<QString> conversationId;

    bool isEmpty() const { return !threadId && !threadSubject && !taskId && !actionId && !conversationId; }
    bool operator==(const MacBrowseLineage&) const = default;
};

// One searchable object of the local catalogue (or of a server search), with everything its row
// shows and the filters test.
class MacBrowseItem {
public:
    MacBrowseItem(MacSearchResult::Kind kind, QString itemId, QString title, QString subtitle, QString searchText,
                  Timestamp date);
    // An item's identity as id() gives it, made already: a loader makes it in the block of its row's
    // other texts (its prefix from identityPrefix()).
    struct Identity {
        MacSearchResult::Kind kind;
        QString id;
    };
    MacBrowseItem(Identity identity, QString title, QString subtitle, QString searchText, Timestamp date);

    // The kind's raw number and ":", with which id() begins.
    static QLatin1String identityPrefix(MacSearchResult::Kind kind);

    MacSearchResult::Kind kind() const { return kind_; }
    const QString& itemId() const { return itemId_; }
    // The lower-cased "title subtitle searchText" that a query's words are looked for in; a
    // catalogue keeps its items' haystacks in its search index.
    QString haystack() const;
    // The kind's raw number, ":", the item id: the identity everywhere results meet.
    const QString& id() const { return id_; }
    // The title, or the kind's word when the title holds only spaces and tabs.
    QString displayTitle() const;
    // "Thread", "Memory", "Chat", "Task", "Person", or a document's type name ("Document" at worst).
    QString kindWord() const;
    // "Archived" or "Sent" for documents in those states; none otherwise.
    std::optional<QString> statusLabel() const;
    LauncherAction launcherAction() const;
    // False for a document whose type the kind table lacks: such documents are never listed.
    bool hasKnownType() const;

    QString title;
    QString subtitle;
    QString searchText;
    Timestamp date;
    bool isFavorite = false;
    std::optional<QString> workspaceId;
    // Documents only: the asset type as stored.
    std::optional<QString> documentType;
    // A pointer each: a catalogue holds every item, and only some documents, tasks and chats have these.
    HeapOptional<MacBrowseLineage> lineage;
    HeapOptional<MacBrowseOutput> output;
    HeapOptional<MacBrowseOutput> outputChat;
    bool fromServer = false;
    std::optional<QString> draftState;
    bool isPacketArchived = false;
    std::optional<QString> planTaskId;

    bool operator==(const MacBrowseItem&) const = default;

private:
    MacSearchResult::Kind kind_;
    QString id_;
    // The end of id_, sharing its text.
    QString itemId_;
};

// The account's local catalogue: every searchable item and the workspace names by id.
struct MacBrowseCatalog {
    std::vector<MacBrowseItem> items;
    std::map<QString, QString> workspaces;
    // The positions of `items` in list order (newest first, then by id), worked out once at load
    // so that a keystroke need not sort; empty for a catalogue put together otherwise, which is
    // then sorted at each search.
    std::vector<std::uint32_t> listOrder;
    // The items' haystacks, made at load as well; without it each search makes its own.
    MacBrowseSearchIndex index;

    bool operator==(const MacBrowseCatalog&) const = default;
};

} // namespace keldra
