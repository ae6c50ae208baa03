#pragma once

#include "work/WorkAsset.h"
#include "work/WorkListItem.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// The actions of a work menu, in the order a menu lists them.
enum class WorkMenuAction { openInNewTab, openThread, openPlan, favorite, markDone, archive, unarchive, reopenTask, moveToTrash };

// What a work menu, card or action acts on: an item of the work list, and optionally one document
// of it.
struct WorkTarget {
    WorkListItem item;
    std::optional<WorkAsset> child;

    bool operator==(const WorkTarget&) const = default;

    // The chosen document, else the row's root.
    const WorkAsset& asset() const { return child ? *child : item.row.root; }
    bool isRow() const { return !child; }
    // The actions this target offers, in menu order, each once.
    std::vector<WorkMenuAction> menuActions() const;
};

// The root, the children, then the hidden plan; duplicates kept.
std::vector<WorkAsset> workRowAllAssets(const WorkRow& row);

// The texts of the question asked before archiving a target.
struct WorkArchiveConfirmation {
    WorkTarget target;
    QString title;
    QString message;
    QString confirmLabel;

    bool operator==(const WorkArchiveConfirmation&) const = default;

    // The combined form for a row whose task is still open, the plain form otherwise.
    static WorkArchiveConfirmation of(const WorkTarget& target);
};

} // namespace keldra
