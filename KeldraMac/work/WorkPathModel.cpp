/*
 * Builds what a path display tells about a work item: its origin, its plan and, when one is open,
 * the document inside it. The constructor copies everything out of the item, and the label is then
 * put together from those copies alone. The menu title is separate but reads member statuses
 * through the same lookup.
 */
#include "work/WorkPathModel.h"

#include "core/PlainTextFromMarkdown.h"
#include "work/WorkRole.h"

#include <QStringList>

#include <algorithm>

namespace keldra {

namespace {

// Gives nothing without an id, or when the row does not hold that asset. The match is copied
// because the searched vector ends with this call.
std::optional<WorkAsset> hostedDocument(const WorkRow& row, const std::optional<QString>& documentId)
{
    if (!documentId)
        return std::nullopt;
    const std::vector<WorkAsset> hosted = row.assets();
    const auto found = std::find_if(hosted.begin(), hosted.end(), [&](const WorkAsset& asset) { return asset.id == *documentId; });
    return found == hosted.end() ? std::nullopt : std::optional<WorkAsset>(*found);
}

WorkStatusResult memberStatusOf(const WorkListItem& item, const QString& assetId)
{
    const WorkStatusResult* found = item.memberStatus.find(assetId);
    return found ? *found : WorkStatusResult::none();
}

} // namespace

WorkPathModel::WorkPathModel(const WorkListItem& item, const std::optional<QString>& documentId)
    : origin(item.row.origin())
    , planTitle(item.row.planTitle())
    , isArchived(item.placement.section == WorkSection::archived)
    , document(hostedDocument(item.row, documentId))
    , members(item.row.documents())
{
    // Without a document both statuses keep their defaults. With one, the plan's status leaves
    // that document out, so its own status is not counted in both.
    if (document) {
        planStatus = item.statusExcluding(document->id);
        documentStatus = memberStatusOf(item, document->id);
    }
}

// For document "Budget" with status "Running" in the archived plan "Trip", a plan status without
// text and the work list as origin, this gives "Budget, Running, in Trip, Archived, from Work".
QString WorkPathModel::accessibilityLabel() const
{
    QStringList parts;
    if (document) {
        const std::optional<QString> status = documentStatus.text();
        parts.push_back(status ? document->displayTitle() + QStringLiteral(", ") + *status : document->displayTitle());
        parts.push_back(QStringLiteral("in ") + planTitle);
    } else {
        parts.push_back(planTitle);
    }
    if (isArchived)
        parts.push_back(QStringLiteral("Archived"));
    if (const std::optional<QString> status = planStatus.text())
        parts.push_back(QStringLiteral("plan: ") + *status);
    parts.push_back(QStringLiteral("from ") + (origin.kind == WorkOrigin::Kind::work ? QStringLiteral("Work") : origin.name));
    return parts.join(QStringLiteral(", "));
}

// The first rule that applies gives the suffix: a plan has none, then archived, then sent, then
// the status. An archived member that is also running thus reads "Archived".
QString workMemberMenuTitle(const WorkAsset& member, const WorkListItem& item)
{
    const QString base = plainTextFromMarkdown(member.displayTitle());
    if (workRole(member.assetType) == WorkRole::plan)
        return base;
    const QString separator = QStringLiteral(" · ");
    if (member.isArchived())
        return base + separator + QStringLiteral("Archived");
    if (member.isSent())
        return base + separator + QStringLiteral("Sent");
    const WorkStatusResult status = memberStatusOf(item, member.id);
    // The status's own words go before the general word for its kind.
    if (status.words)
        return base + separator + *status.words;
    if (status.status == WorkStatus::none)
        return base;
    return base + separator + workStatusWord(status.status);
}

} // namespace keldra
