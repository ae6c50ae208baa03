#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// A Thread's next calendar meeting. Times stay the server's text. Decoded strictly.
struct ThreadNextMeeting {
    QString seriesId;
    QString eventId;
    QString providerId;
    QString calendarId;
    QString title;
    QString start;
    std::optional<QString> end;
    std::optional<QString> url;

    bool operator==(const ThreadNextMeeting&) const = default;
};

void from_json(const json::Json& j, ThreadNextMeeting& meeting);

} // namespace keldra
