/*
 * Writes the asset creation body as one flat JSON object, in which only tags may be absent.
 */
#include "CreateAssetRequest.h"

#include "core/JsonCoder.h"

namespace keldra {

void to_json(json::Json& j, const CreateAssetRequest& request)
{
    j = json::Json::object();
    json::put(j, "title", request.title);
    json::put(j, "content", request.content);
    json::put(j, "assetType", request.assetType);
    json::put(j, "tags", request.tags);
}

} // namespace keldra
