/*
 * Carries JSON of unknown shape into a variant tree and back. Reading recurses through
 * readControlJSON with a depth count; writing recurses between toJson and ControlJSONWriter.
 * member is the strict way to take a value out of a JSON object, and operator[] the lenient way to
 * look into a tree already read.
 */
#include "codebase/protocol/ServiceControlJSON.h"

#include "core/JsonCoder.h"

#include <cstdint>

namespace keldra {

namespace {

ServiceControlJSON readControlJSON(const json::Json& j, int depth)
{
    // The root is depth 0, so a number inside 512 nested arrays is read and one inside 513 is
    // refused.
    if (depth > ServiceControlJSON::maxDepth)
        throw DecodingError::dataCorrupted({}, QStringLiteral("The given data is nested too deeply."));
    using Json = json::Json;
    switch (j.type()) {
    case Json::value_t::boolean:
        return ServiceControlJSON::Value(j.get<bool>());
    case Json::value_t::number_integer:
        return ServiceControlJSON::Value(j.get<qint64>());
    // The JSON library stores parsed non-negative integers as unsigned, so even a plain 5 arrives
    // here and must become a qint64.
    case Json::value_t::number_unsigned: {
        const auto unsignedValue = j.get<std::uint64_t>();
        if (unsignedValue <= std::uint64_t(INT64_MAX))
            return ServiceControlJSON::Value(qint64(unsignedValue));
        // Too large for qint64: 9223372036854775808 becomes a double, and larger values may lose
        // their last digits.
        return ServiceControlJSON::Value(double(unsignedValue));
    }
    case Json::value_t::number_float:
        return ServiceControlJSON::Value(j.get<double>());
    case Json::value_t::string:
        return ServiceControlJSON::Value(QString::fromStdString(j.get_ref<const std::string&>()));
    case Json::value_t::array: {
        ServiceControlJSON::Array elements;
        elements.reserve(j.size());
        for (const Json& element : j)
            elements.push_back(readControlJSON(element, depth + 1));
        return ServiceControlJSON::Value(std::move(elements));
    }
    case Json::value_t::object: {
        // A map sorted by key: the order of the members in the input is not kept.
        ServiceControlJSON::Object members;
        for (const auto& [key, member] : j.items())
            members.insert_or_assign(QString::fromStdString(key), readControlJSON(member, depth + 1));
        return ServiceControlJSON::Value(std::move(members));
    }
    // Null lands here, along with any kind the cases above do not name.
    default:
        return ServiceControlJSON::Value(nullptr);
    }
}

// The visitor for toJson, with one overload for each alternative, so integers and doubles keep
// their own JSON number kinds.
struct ControlJSONWriter {
    json::Json operator()(bool value) const { return value; }
    json::Json operator()(qint64 value) const { return value; }
    json::Json operator()(double value) const { return value; }
    json::Json operator()(const QString& value) const { return value.toStdString(); }
    json::Json operator()(const ServiceControlJSON::Array& elements) const
    {
        // Started as an array on purpose: a fresh Json is null, and an empty list would otherwise
        // be written as null. The object below does the same.
        json::Json array = json::Json::array();
        for (const ServiceControlJSON& element : elements)
            array.push_back(element.toJson());
        return array;
    }
    json::Json operator()(const ServiceControlJSON::Object& members) const
    {
        json::Json object = json::Json::object();
        for (const auto& [key, member] : members)
            object[key.toStdString()] = member.toJson();
        return object;
    }
    json::Json operator()(std::nullptr_t) const { return nullptr; }
};

} // namespace

// Returns a copy of the member with everything beneath it.
std::optional<ServiceControlJSON> ServiceControlJSON::operator[](const QString& key) const
{
    const auto* members = std::get_if<Object>(&value_);
    if (!members)
        return std::nullopt;
    const auto it = members->find(key);
    if (it == members->end())
        return std::nullopt;
    return it->second;
}

bool ServiceControlJSON::operator==(const ServiceControlJSON& other) const
{
    // Compares whole trees; since objects are sorted maps, {"a":1,"b":2} equals {"b":2,"a":1}.
    return value_ == other.value_;
}

ServiceControlJSON ServiceControlJSON::fromJson(const json::Json& j)
{
    return readControlJSON(j, 0);
}

json::Json ServiceControlJSON::toJson() const
{
    return std::visit(ControlJSONWriter{}, value_);
}

ServiceControlJSON ServiceControlJSON::member(const json::Json& object, const char* key)
{
    if (!object.is_object())
        throw DecodingError::typeMismatch({}, QStringLiteral("Dictionary"));
    const auto it = object.find(key);
    if (it == object.end())
        throw DecodingError::keyNotFound(QString::fromUtf8(key), QString::fromUtf8(key));
    // Errors from the reader start with an empty path, so the key is added here on the way out.
    try {
        return fromJson(*it);
    } catch (const DecodingError& e) {
        throw e.nested(QString::fromUtf8(key));
    }
}

} // namespace keldra
