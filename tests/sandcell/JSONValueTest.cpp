/*
 * Pins down how JSONValue writes, reads, compares and parses JSON, including the values that JSON
 * cannot express and the texts it must refuse. Each test builds its values in place and shares
 * nothing with the others.
 */
#include <sandcell/JSONValue.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace sandcell;

TEST(JSONValue, EncodesCompactlyWithSortedKeysAndWholeNumbersAsIntegers)
{
    const struct {
        JSONValue value;
        const char* text;
    } cases[] = {
        {JSONValue(3.0), "3"},
        {JSONValue(2.5), "2.5"},
        {JSONValue(-0.0), "0"},
        {JSONValue(1e15 - 1), "999999999999999"},
        {JSONValue(1e15), "1e+15"},
        {JSONValue(JSONValue::Object{{"b", 1}, {"a", 2}}), R"({"a":2,"b":1})"},
        {JSONValue("a/b \"q\" \\ \n\t\x01 é"), R"("a/b \"q\" \\ \n\t\u0001 é")"},
        {JSONValue(JSONValue::Array{true, nullptr, "x"}), R"([true,null,"x"])"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.encoded(), QByteArray(c.text)) << c.text;

    // JSON has no NaN or infinity: encoding throws, while byteCount gives 0, even when the number
    // sits inside an array.
    EXPECT_THROW(JSONValue(std::nan("")).encoded(), JSONValue::EncodingError);
    EXPECT_EQ(JSONValue(JSONValue::Array{std::numeric_limits<double>::infinity()}).byteCount(), 0);
    // Two letters and the two quotes.
    EXPECT_EQ(JSONValue("ab").byteCount(), 4);
}

TEST(JSONValue, ReadsTypedMembersAndJupytersMultiLineText)
{
    const JSONValue value = JSONValue::parse(R"({"n": -1.7, "s": "x", "t": ["a", 1, "b"], "b": true, "z": null})");
    // Cuts towards zero: -1.7 gives -1, not -2.
    EXPECT_EQ(value["n"]->integer(), -1);
    EXPECT_EQ(value["s"]->string(), QStringLiteral("x"));
    // Joins the strings of an array and skips other items, here the 1.
    EXPECT_EQ(value["t"]->text(), QStringLiteral("ab"));
    EXPECT_EQ(value["s"]->text(), QStringLiteral("x"));
    // An array without strings still counts as text, though empty; a number is no text at all.
    EXPECT_EQ(JSONValue(JSONValue::Array{1}).text(), QString());
    EXPECT_EQ(value["n"]->text(), std::nullopt);
    EXPECT_EQ(value["b"]->boolean(), true);
    EXPECT_TRUE(value["z"]->isNull());
    // Looking up a key gives a null pointer when it is absent, and also when the value is an array
    // or null.
    EXPECT_EQ(value["missing"], nullptr);
    EXPECT_EQ((*value["t"])["a"], nullptr);
    EXPECT_EQ(JSONValue()["a"], nullptr);
    EXPECT_EQ(JSONValue(1e300).integer(), std::nullopt);
    EXPECT_EQ(JSONValue(std::nan("")).integer(), std::nullopt);
}

TEST(JSONValue, ComparesStructurallyWithNumbersAsFloatingPoint)
{
    EXPECT_EQ(JSONValue::parse("1"), JSONValue(1.0));
    EXPECT_NE(JSONValue(true), JSONValue(1.0));
    // As in floating point, NaN differs even from NaN.
    EXPECT_NE(JSONValue(std::nan("")), JSONValue(std::nan("")));
    // The order of keys does not matter, but the order of array items does.
    EXPECT_EQ(JSONValue::parse(R"({"a":[1,{"b":null}],"c":"d"})"), JSONValue::parse(R"({"c":"d","a":[1.0,{"b":null}]})"));
    EXPECT_NE(JSONValue::parse("[1,2]"), JSONValue::parse("[2,1]"));
}

TEST(JSONValue, RefusesMalformedAndTooDeepTextWithoutQuotingIt)
{
    // In turn: nothing, an unclosed object, a trailing comma, text after a complete value, and a
    // bare word that the error message must not repeat.
    for (const char* text : {"", "{", "[1,]", "{\"a\":1} x", "secret-token"}) {
        try {
            JSONValue::parse(text);
            ADD_FAILURE() << text;
        } catch (const JSONValue::ParseError& error) {
            EXPECT_EQ(QByteArray(error.what()).indexOf("secret"), -1);
        }
    }
    // The limit itself is still allowed; were it 2, this text would be [[]].
    const QByteArray deepest = QByteArray(JSONValue::maxDepth, '[') + QByteArray(JSONValue::maxDepth, ']');
    EXPECT_NO_THROW(JSONValue::parse(deepest));
    // The brackets balance, so depth alone is the reason to refuse this text.
    const QByteArray tooDeep = QByteArray(100000, '[') + QByteArray(100000, ']');
    EXPECT_THROW(JSONValue::parse(tooDeep), JSONValue::ParseError);
}
