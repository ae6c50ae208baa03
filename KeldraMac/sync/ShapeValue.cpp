/*
 * Converts column values between JSON and the ShapeValue variant, and looks up object entries by
 * name. decode() and decodeObject() call each other, so nested values are built recursively, each
 * container behind a shared pointer to const. encode() walks such a tree back into JSON, and
 * debugDescription() relies on it to print containers. The state that outlives a call is a
 * per-thread list of member names, which decodeObject() uses through internedKey().
 */
#include "sync/ShapeValue.h"

#include "core/JsonCoder.h"

#include <limits>

namespace keldra {

namespace {

DecodingError unsupported()
{
    return DecodingError::dataCorrupted({}, QStringLiteral("Unsupported Electric shape value"));
}

// Decoding names repeat on every row: sharing one QString per name keeps a large catch-up small.
QString internedKey(const std::string& key)
{
    // Grows to at most 64 entries and is never trimmed, which bounds the scan; a new name after
    // that gets its own unshared string. Returning an entry copies a QString, which shares its
    // text.
    thread_local std::vector<QString> recent;
    for (const QString& known : recent) {
        if (known.size() == qsizetype(key.size()) && known == QLatin1String(key.data(), qsizetype(key.size())))
            return known;
    }
    QString fresh = QString::fromStdString(key);
    if (recent.size() < 64)
        recent.push_back(fresh);
    return fresh;
}

} // namespace

ShapeValue ShapeValue::decode(const json::Json& j)
{
    switch (j.type()) {
    case json::Json::value_t::null:
        return {};
    case json::Json::value_t::boolean:
        return {j.get<bool>()};
    case json::Json::value_t::number_integer:
        return {std::int64_t(j.get<std::int64_t>())};
    case json::Json::value_t::number_unsigned: {
        // The JSON library parses non-negative integers as unsigned, so a plain 5 arrives here and
        // is turned into an int64. 9223372036854775807 still fits; 9223372036854775808 becomes a
        // double, where large values may be rounded.
        const auto number = j.get<std::uint64_t>();
        if (number <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return {std::int64_t(number)};
        return {double(number)};
    }
    case json::Json::value_t::number_float:
        return {j.get<double>()};
    case json::Json::value_t::string:
        return {QString::fromStdString(j.get_ref<const std::string&>())};
    case json::Json::value_t::object:
        return {Object(std::make_shared<ShapeObject>(decodeObject(j)))};
    case json::Json::value_t::array: {
        auto array = std::make_shared<ShapeArray>();
        array->reserve(j.size());
        for (const auto& element : j)
            array->push_back(decode(element));
        return {Array(std::move(array))};
    }
    default:
        // Binary and discarded values end here. Thrown from a nested call, the error abandons the
        // whole outer value.
        throw unsupported();
    }
}

ShapeObject ShapeValue::decodeObject(const json::Json& j)
{
    ShapeObject object;
    object.reserve(j.size());
    for (const auto& [key, member] : j.items())
        object.emplace_back(internedKey(key), decode(member));
    return object;
}

void ShapeValue::encode(json::Json& j) const
{
    std::visit(
        [&j](const auto& payload) {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, Null>) {
                j = nullptr;
            } else if constexpr (std::is_same_v<T, QString>) {
                j = payload.toStdString();
            } else if constexpr (std::is_same_v<T, Object>) {
                j = json::Json::object();
                for (const auto& [key, member] : *payload)
                    member.encode(j[key.toStdString()]);
            } else if constexpr (std::is_same_v<T, Array>) {
                j = json::Json::array();
                for (const auto& element : *payload) {
                    json::Json encoded;
                    element.encode(encoded);
                    j.push_back(std::move(encoded));
                }
            } else {
                // Integers, doubles and booleans remain, and JSON takes each directly.
                j = payload;
            }
        },
        value);
}

QString ShapeValue::debugDescription() const
{
    return std::visit(
        [this](const auto& payload) -> QString {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, Null>) {
                return QStringLiteral("null");
            } else if constexpr (std::is_same_v<T, QString>) {
                return QStringLiteral("string(\"%1\")").arg(payload);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return QStringLiteral("int(%1)").arg(payload);
            } else if constexpr (std::is_same_v<T, double>) {
                return QStringLiteral("double(%1)").arg(payload);
            } else if constexpr (std::is_same_v<T, bool>) {
                return payload ? QStringLiteral("bool(true)") : QStringLiteral("bool(false)");
            } else {
                json::Json j;
                encode(j);
                // Both arguments go into one arg() call, so a "%1" inside the dumped JSON is not
                // taken for a placeholder.
                return QStringLiteral("%1(%2)")
                    .arg(std::is_same_v<T, Object> ? QStringLiteral("object") : QStringLiteral("array"),
                         QString::fromStdString(j.dump()));
            }
        },
        value);
}

const ShapeValue* findEntry(const ShapeObject& object, QStringView key)
{
    // The first match wins. An absent name gives nullptr, while a column holding JSON null gives a
    // pointer whose isNull() is true. The pointer refers into object, so it lasts only while that
    // vector stays unchanged.
    for (const auto& [name, value] : object) {
        if (name == key)
            return &value;
    }
    return nullptr;
}

const QString* findString(const ShapeObject& object, QStringView key)
{
    const ShapeValue* entry = findEntry(object, key);
    return entry ? entry->string() : nullptr;
}

} // namespace keldra
