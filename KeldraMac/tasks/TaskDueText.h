#pragma once

#include "core/Timestamp.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace keldra {

// How a task's due date reads on its detail screen, judged by calendar days in the zone.
struct TaskDueText {
    enum class Tone { unset, today, overdue, upcoming };

    QString text;
    Tone tone = Tone::unset;

    bool operator==(const TaskDueText&) const = default;

    // "Set due date" without a date; "Today", "Tomorrow", "Yesterday"; else month and day. A date
    // earlier today is today, not overdue.
    static TaskDueText of(const std::optional<Timestamp>& due, Timestamp now, const QTimeZone& zone,
                          const QLocale& locale);
};

} // namespace keldra
