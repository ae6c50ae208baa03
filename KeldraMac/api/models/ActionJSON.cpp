/*
 * Holds any JSON value as a typed tree that can be compared and hashed, and converts it from and
 * to the JSON library's type. fromJson and toJson recurse through arrays and objects, and the
 * from_json and to_json functions at the end hook them into the library. All numbers are held as
 * double, so toJson has to decide afresh whether one goes out as an integer. Equality and hash
 * must stay in step: values that compare equal have to hash alike.
 */
#include "ActionJSON.h"

#include "core/JsonCoder.h"

#include <QHash>

#include <cmath>
#include <limits>

namespace keldra {

ActionJSON ActionJSON::string(QString text)
{
    // Each factory names the variant alternative outright, so no implicit conversion, such as
    // between bool and double, can pick another kind.
    return ActionJSON(Storage(std::in_place_type<QString>, std::move(text)));
}

ActionJSON ActionJSON::number(double value)
{
    return ActionJSON(Storage(std::in_place_type<double>, value));
}

ActionJSON ActionJSON::boolean(bool value)
{
    return ActionJSON(Storage(std::in_place_type<bool>, value));
}

ActionJSON ActionJSON::array(Array elements)
{
    return ActionJSON(Storage(std::in_place_type<Array>, std::move(elements)));
}

ActionJSON ActionJSON::object(Object members)
{
    return ActionJSON(Storage(std::in_place_type<Object>, std::move(members)));
}

const ActionJSON* ActionJSON::member(const QString& key) const
{
    // A value that is not an object simply has no members. The pointer returned leads into the
    // map, so it must not outlive this value or a change to it.
    const Object* members = objectValue();
    if (!members)
        return nullptr;
    const auto it = members->find(key);
    return it == members->end() ? nullptr : &it->second;
}

ActionJSON ActionJSON::fromJson(const json::Json& j)
{
    if (j.is_boolean())
        return boolean(j.get<bool>());
    // Integers turn into double here, which is exact only up to 2^53: 9007199254740993 becomes
    // 9007199254740992.
    if (j.is_number())
        return number(j.get<double>());
    if (j.is_string())
        return string(QString::fromStdString(j.get_ref<const std::string&>()));
    if (j.is_array()) {
        Array elements;
        elements.reserve(j.size());
        for (const auto& element : j)
            elements.push_back(fromJson(element));
        return array(std::move(elements));
    }
    if (j.is_object()) {
        Object members;
        for (const auto& [key, member] : j.items())
            members.insert_or_assign(QString::fromStdString(key), fromJson(member));
        return object(std::move(members));
    }
    return null();
}

json::Json ActionJSON::toJson() const
{
    switch (kind()) {
    case Kind::string:
        return stringValue()->toStdString();
    case Kind::number: {
        // Whole numbers go out as integers ("30", not "30.0"): the backend reads counts and minutes.
        const double number = *numberValue();
        constexpr double limit = 9223372036854775808.0; // 2^63
        // Both bounds are exclusive. 2^63 itself is one more than the largest int64, and casting
        // it would be undefined; -2^63 would fit but goes out as a double. So 30.0 is sent as 30,
        // while 2.5 stays as it is.
        if (std::isfinite(number) && std::trunc(number) == number && number > -limit && number < limit)
            return static_cast<std::int64_t>(number);
        return number;
    }
    case Kind::boolean:
        return *boolValue();
    case Kind::array: {
        json::Json elements = json::Json::array();
        for (const ActionJSON& element : *arrayValue())
            elements.push_back(element.toJson());
        return elements;
    }
    case Kind::object: {
        json::Json members = json::Json::object();
        for (const auto& [key, member] : *objectValue())
            members[key.toStdString()] = member.toJson();
        return members;
    }
    case Kind::null:
        break;
    }
    return nullptr;
}

bool ActionJSON::operator==(const ActionJSON& other) const
{
    // double == double: 1 equals 1.0 and -0 equals +0.
    return value_ == other.value_;
}

std::size_t ActionJSON::hash() const
{
    // The kind goes into the start value, so an empty array and an empty object hash apart
    // although neither adds anything.
    const std::size_t seed = std::size_t(kind()) * 0x9e3779b97f4a7c15ull;
    switch (kind()) {
    case Kind::string:
        return seed ^ ::qHash(*stringValue());
    case Kind::number: {
        const double number = *numberValue();
        // -0 equals +0 in the comparison above, so both are hashed as +0.
        return seed ^ std::hash<double>{}(number == 0.0 ? 0.0 : number);
    }
    case Kind::boolean:
        return seed ^ std::size_t(*boolValue());
    case Kind::array: {
        // Multiplying before each addition makes the order count, so [1, 2] and [2, 1] normally
        // differ. Overflow just wraps, as size_t is unsigned.
        std::size_t h = seed;
        for (const ActionJSON& element : *arrayValue())
            h = h * 31 + element.hash();
        return h;
    }
    case Kind::object: {
        // Members are kept sorted by key, so equal objects hash alike whatever their wire order.
        std::size_t h = seed;
        for (const auto& [key, member] : *objectValue())
            h = h * 31 + (::qHash(key) ^ member.hash());
        return h;
    }
    case Kind::null:
        break;
    }
    return seed;
}

void from_json(const json::Json& j, ActionJSON& value)
{
    // A JSON null becomes a null value here and is no failure. A caller that wants no value at all
    // has to read it as an optional, as ActionInputField does.
    value = ActionJSON::fromJson(j);
}

void to_json(json::Json& j, const ActionJSON& value)
{
    j = value.toJson();
}

} // namespace keldra
