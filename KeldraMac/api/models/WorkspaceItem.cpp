#include "WorkspaceItem.h"

#include "WireRecord.h"
#include "api/SafeDecode.h"

namespace keldra {

namespace {
constexpr char owner[] = "WorkspaceItem";
} // namespace

void from_json(const json::Json& j, WorkspaceItem& workspace)
{
    SafeDecode::requireObject(j);
    workspace.id = SafeDecode::required<QString>(j, "id", owner);
    workspace.name = SafeDecode::optional<QString>(j, "name", owner).value_or(QString());
    workspace.isFavorite = SafeDecode::optional<bool>(j, "isFavorite", owner).value_or(false);
    workspace.color = SafeDecode::optional<QString>(j, "color", owner);
    workspace.icon = SafeDecode::optional<QString>(j, "icon", owner);
    workspace.createdAt =
        SafeDecode::optional<Timestamp>(j, "createdAt", owner).value_or(wire_record::decodingTime());
    workspace.updatedAt =
        SafeDecode::optional<Timestamp>(j, "updatedAt", owner).value_or(wire_record::decodingTime());
}

} // namespace keldra
