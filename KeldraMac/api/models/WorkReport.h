#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// Checkbox counts of a piece of work; done never exceeds total, and total is at least 1.
struct WorkProgress {
    qint64 done = 0;
    qint64 total = 0;
    bool operator==(const WorkProgress&) const = default;
};

// One reading of a linked folder or checklist, as the command-line work API receives it.
struct WorkReport {
    QString key;
    QString source;
    QString title;
    std::optional<QString> synopsis;
    std::optional<QString> changes;
    std::optional<WorkProgress> progress;
    std::vector<QString> done;
    bool shipped = false;
    QString revision;
    // Where the work lies below its project; kept here, never sent.
    QString relative;

    bool operator==(const WorkReport&) const = default;
};

void to_json(json::Json& j, const WorkProgress& progress);
// The report as the API's item body: synopsis and progress always (null when absent), changes and
// done only when present.
void to_json(json::Json& j, const WorkReport& report);

} // namespace keldra
