#pragma once

#include <QString>

#include <array>
#include <optional>

namespace keldra {

// A found object's kind; the raw numbers are part of every result's identity ("4:<asset id>").
enum class MacSearchKind { thread = 0, memory = 1, chat = 2, task = 3, document = 4, person = 5 };

namespace mac_search_kind {

inline constexpr std::array<MacSearchKind, 6> all{MacSearchKind::thread, MacSearchKind::memory, MacSearchKind::chat,
                                                  MacSearchKind::task,   MacSearchKind::document, MacSearchKind::person};

inline int raw(MacSearchKind kind) { return static_cast<int>(kind); }
// None for 6 and above, and for negative numbers.
std::optional<MacSearchKind> fromRaw(int raw);
// The kind in lower case, as analytics name it: "thread", ..., "person".
QString eventName(MacSearchKind kind);

} // namespace mac_search_kind

} // namespace keldra
