#pragma once

#include <QString>

#include <array>
#include <optional>

namespace sandcell {

// Why a notebook's machine or kernel session ended; the raw texts are sent to the backend.
// diskFull: the notebook's folders grew past its environment's quota. The backend knows only the
// first six reasons, so that one goes out as the machine stopping unasked (`wireText`).
enum class SessionEndReason { restart, idle, evicted, crash, quit, reset, diskFull };

inline constexpr std::array<const char*, 7> sessionEndReasonTexts{"restart", "idle", "evicted", "crash",
                                                                  "quit",    "reset", "diskFull"};

inline QString toRaw(SessionEndReason reason)
{
    return QString::fromLatin1(sessionEndReasonTexts[static_cast<std::size_t>(reason)]);
}

inline QString wireText(SessionEndReason reason)
{
    return toRaw(reason == SessionEndReason::diskFull ? SessionEndReason::crash : reason);
}

inline std::optional<SessionEndReason> sessionEndReasonFromRaw(const QString& raw)
{
    for (std::size_t i = 0; i < sessionEndReasonTexts.size(); ++i) {
        if (raw == QLatin1String(sessionEndReasonTexts[i]))
            return static_cast<SessionEndReason>(i);
    }
    return std::nullopt;
}

} // namespace sandcell
