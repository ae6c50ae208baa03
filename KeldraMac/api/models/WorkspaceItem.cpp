/*
 * Decodes a workspace through the SafeDecode helpers, passing the same owner name with each
 * member. The id has no fallback, color and icon may stay absent, and the rest get a plain
 * default.
 */
#include "WorkspaceItem.h"

#include "WireRecord.h"
#include "api/models/SafeDecode.h"

namespace keldra {

namespace {
constexpr char workspaceItemOwner[] = "WorkspaceItem";
} // namespace

void from_json(const json::Json& j, WorkspaceItem& workspace)
{
    SafeDecode::requireObject(j);
    workspace.id = SafeDecode::required<QString>(j, "id", workspaceItemOwner);
    workspace.name = SafeDecode::optional<QString>(j, "name", workspaceItemOwner).value_or(QString());
    workspace.isFavorite = SafeDecode::optional<bool>(j, "isFavorite", workspaceItemOwner).value_or(false);
    workspace.color = SafeDecode::optional<QString>(j, "color", workspaceItemOwner);
    workspace.icon = SafeDecode::optional<QString>(j, "icon", workspaceItemOwner);
    // The two fallbacks read the clock separately, so a workspace missing both dates may get
    // slightly different ones.
    workspace.createdAt =
        SafeDecode::optional<Timestamp>(j, "createdAt", workspaceItemOwner).value_or(wire_record::decodingTime());
    workspace.updatedAt =
        SafeDecode::optional<Timestamp>(j, "updatedAt", workspaceItemOwner).value_or(wire_record::decodingTime());
}

} // namespace keldra
