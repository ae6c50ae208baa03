/*
 * Encodes a favourite change as a JSON object with one key.
 */
#include "FavoriteBody.h"

#include "core/JsonCoder.h"

namespace keldra {

void to_json(json::Json& j, const FavoriteBody& body)
{
    j = json::Json::object();
    json::put(j, "isFavorite", body.isFavorite);
}

} // namespace keldra
