/*
 * Maps HTTP methods to and from their names through one table, and turns held body values into
 * JSON text.
 */
#include "Endpoint.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace {
constexpr std::pair<HTTPMethod, const char*> methodNames[] = {
    {HTTPMethod::get, "GET"},     {HTTPMethod::post, "POST"},       {HTTPMethod::put, "PUT"},
    {HTTPMethod::patch, "PATCH"}, {HTTPMethod::delete_, "DELETE"},
};
}

QByteArray http_method::rawValue(HTTPMethod method)
{
    for (const auto& [value, name] : methodNames) {
        if (value == method)
            return name;
    }
    // Reached only by a method without a row in the table, so a new enumerator needs its row or it
    // goes out as GET.
    return "GET";
}

std::optional<HTTPMethod> http_method::fromRawValue(const QString& rawValue)
{
    for (const auto& [value, name] : methodNames) {
        if (rawValue == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

QByteArray AnyEncodable::encoded() const
{
    json::Json j;
    _encode(j);
    return json::serialize(j);
}

void to_json(json::Json& j, const EmptyBody&)
{
    // A fresh Json value is null and would be written as "null".
    j = json::Json::object();
}

} // namespace keldra
