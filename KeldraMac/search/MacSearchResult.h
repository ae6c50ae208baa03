#pragma once

#include <QString>

#include <array>
#include <optional>

namespace keldra {

// One found object as a result list names it: its kind, its id and the lines it shows.
struct MacSearchResult {
    // A found object's kind; the raw numbers are part of every result's identity ("4:<asset id>").
    enum class Kind { thread = 0, memory = 1, chat = 2, task = 3, document = 4, person = 5 };

    Kind kind = Kind::thread;
    QString itemId;
    QString title;
    QString subtitle;
    bool isDraft = false;

    // The kind's raw number, ":", the item id: the identity everywhere results meet.
    QString id() const { return QString::number(static_cast<int>(kind)) + u':' + itemId; }

    bool operator==(const MacSearchResult&) const = default;
};

namespace mac_search_kind {

inline constexpr std::array<MacSearchResult::Kind, 6> all{
    MacSearchResult::Kind::thread, MacSearchResult::Kind::memory,   MacSearchResult::Kind::chat,
    MacSearchResult::Kind::task,   MacSearchResult::Kind::document, MacSearchResult::Kind::person};

inline int raw(MacSearchResult::Kind kind) { return static_cast<int>(kind); }
// None for 6 and above, and for negative numbers.
std::optional<MacSearchResult::Kind> fromRaw(int raw);
// The kind in lower case, as analytics name it: "thread", ..., "person".
QString eventName(MacSearchResult::Kind kind);

} // namespace mac_search_kind

} // namespace keldra
