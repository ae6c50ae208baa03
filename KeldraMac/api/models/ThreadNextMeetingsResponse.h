#pragma once

#include "api/models/ThreadNextMeeting.h"
#include "core/JsonFwd.h"

#include <QString>

#include <map>

namespace keldra {

// The next meeting of each Thread that has one, keyed by Thread id. Decoded strictly.
struct ThreadNextMeetingsResponse {
    std::map<QString, ThreadNextMeeting> meetings;
};

void from_json(const json::Json& j, ThreadNextMeetingsResponse& reply);

} // namespace keldra
