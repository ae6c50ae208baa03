#pragma once

#include <QString>

namespace keldra {

// A concern the user flagged about a Thread, with what the Thread looked like at the time.
struct ThreadConcern {
    QString threadId;
    QString concern;
    QString group;         // the placement label: "Action owed", "Unclear", "Resolved" or "Archived"
    QString pipelineState; // the current status's state, or "none"
    QString userStatus;

    // The entry's key values as one JSON object text.
    QString keyValuesJSON() const;

    // Writes the concern to the local log ("[ThreadFeedback] …") and, when the remote log is
    // installed, sends it there under the category "ThreadFeedback", the key values as the entry's
    // fields. The local line is written
    // whatever the remote log does, so a concern the user was thanked for is never lost.
    void record() const;

    bool operator==(const ThreadConcern&) const = default;
};

} // namespace keldra
