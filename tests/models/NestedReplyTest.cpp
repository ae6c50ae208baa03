/*
 * Checks that json::parse refuses input nested more than 512 levels deep, and that a reply
 * exceeding this fails with an ordinary DecodingError instead of exhausting the stack.
 */
#include "RecordDecoding.h"

#include "api/models/ThreadDetailResponse.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

// Wraps the inner text in the given number of arrays: depth 2 around "1" gives [[1]].
QByteArray nested(int depth, const QByteArray& inner = {})
{
    return QByteArray(depth, '[') + inner + QByteArray(depth, ']');
}

TEST(NestedReplyTest, NestingIsBoundedBeforeParsing)
{
    EXPECT_TRUE(json::parse(nested(512)).is_array());
    EXPECT_THROW(json::parse(nested(513)), DecodingError);
    EXPECT_THROW(json::parse("{\"a\":" + nested(600) + "}"), DecodingError);
    // Brackets inside strings, escaped quotes included, are text.
    const QByteArray text = "[\"\\\"" + QByteArray(2000, '[') + "\"]";
    // The 2000 brackets sit inside one string, so the result is an array with a single element.
    EXPECT_EQ(json::parse(text).size(), 1u);
}

TEST(NestedReplyTest, DeeplyNestedReplyFailsWhole)
{
    // Deep enough to exhaust the stack when a tree this deep is built or copied.
    const QByteArray reply = R"({"id":"t1","nodes":[{"id":"n1","metadata":{"a":)" + nested(200000) + R"(}}],"timeline":[]})";
    try {
        json::JsonCoder<ThreadDetailResponse>::decode(json::parse(reply));
        FAIL() << "a reply nested this deep is refused";
    } catch (const DecodingError& error) {
        // Catching the error by hand, not with EXPECT_THROW, allows its kind and text to be
        // checked as well.
        EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
        EXPECT_FALSE(error.description().contains(u'[')) << "the error does not quote the input";
    }
}

} // namespace
