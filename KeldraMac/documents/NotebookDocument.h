#pragma once

namespace keldra {

struct AssetDetailResponse;

// Whether the document shows as blocks: a block preview kind, or every kind when the window's
// setting says so.
bool isBlockPreviewDocument(const AssetDetailResponse& asset, bool blockPreviewAllTypes);
// Whether the document is a notebook of cells: stored as "cells-v1", and a block preview kind
// (or every kind, when the window's setting says so).
bool isNotebookDocument(const AssetDetailResponse& asset, bool blockPreviewAllTypes);

} // namespace keldra
