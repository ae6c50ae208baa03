#pragma once

#include "api/models/ThreadListSection.h"
#include "core/Clock.h"

#include <QColor>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <QUrl>

#include <optional>

namespace keldra {

struct ThreadDetailResponse;
struct ThreadRecord;

// Where "today" is and how dates read: the user's clock, time zone and locale unless a test pins
// them.
struct ThreadTrackCalendar {
    const Clock* clock = &Clock::system();
    QTimeZone zone = QTimeZone::systemTimeZone();
    QLocale locale;
};

// One Thread as a row of the threads and home lists and as a track of the briefing player. The
// player fills the spoken-briefing fields; the list models set the mutable display fields.
struct ThreadTrack {
    QString id;
    QString title;
    QString summary;
    qint64 memoryCount = 0;
    QString timestamp;
    QString duration = QStringLiteral("--:--");
    qint64 durationSeconds = 0;
    QString iconName;
    QColor iconColor;
    QColor iconBackground;
    bool isFavorite = false;
    std::optional<QString> workspaceId;
    QString ttsStatus;
    std::optional<QUrl> ttsURL;
    ThreadListSection section = ThreadListSection::other;
    std::optional<QString> statusHeadline;
    qint64 draftCount = 0;
    qint64 newEmailCount = 0;
    bool hasChosenIcon = false;

    // A row of the local thread table with its draft count.
    static ThreadTrack fromRecord(const ThreadRecord& record, qint64 draftCount,
                                  const ThreadTrackCalendar& calendar = {});
    // The Thread the detail screen has open, handed to the player.
    static ThreadTrack fromDetail(const ThreadDetailResponse& detail,
                                  const ThreadTrackCalendar& calendar = {});

    bool operator==(const ThreadTrack&) const = default;
};

// "Today · 3:05 PM", "Yesterday · 9:12 AM" or "Mar 5"; empty without a date.
QString threadTrackTimestamp(const std::optional<Timestamp>& date,
                             const ThreadTrackCalendar& calendar = {});

} // namespace keldra
