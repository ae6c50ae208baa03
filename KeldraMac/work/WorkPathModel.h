#pragma once

#include "work/WorkAsset.h"
#include "work/WorkListItem.h"
#include "work/WorkOrigin.h"
#include "work/WorkStatusResult.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// What the breadcrumb above an open document or plan of some work shows: where the work comes
// from, its plan and the plan's status without the open document, and the work's documents.
struct WorkPathModel {
    WorkOrigin origin;
    QString planTitle;
    // None when no document is open.
    WorkStatusResult planStatus;
    bool isArchived = false;
    // The open document, when it is one of the work's hosted documents.
    std::optional<WorkAsset> document;
    WorkStatusResult documentStatus;
    // The plan first, then the hosted documents in plan step order.
    std::vector<WorkAsset> members;

    bool operator==(const WorkPathModel&) const = default;

    WorkPathModel(const WorkListItem& item, const std::optional<QString>& documentId);

    // The breadcrumb's spoken summary.
    QString accessibilityLabel() const;
};

// The title of a member's entry in the breadcrumb's documents menu.
QString workMemberMenuTitle(const WorkAsset& member, const WorkListItem& item);

} // namespace keldra
