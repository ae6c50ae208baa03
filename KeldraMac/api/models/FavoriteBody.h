#pragma once

#include "core/JsonFwd.h"

namespace keldra {

// The body of every favourite change: {"isFavorite": Boolean}.
struct FavoriteBody {
    bool isFavorite = false;
};

void to_json(json::Json& j, const FavoriteBody& body);

} // namespace keldra
