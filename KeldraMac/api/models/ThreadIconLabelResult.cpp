#include "ThreadIconLabelResult.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, ThreadIconLabelResult& result)
{
    result.labeled = json::required<qint64>(j, "labeled");
    result.remaining = json::required<qint64>(j, "remaining");
}

} // namespace keldra
