#pragma once

#include "ThreadTrack.h"

#include "api/models/ThreadRefreshChoice.h"
#include "api/models/ThreadRefreshInfo.h"
#include "core/Timestamp.h"

#include <QString>

#include <optional>

namespace keldra {

// The four texts the refresh confirmation shows for one kind of run: when the Threads were last
// refreshed, when the next scheduled run is due, and what the run is expected to take and cost.
// Days and times read in the calendar's zone and locale; its clock is not asked: `now` is.
struct ThreadRefreshFigures {
    QString lastRefreshed;
    QString nextScheduled;
    QString eta;
    QString cost;

    ThreadRefreshFigures(ThreadRefreshChoice choice, const std::optional<ThreadRefreshInfo>& info, Timestamp now,
                         const ThreadTrackCalendar& calendar);

    // "Not yet", "Today, 3:45 PM", "Yesterday, 3:45 PM" or "Dec 14, 3:45 PM".
    static QString pastText(std::optional<Timestamp> date, Timestamp now, const ThreadTrackCalendar& calendar);
    // "Today, …", "Tonight, …", "Tomorrow, …" or "Dec 14, …".
    static QString futureText(Timestamp date, Timestamp now, const ThreadTrackCalendar& calendar);
    // "about 5 minutes", "about 1.5 hours"; empty for a count of minutes that is not finite or does
    // not fit a 64-bit integer.
    static QString durationText(double seconds);

    bool operator==(const ThreadRefreshFigures&) const = default;
};

} // namespace keldra
