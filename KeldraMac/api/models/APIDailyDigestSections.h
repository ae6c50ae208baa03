/*
 * Holds the decoded sections of a daily digest as plain values, with one nested type for each kind
 * of entry. Most entries name their Thread by threadRef, which is also the key that joins them to
 * the changes map. The digest's paragraph and track code reads these lists directly and relies on
 * their order and on the exact words in the optional texts. An absent optional means the reply
 * gave no value, which is not the same as an empty string or zero.
 */
#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace keldra {

// The entries of one daily digest. Thread references are "thread:" followed by the Thread's id.
// Decoded strictly: a missing required member fails the whole digest.
struct APIDailyDigestSections {
    // Something to do. Its title and Thread subject are quoted in the digest's paragraphs, and its
    // Thread is among those to brief.
    struct Owed {
        QString ref;
        QString title;
        QString threadRef;
        QString threadSubject;
        std::optional<QString> dueAt;
        // The paragraphs recognise "overdue" and "today"; other words are kept but not counted.
        std::optional<QString> due;
        // The paragraphs act on "changed", "nudge3" and "nudge7".
        std::optional<QString> reason;
        std::optional<QString> moved;
        std::optional<QString> needed;

        bool operator==(const Owed&) const = default;
    };

    struct Waiting {
        QString threadRef;
        QString threadSubject;
        std::optional<QString> nextStep;
        // Length of the wait; absent values are skipped when the longest is sought.
        std::optional<qint64> days;
        std::optional<QString> reason;
        std::optional<QString> moved;
        std::optional<QString> needed;

        bool operator==(const Waiting&) const = default;
    };

    struct Work {
        // Declared inside the work entry because only that entry uses it.
        struct Progress {
            qint64 done = 0;
            qint64 total = 0;

            bool operator==(const Progress&) const = default;
        };

        QString workItemRef;
        QString title;
        QString threadRef;
        QString threadSubject;
        std::optional<Progress> progress;
        std::optional<qint64> doneDelta;
        bool shipped = false;
        std::optional<std::vector<QString>> finished;

        bool operator==(const Work&) const = default;
    };

    struct Stale {
        QString workItemRef;
        QString title;
        QString threadRef;
        QString threadSubject;
        std::optional<QString> lastMoved;

        bool operator==(const Stale&) const = default;
    };

    struct Confirm {
        QString kind;
        QString workItemRef;
        QString title;
        QString threadRef;
        QString threadSubject;
        std::optional<QString> reason;
        std::optional<QString> moved;
        std::optional<QString> needed;

        bool operator==(const Confirm&) const = default;
    };

    // One change in a Thread. It carries no reference itself: the map key it is filed under names
    // the Thread.
    struct Change {
        QString kind;
        QString title;
        std::optional<QString> snippet;
        QString at;

        bool operator==(const Change&) const = default;
    };

    // Order matters: the first owed entry is the one named after "First:", and row positions
    // become part of the change anchors.
    std::vector<Owed> owed;
    std::vector<Waiting> waiting;
    std::vector<Work> work;
    std::vector<Stale> stale;
    std::vector<Confirm> confirm;
    qint64 unlinkedCount = 0;
    // Keyed by the full reference, prefix included, as in threadRef. A key may lead to an empty
    // list, which gets no anchor.
    std::optional<std::map<QString, std::vector<Change>>> changes;

    // Compares every list in order, so the same entries in another order are unequal.
    bool operator==(const APIDailyDigestSections&) const = default;
};

void from_json(const json::Json& j, APIDailyDigestSections::Owed& entry);
void from_json(const json::Json& j, APIDailyDigestSections::Waiting& entry);
void from_json(const json::Json& j, APIDailyDigestSections::Work::Progress& progress);
void from_json(const json::Json& j, APIDailyDigestSections::Work& entry);
void from_json(const json::Json& j, APIDailyDigestSections::Stale& entry);
void from_json(const json::Json& j, APIDailyDigestSections::Confirm& entry);
void from_json(const json::Json& j, APIDailyDigestSections::Change& change);
void from_json(const json::Json& j, APIDailyDigestSections& sections);

} // namespace keldra
