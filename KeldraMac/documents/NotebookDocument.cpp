/*
 * Two checks on an asset's type and stored data, the second building on the first, decide how its
 * document is shown.
 */
#include "documents/NotebookDocument.h"

#include "api/models/AssetDetailResponse.h"
#include "notebooks/BlockDocument.h"

namespace keldra {

bool isBlockPreviewDocument(const AssetDetailResponse& asset, bool blockPreviewAllTypes)
{
    // Only the asset's side is lowered, so the constant has to be in lower case to match.
    return blockPreviewAllTypes || asset.assetType.toLower() == QLatin1String(scientificAssetKind);
}

bool isNotebookDocument(const AssetDetailResponse& asset, bool blockPreviewAllTypes)
{
    // Data and notebook may each be absent; such an asset is not a notebook.
    const bool cells = asset.data && asset.data->notebook && asset.data->notebook->storage == u"cells-v1";
    return cells && isBlockPreviewDocument(asset, blockPreviewAllTypes);
}

} // namespace keldra
