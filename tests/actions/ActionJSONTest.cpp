/*
 * Checks how JSON text becomes an ActionJSON value, how such values compare and hash, and how they
 * are written back. Small helpers go from text to value and from value to bytes, so the rows can
 * be given as plain JSON. The rule running through the tests is that a number is a double: 1 and
 * 1.0 are one value and are both written as 1.
 */
#include "api/models/ActionJSON.h"
#include "core/JsonCoder.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace keldra;

namespace {

ActionJSON fromText(const char* text)
{
    return ActionJSON::fromJson(json::parse(QByteArray(text)));
}

// Returns the serialized bytes, which shows the exact number format that a comparison of values
// would hide.
QByteArray written(const ActionJSON& value)
{
    return json::serialize(value.toJson());
}

} // namespace

TEST(ActionJSONTest, decodesEachJSONValueToItsCase)
{
    const struct {
        const char* json;
        ActionJSON expected;
    } rows[] = {
        {"true", ActionJSON::boolean(true)},
        {"1", ActionJSON::number(1)},
        {"1.0", ActionJSON::number(1)},
        {"-2.5e1", ActionJSON::number(-25)},
        {R"("1")", ActionJSON::string(QStringLiteral("1"))},
        {"[]", ActionJSON::array({})},
        {"{}", ActionJSON::object({})},
        {"null", ActionJSON::null()},
        {"[null]", ActionJSON::array({ActionJSON::null()})},
        {R"({"a": [1, {"b": false}]})",
         ActionJSON::object({{QStringLiteral("a"),
                              ActionJSON::array({ActionJSON::number(1),
                                                 ActionJSON::object({{QStringLiteral("b"),
                                                                      ActionJSON::boolean(false)}})})}})},
    };
    for (const auto& row : rows)
        EXPECT_EQ(fromText(row.json), row.expected) << row.json;
    // A number, a string and a boolean that look alike must stay distinct, as must an empty array
    // and an empty object.
    EXPECT_NE(fromText("1"), fromText(R"("1")"));
    EXPECT_NE(fromText("1"), fromText("true"));
    EXPECT_NE(fromText("[]"), fromText("{}"));
}

TEST(ActionJSONTest, numbersCompareAndHashAsDoubles)
{
    EXPECT_EQ(fromText("1"), fromText("1.0"));
    EXPECT_EQ(fromText("0"), fromText("-0.0"));
    // Zero and negative zero compare equal but differ in their bits, so a hash over the raw bits
    // would break the rule that equal values hash alike.
    EXPECT_EQ(fromText("0").hash(), fromText("-0.0").hash());
    EXPECT_EQ(fromText(R"({"a": 1, "b": 2})"), fromText(R"({"b": 2.0, "a": 1})"));
    EXPECT_EQ(fromText(R"({"a": 1, "b": 2})").hash(), fromText(R"({"b": 2.0, "a": 1})").hash());
    const std::unordered_set<ActionJSON> set{fromText("[1, 2]"), fromText("[1.0, 2.0]"), fromText("[2, 1]")};
    // [1, 2] and [1.0, 2.0] fall together, while [2, 1] stays apart because order counts in an
    // array: three values in, two kept.
    EXPECT_EQ(set.size(), 2u);
}

TEST(ActionJSONTest, writesOneJSONValueWithWholeNumbersAsIntegers)
{
    const ActionJSON value = ActionJSON::object({{QStringLiteral("n"), ActionJSON::number(2.5)},
                                                 {QStringLiteral("b"), ActionJSON::boolean(true)},
                                                 {QStringLiteral("z"), ActionJSON::null()}});
    const json::Json j = value.toJson();
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j.size(), 3u);
    EXPECT_EQ(j.at("n").get<double>(), 2.5);
    EXPECT_TRUE(j.at("b").get<bool>());
    EXPECT_TRUE(j.at("z").is_null());

    EXPECT_EQ(written(ActionJSON::number(30)), "30");
    EXPECT_EQ(written(fromText("30.0")), "30");
    // Negative zero loses its sign when written as an integer.
    EXPECT_EQ(written(ActionJSON::number(-0.0)), "0");
    EXPECT_EQ(written(ActionJSON::number(1.5)), "1.5");
    // Whole, but far beyond the 64-bit integer range, so it has to stay in floating-point form.
    EXPECT_EQ(written(ActionJSON::number(1e300)), "1e+300");
    EXPECT_EQ(written(fromText(R"([1.0, "x", [null], {}])")), R"([1,"x",[null],{}])");
    // A round trip keeps the value.
    const ActionJSON nested = fromText(R"({"to": [{"email": "a@b.co", "name": "A"}], "minutes": 45})");
    EXPECT_EQ(ActionJSON::fromJson(nested.toJson()), nested);
}
