#pragma once

#include "api/models/APIDailyDigest.h"
#include "core/Timestamp.h"
#include "home/UserCalendar.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace keldra {

// What moved on a changed entry and what is needed from the user.
struct DigestNews {
    std::optional<QString> moved;
    std::optional<QString> movedTime;
    std::optional<QString> needed;

    bool operator==(const DigestNews&) const = default;
};

// One entry of a digest table, as the detail screen draws it.
struct DigestRow {
    struct Badge {
        enum class Tone { overdue, today };
        QString text;
        Tone tone = Tone::today;

        bool operator==(const Badge&) const = default;
    };

    QString title;
    std::optional<QString> detail;
    std::optional<Badge> badge;
    std::optional<double> progress;
    std::optional<QString> trailing;
    std::optional<QString> reason;
    std::optional<DigestNews> news;
    std::vector<APIDailyDigestSections::Change> changes;
    bool changesUnread = true;
    // What a click does; none when the entry names no Thread.
    std::function<void()> action;
};

// "3:45 PM" for a change on the day of now, "Yesterday" for the day before, else "Mon, Mar 3" in the
// user's locale; empty for a time that is no date. Days are cut in the user's zone.
QString changeTimeLabel(const QString& at, Timestamp now, const UserCalendar& calendar);

// Turns a digest's entries into rows. The screen's seen set decides which Threads' changes are unread;
// a row that names a Thread opens it through openThread(ref, id, name).
class DigestRowBuilder {
public:
    using OpenThread = std::function<void(const QString& ref, const QString& id, const QString& name)>;

    DigestRowBuilder(const APIDailyDigest& digest, const std::set<QString>& seen, Timestamp now, UserCalendar calendar,
                     OpenThread openThread);

    DigestRow owedRow(const APIDailyDigestSections::Owed& entry, std::size_t index) const;
    DigestRow waitingRow(const APIDailyDigestSections::Waiting& entry, std::size_t index) const;
    DigestRow workRow(const APIDailyDigestSections::Work& entry, std::size_t index) const;
    DigestRow staleRow(const APIDailyDigestSections::Stale& entry, std::size_t index) const;
    DigestRow confirmRow(const APIDailyDigestSections::Confirm& entry, std::size_t index) const;

    // A callout only for a changed entry with something moved or needed.
    std::optional<DigestNews> news(const std::optional<QString>& reason, const std::optional<QString>& moved,
                                   const std::optional<QString>& needed, const QString& threadRef) const;
    // The Thread's first three changes, under the first row that shows the Thread only.
    std::vector<APIDailyDigestSections::Change> changes(const QString& key, const QString& threadRef) const;

private:
    void finish(DigestRow& row, const QString& threadRef, const QString& subject) const;

    const APIDailyDigest& digest_;
    const std::set<QString>& seen_;
    Timestamp now_;
    UserCalendar calendar_;
    OpenThread openThread_;
    std::map<QString, QString> anchors_;
};

} // namespace keldra
