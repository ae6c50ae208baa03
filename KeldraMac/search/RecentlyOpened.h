#pragma once

#include "core/Timestamp.h"
#include "search/LocalSearch.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

class Defaults;

// One object the user opened: a thread, memory, draft or chat.
struct OpenedObject {
    SearchKind kind = SearchKind::thread;
    QString id;
    // A draft's conversation.
    std::optional<QString> conversationId;
    std::optional<Timestamp> openedAt;

    bool operator==(const OpenedObject&) const = default;
};

// The objects opened last, newest first, at most twelve, one entry per kind and id, kept in the
// user defaults as the data of a JSON array.
class RecentlyOpened {
public:
    static constexpr std::size_t limit = 12;

    explicit RecentlyOpened(Defaults& defaults, QString key = QStringLiteral("recentlyOpened.objects"));

    // Empty when nothing is stored or what is stored does not read as a whole.
    std::vector<OpenedObject> load() const;
    // Puts the object first with the time, dropping its earlier entry.
    void record(OpenedObject object, Timestamp at);

private:
    Defaults& defaults_;
    QString key_;
};

} // namespace keldra
