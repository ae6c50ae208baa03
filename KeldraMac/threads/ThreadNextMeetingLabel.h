#pragma once

#include "api/models/ThreadDetailResponse.h"
#include "api/models/ThreadNextMeeting.h"
#include "core/Timestamp.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace keldra {

// When a meeting starts, relative to now's day in the zone: "Today 9:30 AM", "Tomorrow 9:30 AM",
// "Fri 9:30 AM" within six days (and for any start in the past), else "Mar 14 9:30 AM". Empty when
// the start is not a date.
QString meetingTimeText(const ThreadNextMeeting& meeting, Timestamp now, const QTimeZone& zone, const QLocale& locale);

// The Thread's likely next step, unless its status is missing or hidden.
std::optional<QString> threadNextStepText(const std::optional<ThreadDetailResponse>& detail);

// The Thread screen's next-meeting line: "Next: <step> · <when>" when the step names the meeting,
// else "Next <title> · <when>".
QString nextMeetingLabel(const ThreadNextMeeting& meeting, const std::optional<QString>& nextStep, Timestamp now,
                         const QTimeZone& zone, const QLocale& locale);

} // namespace keldra
