/*
 * Turns the JSON of a daily digest's sections into their structs. The overload for the whole reads
 * each list, and the overloads for the entries decode its elements, down to the progress nested in
 * a work entry. Required members throw when missing, and nothing here catches, so one bad entry
 * stops the decoding of everything. Members are assigned one by one, so a target is only partly
 * filled after a failure.
 */
#include "APIDailyDigestSections.h"

#include "core/JsonCoder.h"

namespace keldra {

using json::optional;
using json::required;

// The reference, the title and both Thread members must be present, though an empty string passes;
// the paragraph code tests the subject for that.
void from_json(const json::Json& j, APIDailyDigestSections::Owed& entry)
{
    entry.ref = required<QString>(j, "ref");
    entry.title = required<QString>(j, "title");
    entry.threadRef = required<QString>(j, "threadRef");
    entry.threadSubject = required<QString>(j, "threadSubject");
    entry.dueAt = optional<QString>(j, "dueAt");
    entry.due = optional<QString>(j, "due");
    entry.reason = optional<QString>(j, "reason");
    entry.moved = optional<QString>(j, "moved");
    entry.needed = optional<QString>(j, "needed");
}

// Has no title of its own: a waiting entry is known by its Thread.
void from_json(const json::Json& j, APIDailyDigestSections::Waiting& entry)
{
    entry.threadRef = required<QString>(j, "threadRef");
    entry.threadSubject = required<QString>(j, "threadSubject");
    entry.nextStep = optional<QString>(j, "nextStep");
    entry.days = optional<qint64>(j, "days");
    entry.reason = optional<QString>(j, "reason");
    entry.moved = optional<QString>(j, "moved");
    entry.needed = optional<QString>(j, "needed");
}

// Both numbers are required together, so a progress object with "done" but no "total" fails
// instead of reading as zero.
void from_json(const json::Json& j, APIDailyDigestSections::Work::Progress& progress)
{
    progress.done = required<qint64>(j, "done");
    progress.total = required<qint64>(j, "total");
}

void from_json(const json::Json& j, APIDailyDigestSections::Work& entry)
{
    entry.workItemRef = required<QString>(j, "workItemRef");
    entry.title = required<QString>(j, "title");
    entry.threadRef = required<QString>(j, "threadRef");
    entry.threadSubject = required<QString>(j, "threadSubject");
    // The whole object may be absent, which stays distinct from a progress of 0 out of 0.
    entry.progress = optional<APIDailyDigestSections::Work::Progress>(j, "progress");
    entry.doneDelta = optional<qint64>(j, "doneDelta");
    // Required although the struct has a default: a missing flag is an error, not "not shipped".
    entry.shipped = required<bool>(j, "shipped");
    entry.finished = optional<std::vector<QString>>(j, "finished");
}

void from_json(const json::Json& j, APIDailyDigestSections::Stale& entry)
{
    entry.workItemRef = required<QString>(j, "workItemRef");
    entry.title = required<QString>(j, "title");
    entry.threadRef = required<QString>(j, "threadRef");
    entry.threadSubject = required<QString>(j, "threadSubject");
    entry.lastMoved = optional<QString>(j, "lastMoved");
}

// Unlike the other entries, this one must state its kind.
void from_json(const json::Json& j, APIDailyDigestSections::Confirm& entry)
{
    entry.kind = required<QString>(j, "kind");
    entry.workItemRef = required<QString>(j, "workItemRef");
    entry.title = required<QString>(j, "title");
    entry.threadRef = required<QString>(j, "threadRef");
    entry.threadSubject = required<QString>(j, "threadSubject");
    entry.reason = optional<QString>(j, "reason");
    entry.moved = optional<QString>(j, "moved");
    entry.needed = optional<QString>(j, "needed");
}

void from_json(const json::Json& j, APIDailyDigestSections::Change& change)
{
    change.kind = required<QString>(j, "kind");
    change.title = required<QString>(j, "title");
    change.snippet = optional<QString>(j, "snippet");
    change.at = required<QString>(j, "at");
}

// The five lists must be present even when they have no entries: an empty array passes, a missing
// key throws.
void from_json(const json::Json& j, APIDailyDigestSections& sections)
{
    sections.owed = required<std::vector<APIDailyDigestSections::Owed>>(j, "owed");
    sections.waiting = required<std::vector<APIDailyDigestSections::Waiting>>(j, "waiting");
    sections.work = required<std::vector<APIDailyDigestSections::Work>>(j, "work");
    sections.stale = required<std::vector<APIDailyDigestSections::Stale>>(j, "stale");
    sections.confirm = required<std::vector<APIDailyDigestSections::Confirm>>(j, "confirm");
    sections.unlinkedCount = required<qint64>(j, "unlinkedCount");
    // Absent and empty both decode, and the anchor code treats them alike.
    sections.changes = optional<std::map<QString, std::vector<APIDailyDigestSections::Change>>>(j, "changes");
}

} // namespace keldra
