/*
 * Reads JSON columns and counts without throwing on malformed text or unsuitable numbers.
 */
#include "notebooks/NotebookJsonColumn.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace keldra {

json::Json notebookJsonColumn(const std::optional<QString>& text)
{
    if (!text)
        return json::Json(json::Json::value_t::discarded);
    const QByteArray bytes = text->toUtf8();
    // The last argument turns parse exceptions off, which is what yields a discarded value.
    return json::Json::parse(bytes.begin(), bytes.end(), nullptr, false);
}

std::optional<qint64> wholeNumber(const json::Json& value)
{
    // Integers above INT64_MAX are stored as unsigned and would wrap to negative if converted.
    if (value.is_number_integer())
        return value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(INT64_MAX)
            ? std::nullopt
            : std::optional<qint64>(value.get<qint64>());
    if (!value.is_number_float())
        return std::nullopt;
    // Truncation goes towards zero: 2.9 gives 2 and -2.9 gives -2.
    const double number = std::trunc(value.get<double>());
    // 2^63 itself is out of range.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(number) || number < -limit || number >= limit)
        return std::nullopt;
    return static_cast<qint64>(number);
}

} // namespace keldra
