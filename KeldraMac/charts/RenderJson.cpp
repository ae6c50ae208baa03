/*
 * Reads JSON values into optional numbers and texts without converting between kinds, so the
 * string "5" is no number.
 */
#include "charts/RenderJson.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace keldra {

std::optional<double> renderJsonNumber(const json::Json& value)
{
    if (!value.is_number())
        return std::nullopt;
    return value.get<double>();
}

std::optional<qint64> renderJsonInteger(const json::Json& value)
{
    // The library also counts unsigned values as integers, so they are excluded here and
    // range-checked below.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const auto whole = value.get<std::uint64_t>();
        if (whole > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(whole);
    }
    if (!value.is_number_float())
        return std::nullopt;
    // Truncating comes before the range check: 2.7 gives 2 and -2.7 gives -2.
    const double truncated = std::trunc(value.get<double>());
    // 2^63 is the first double beyond the range; -2^63 is inside it.
    if (!std::isfinite(truncated) || truncated >= 9223372036854775808.0 || truncated < -9223372036854775808.0)
        return std::nullopt;
    return qint64(truncated);
}

std::optional<QString> renderJsonText(const json::Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    return QString::fromStdString(value.get_ref<const std::string&>());
}

const json::Json& renderJsonMember(const json::Json& object, const char* key)
{
    // Static, so the returned reference outlives the call. A found member is a reference into the
    // object, which must outlive its use.
    static const json::Json null;
    if (!object.is_object())
        return null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

} // namespace keldra
