#pragma once

// What the sources of the service protocol's records share to read and write them: every key is
// written, an absent value as null; a union's variant stands under its discriminator key with its
// payload's keys beside it. Sources only; headers include core/JsonFwd.h.

#include "codebase/protocol/WireEnum.h"
#include "core/JsonCoder.h"

#include <array>
#include <utility>
#include <variant>

namespace keldra {

namespace wire {

using json::Json;

template <class T>
T required(const Json& object, const char* key)
{
    return json::required<T>(object, key);
}

template <class T>
std::optional<T> optional(const Json& object, const char* key)
{
    return json::optional<T>(object, key);
}

// Writes the key whatever the value: an optional without one becomes null.
template <class T>
void write(Json& object, const char* key, const T& value)
{
    json::JsonCoder<T>::encode(object[key], value);
}

template <class Variant, std::size_t... I>
Variant decodeAlternative(const Json& object, std::size_t index, std::index_sequence<I...>)
{
    Variant value;
    (void)((I == index
            && (value = Variant(std::in_place_index<I>,
                                json::JsonCoder<std::variant_alternative_t<I, Variant>>::decode(object)),
                true))
           || ...);
    return value;
}

// Reads the variant named under the key; a name that is none of them fails with the union's
// sentence followed by the name received.
template <class Variant, std::size_t N>
Variant decodeUnion(const Json& object, const char* key, const std::array<const char*, N>& names, const char* unknown)
{
    static_assert(N == std::variant_size_v<Variant>);
    const QString raw = required<QString>(object, key);
    for (std::size_t i = 0; i < N; ++i)
        if (raw == QLatin1String(names[i]))
            return decodeAlternative<Variant>(object, i, std::make_index_sequence<N>());
    throw DecodingError::dataCorrupted(QString::fromLatin1(key), QString::fromLatin1(unknown), raw);
}

template <class Variant, std::size_t N>
void encodeUnion(Json& object, const Variant& value, const char* key, const std::array<const char*, N>& names)
{
    object = Json::object();
    object[key] = names[value.index()];
    std::visit([&](const auto& payload) { to_json(object, payload); }, value);
}

} // namespace wire

template <WireEnumeration E>
void from_json(const json::Json& j, E& value)
{
    const QString raw = json::JsonCoder<QString>::decode(j);
    const auto read = fromRaw<E>(raw);
    if (!read)
        throw DecodingError::dataCorrupted({}, QStringLiteral("Cannot initialize %1 from invalid String value ")
                                                   .arg(QLatin1String(WireValues<E>::name)),
                                           raw);
    value = *read;
}

template <WireEnumeration E>
void to_json(json::Json& j, const E& value)
{
    json::JsonCoder<QString>::encode(j, toRaw(value));
}

} // namespace keldra
