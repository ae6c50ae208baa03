#pragma once

#include "api/models/MemoryItem.h"
#include "core/Timestamp.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <vector>

namespace keldra {

// One section of the memories list: the memories of one recency bucket, in their list order.
struct MemoryRecencyGroup {
    // Where a date falls relative to today, counted in calendar days of the time zone.
    struct Bucket {
        // "upcoming", "today", "yesterday", "previous-7-days", "previous-30-days", "month-2026-3",
        // "year-2025".
        QString id;
        QString title;
        // Smaller comes first: upcoming, today, ..., this year's months latest first, then the
        // earlier years latest first.
        int rank = 0;

        bool operator==(const Bucket&) const = default;
    };

    QString id;
    QString title;
    std::vector<MemoryItem> items;

    static Bucket bucket(Timestamp date, Timestamp now, const QTimeZone& zone, const QLocale& locale = QLocale());
    // The memories split into buckets by their updatedAt, sections in rank order.
    static std::vector<MemoryRecencyGroup> groups(const std::vector<MemoryItem>& memories, Timestamp now,
                                                  const QTimeZone& zone, const QLocale& locale = QLocale());
};

} // namespace keldra
