#include "APIAppliedPattern.h"

#include "core/JsonCoder.h"

namespace keldra {

size_t qHash(const APIAppliedPattern& pattern, size_t seed) noexcept
{
    return qHashMulti(seed, pattern.patternId, pattern.patternVersion, pattern.explanation);
}

void from_json(const json::Json& j, APIAppliedPattern& pattern)
{
    pattern.patternId = json::required<QString>(j, "patternId");
    pattern.patternVersion = json::required<qint64>(j, "patternVersion");
    pattern.explanation = json::required<QString>(j, "explanation");
}

} // namespace keldra
