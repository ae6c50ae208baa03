/*
 * Decodes the notebook members of an asset, either of which may be absent.
 */
#include "AssetNotebookData.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, AssetNotebookData& notebook)
{
    notebook.storage = json::optional<QString>(j, "storage");
    notebook.exportVersion = json::optional<qint64>(j, "exportVersion");
}

} // namespace keldra
