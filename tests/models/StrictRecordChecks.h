#pragma once

// Table checks for records that decode strictly: from one complete object, every required key
// removed or null must fail, every key holding a value of another JSON type must fail, and every
// optional key removed or null must read as the same absent field.

#include "core/DecodingError.h"
#include "core/JsonCoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace keldra::test {

// A value of another JSON type than the one given.
inline json::Json otherJsonType(const json::Json& value)
{
    if (value.is_string())
        return 1;
    if (value.is_number())
        return "1";
    if (value.is_boolean())
        return "true";
    if (value.is_array())
        return json::Json::object();
    return "x";
}

template <class T>
std::optional<T> tryDecodeJson(const json::Json& j)
{
    try {
        return json::JsonCoder<T>::decode(j);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

template <class T>
void expectStrictKeys(const char* complete, const std::vector<std::string>& required,
                      const std::vector<std::string>& optional)
{
    const json::Json full = json::Json::parse(complete);
    const std::optional<T> whole = tryDecodeJson<T>(full);
    ASSERT_TRUE(whole) << complete;
    for (const auto& key : required) {
        json::Json missing = full;
        missing.erase(key);
        EXPECT_FALSE(tryDecodeJson<T>(missing)) << "missing " << key;
        json::Json null = full;
        null[key] = nullptr;
        EXPECT_FALSE(tryDecodeJson<T>(null)) << "null " << key;
    }
    for (const auto& key : optional) {
        json::Json missing = full;
        missing.erase(key);
        json::Json null = full;
        null[key] = nullptr;
        const std::optional<T> withoutKey = tryDecodeJson<T>(missing);
        ASSERT_TRUE(withoutKey) << "missing " << key;
        EXPECT_EQ(tryDecodeJson<T>(null), withoutKey) << "null " << key;
        EXPECT_NE(*withoutKey, *whole) << "absent " << key;
    }
    for (const auto& key : required)
        EXPECT_EQ(full.count(key), 1u) << key;
    for (const auto& [key, value] : full.items()) {
        json::Json mistyped = full;
        mistyped[key] = otherJsonType(value);
        EXPECT_FALSE(tryDecodeJson<T>(mistyped)) << "mistyped " << key;
    }
}

} // namespace keldra::test
