/*
 * Converts between JSON and a tree of variants, calling itself for the members of objects and
 * arrays. Reading chooses the variant case from the JSON type, and writing chooses the JSON type
 * from the case held. The RawJSON pair forwards to the same two functions and adds no wrapper of
 * its own.
 */
#include "AnyCodableValue.h"

#include "core/JsonCoder.h"

#include <limits>

namespace keldra {

void from_json(const json::Json& j, AnyCodableValue& value)
{
    if (j.is_null()) {
        value.value = AnyCodableValue::Null{};
    } else if (j.is_boolean()) {
        value.value = j.get<bool>();
    } else if (j.is_number_integer()
        && !(j.is_number_unsigned() && j.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))) {
        value.value = j.get<qint64>();
    } else if (j.is_number()) {
        // Also takes unsigned integers above 9223372036854775807, which do not fit a qint64:
        // 18446744073709551615 becomes a double of about 1.8e19 and loses its last digits.
        value.value = j.get<double>();
    } else if (j.is_string()) {
        value.value = QString::fromStdString(j.get_ref<const std::string&>());
    } else if (j.is_object()) {
        AnyCodableValue::Dictionary dictionary;
        // operator[] first inserts an entry holding null, which the nested call then fills in
        // place.
        for (const auto& [key, member] : j.items())
            from_json(member, dictionary[QString::fromStdString(key)]);
        value.value = std::move(dictionary);
    } else if (j.is_array()) {
        AnyCodableValue::Array array(j.size());
        for (std::size_t i = 0; i < j.size(); ++i)
            from_json(j[i], array[i]);
        value.value = std::move(array);
    } else {
        value.value = AnyCodableValue::Null{};
    }
}

void to_json(json::Json& j, const AnyCodableValue& value)
{
    std::visit([&j](const auto& member) {
        using Member = std::decay_t<decltype(member)>;
        if constexpr (std::is_same_v<Member, AnyCodableValue::Null>) {
            j = nullptr;
        } else if constexpr (std::is_same_v<Member, QString>) {
            j = member.toStdString();
        } else if constexpr (std::is_same_v<Member, AnyCodableValue::Dictionary>) {
            // The type is set before the loop so that an empty dictionary writes {}; a null j
            // would otherwise stay null. The array case below does the same for [].
            j = json::Json::object();
            for (const auto& [key, entry] : member)
                to_json(j[key.toStdString()], entry);
        } else if constexpr (std::is_same_v<Member, AnyCodableValue::Array>) {
            j = json::Json::array();
            for (const AnyCodableValue& element : member) {
                json::Json written;
                to_json(written, element);
                j.push_back(std::move(written));
            }
        } else {
            j = member;
        }
    }, value.value);
}

void from_json(const json::Json& j, RawJSON& raw)
{
    from_json(j, raw.value);
}

void to_json(json::Json& j, const RawJSON& raw)
{
    to_json(j, raw.value);
}

} // namespace keldra
