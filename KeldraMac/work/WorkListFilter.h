#pragma once

#include "work/WorkListSnapshot.h"
#include "work/WorkScope.h"

#include <QString>

#include <vector>

namespace keldra {

// What the work list screen narrows the list by.
struct WorkListFilter {
    WorkScope scope = WorkScope::all;
    QString searchText;
    bool favoritesOnly = false;

    // The scope's sections with only the items the search and the favourites keep, in snapshot
    // order; a section left empty is dropped.
    std::vector<WorkListSection> visibleSections(const WorkListSnapshot& snapshot) const;
    // Whether the item stays: a favourite root (a favourite child does not count), and the search
    // in the root's title, the thread's subject or a child's title.
    bool keeps(const WorkListItem& item, const QString& query) const;
};

// What the screen shows when no section is left.
struct WorkListEmptyState {
    QString symbol;
    QString title;
    QString message;
    bool offersCreateNew = false;

    bool operator==(const WorkListEmptyState&) const = default;

    // The first rule that applies: a search with work in the scope, then the favourites with work
    // in the scope, then the scope's own words.
    static WorkListEmptyState of(const WorkListFilter& filter, int scopeCount);
};

// "Needs you", "Working", "In progress", "Quiet", "Archived".
QString workSectionLabel(WorkSection section);

} // namespace keldra
