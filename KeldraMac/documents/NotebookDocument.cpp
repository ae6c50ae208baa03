#include "documents/NotebookDocument.h"

#include "api/models/AssetDetailResponse.h"

namespace keldra {

bool isNotebookDocument(const AssetDetailResponse& asset, bool blockPreviewAllTypes)
{
    const bool cells = asset.data && asset.data->notebook && asset.data->notebook->storage == u"cells-v1";
    return cells && (blockPreviewAllTypes || asset.assetType.toLower() == u"scientific");
}

} // namespace keldra
