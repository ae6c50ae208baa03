#pragma once

// Full JSON support for the .cpp files that encode or decode records; headers include
// JsonFwd.h only.

#include "DecodingError.h"
#include "JsonFwd.h"
#include "Timestamp.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <vector>

namespace keldra::json {

// Records take part through ADL: `void from_json(const Json&, Record&)` and
// `void to_json(Json&, const Record&)` declared beside the record.
template <class T>
struct JsonCoder {
    static T decode(const Json& j)
    {
        T value{};
        from_json(j, value);
        return value;
    }
    static void encode(Json& j, const T& value) { to_json(j, value); }
};

template <>
struct JsonCoder<QString> {
    static QString decode(const Json& j);
    static void encode(Json& j, const QString& value);
};

template <>
struct JsonCoder<bool> {
    static bool decode(const Json& j);
    static void encode(Json& j, bool value) { j = value; }
};

template <>
struct JsonCoder<qint64> {
    static qint64 decode(const Json& j);
    static void encode(Json& j, qint64 value) { j = value; }
};

// A date is a JSON string in internet date-time form, with fractional seconds or without;
// dates are encoded as seconds since 2001-01-01 UTC.
template <>
struct JsonCoder<Timestamp> {
    static Timestamp decode(const Json& j);
    static void encode(Json& j, Timestamp value);
};

template <>
struct JsonCoder<double> {
    static double decode(const Json& j);
    static void encode(Json& j, double value) { j = value; }
};

// Raw JSON, for callers that read a reply's shape themselves.
template <>
struct JsonCoder<Json> {
    static Json decode(const Json& j) { return j; }
    static void encode(Json& j, const Json& value) { j = value; }
};

// A JSON null decodes to no value.
template <class T>
struct JsonCoder<std::optional<T>> {
    static std::optional<T> decode(const Json& j)
    {
        if (j.is_null())
            return std::nullopt;
        return JsonCoder<T>::decode(j);
    }
    static void encode(Json& j, const std::optional<T>& value)
    {
        if (value)
            JsonCoder<T>::encode(j, *value);
        else
            j = nullptr;
    }
};

template <class T>
struct JsonCoder<std::vector<T>> {
    static std::vector<T> decode(const Json& j)
    {
        if (!j.is_array())
            throw DecodingError::typeMismatch({}, QStringLiteral("Array"));
        std::vector<T> values;
        values.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            try {
                values.push_back(JsonCoder<T>::decode(j[i]));
            } catch (const DecodingError& e) {
                throw e.nested(QString::number(i));
            }
        }
        return values;
    }
    static void encode(Json& j, const std::vector<T>& values)
    {
        j = Json::array();
        for (const auto& value : values) {
            Json element;
            JsonCoder<T>::encode(element, value);
            j.push_back(std::move(element));
        }
    }
};

template <class V>
struct JsonCoder<std::map<QString, V>> {
    static std::map<QString, V> decode(const Json& j)
    {
        if (!j.is_object())
            throw DecodingError::typeMismatch({}, QStringLiteral("Dictionary"));
        std::map<QString, V> values;
        for (const auto& [key, value] : j.items()) {
            try {
                values.emplace(QString::fromStdString(key), JsonCoder<V>::decode(value));
            } catch (const DecodingError& e) {
                throw e.nested(QString::fromStdString(key));
            }
        }
        return values;
    }
    static void encode(Json& j, const std::map<QString, V>& values)
    {
        j = Json::object();
        for (const auto& [key, value] : values)
            JsonCoder<V>::encode(j[key.toStdString()], value);
    }
};

// Strict field access for plain records: a missing key or null fails a required field,
// a mistyped value fails either kind.
template <class T>
T required(const Json& object, const char* key)
{
    if (!object.is_object())
        throw DecodingError::typeMismatch({}, QStringLiteral("Dictionary"));
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        throw DecodingError::keyNotFound(QString::fromUtf8(key), QString::fromUtf8(key));
    try {
        return JsonCoder<T>::decode(*it);
    } catch (const DecodingError& e) {
        throw e.nested(QString::fromUtf8(key));
    }
}

template <class T>
std::optional<T> optional(const Json& object, const char* key)
{
    if (!object.is_object())
        throw DecodingError::typeMismatch({}, QStringLiteral("Dictionary"));
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return required<T>(object, key);
}

// Writes the member only when it has a value: absent optionals are left out, never null.
template <class T>
void put(Json& object, const char* key, const T& value)
{
    JsonCoder<T>::encode(object[key], value);
}

template <class T>
void put(Json& object, const char* key, const std::optional<T>& value)
{
    if (value)
        JsonCoder<T>::encode(object[key], *value);
}

// The reply date rule: internet date-time with fractional seconds, then without.
Timestamp decodeDate(const QString& text);

// Parses bytes as JSON; a failure is a DecodingError that does not quote the input.
Json parse(const QByteArray& bytes);
QByteArray serialize(const Json& j);

} // namespace keldra::json
