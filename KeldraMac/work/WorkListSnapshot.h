#pragma once

#include "work/WorkListItem.h"
#include "work/WorkLocalRuntime.h"
#include "work/WorkScope.h"

#include <QHash>

#include <map>
#include <vector>

namespace keldra {

struct WorkInput;

// The entries of one section, in list order.
struct WorkListSection {
    WorkSection section = WorkSection::needsYou;
    std::vector<WorkListItem> items;

    bool operator==(const WorkListSection&) const = default;
};

// The asset in the front tab, and whether its member status is ready.
struct FrontWork {
    QString assetId;
    bool isReady = false;

    bool operator==(const FrontWork&) const = default;
};

// The whole work list: by section, then the latest change first, then by row id.
struct WorkListSnapshot {
    std::vector<WorkListItem> items;

    bool operator==(const WorkListSnapshot&) const = default;

    // The sorted items of one input at a time. Pure: reads no clock and no database.
    static std::vector<WorkListItem> build(const WorkInput& input, const WorkLocalRuntime& localRuntime, Timestamp now);

    // The non-empty sections the scope shows, in order.
    std::vector<WorkListSection> sections(WorkScope scope) const;
    // The items in the scope's sections.
    int count(WorkScope scope) const;
    // Every scope's count, zeros included.
    std::map<WorkScope, int> countsByScope() const;
};

// The latest update of the root, the children and their messages; the distant past when none.
Timestamp workLastChange(const WorkRow& row, const QHash<QString, WorkMessage>& messages);

} // namespace keldra
