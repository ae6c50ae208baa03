/*
 * Checks the shape log protocol without a server, from JSON text and hand-built replies. The tests
 * go from the inside out: single values, then messages and the row operations they give, then the
 * query a request carries, then whole catch-up pages and the live stream's batches. Pages and
 * streams share the message decoding but end differently: a page is classified as a whole from its
 * headers and controls, while the batcher takes one message at a time and tells its caller when a
 * batch ends.
 */
#include "core/DecodingError.h"
#include "core/JsonCoder.h"
#include "sync/ShapeLogProtocol.h"
#include "support/OutputCapture.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

// Builds a 200 reply. Headers are appended in the order given, and a repeated name would be kept
// twice.
HTTPResponse response(std::initializer_list<std::pair<const char*, const char*>> headers)
{
    HTTPResponse reply;
    reply.statusCode = 200;
    for (const auto& [name, value] : headers)
        reply.headers.append(std::pair<QByteArray, QByteArray>(name, value));
    return reply;
}

// Text that decodes badly throws DecodingError from here, which the tests below rely on.
ShapeMessage message(const char* text)
{
    return ShapeMessage::decode(json::Json::parse(text));
}

TEST(ShapeValueTest, DecodesEachJSONKindAsItsCase)
{
    const auto value = ShapeValue::decode(json::Json::parse(R"([1.5, 3, true, "a", [1, "b"], null])"));
    // A nested array is held through a pointer, hence the extra dereference. std::get throws if
    // the value landed in another case, so each line checks the kind as well as the content.
    const auto& array = *std::get<ShapeValue::Array>(value.value);
    EXPECT_EQ(std::get<double>(array[0].value), 1.5);
    // A number without a fraction stays a 64-bit integer and does not become a double.
    EXPECT_EQ(std::get<std::int64_t>(array[1].value), 3);
    EXPECT_TRUE(std::get<bool>(array[2].value));
    EXPECT_EQ(*array[3].string(), QStringLiteral("a"));
    const auto& inner = *std::get<ShapeValue::Array>(array[4].value);
    EXPECT_EQ(std::get<std::int64_t>(inner[0].value), 1);
    EXPECT_EQ(*inner[1].string(), QStringLiteral("b"));
    EXPECT_TRUE(array[5].isNull());
}

TEST(ShapeMessageTest, HeadersMustBeAnObjectAndLsnIsLenient)
{
    EXPECT_THROW(message(R"({"value": {}})"), DecodingError);
    EXPECT_THROW(message(R"({"headers": 3})"), DecodingError);
    // The offset has to be a string, unlike the sequence number below: there a number is turned
    // into text, and a value of another kind counts as absent.
    EXPECT_THROW(message(R"({"headers": {"offset": 5}})"), DecodingError);
    EXPECT_EQ(message(R"({"headers": {"global_last_seen_lsn": 1234}})").headers.globalLastSeenLsn, QStringLiteral("1234"));
    EXPECT_EQ(message(R"({"headers": {"global_last_seen_lsn": [1]}})").headers.globalLastSeenLsn, std::nullopt);
}

TEST(ShapeMessageTest, DeletesTakeTheirIdFromTheValueOrTheKey)
{
    struct Case {
        const char* json;
        std::optional<QString> id;
    };
    // A string id in the value wins. Otherwise the id is what follows the key's slash, without its
    // quotes: "7" gives 7, and a bare b2 stays b2. Nothing after the slash, a lone quote, an empty
    // pair of quotes, no slash or no key all give no operation.
    const Case cases[] = {
        {R"({"headers": {"operation": "delete"}, "value": {"id": "a1"}})", QStringLiteral("a1")},
        {R"({"headers": {"operation": "delete"}, "key": "\"public\".\"T\"/\"7\"", "value": {"id": 7}})", QStringLiteral("7")},
        {R"({"headers": {"operation": "delete"}, "key": "\"public\".\"T\"/"})", std::nullopt},
        {R"({"headers": {"operation": "delete"}, "key": "\"public\".\"T\"/\""})", std::nullopt},
        {R"({"headers": {"operation": "delete"}, "key": "\"public\".\"T\"/\"\""})", std::nullopt},
        {R"({"headers": {"operation": "delete"}, "key": "\"public\".\"T\"/b2", "value": {}})", QStringLiteral("b2")},
        {R"({"headers": {"operation": "delete"}, "key": "no-slash"})", std::nullopt},
        {R"({"headers": {"operation": "delete"}})", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto operation = shapeOperation(message(c.json));
        ASSERT_EQ(operation.has_value(), c.id.has_value()) << c.json;
        if (operation) {
            // A delete carries the id and no other column.
            ASSERT_EQ(operation->value.size(), 1u);
            EXPECT_EQ(*findString(operation->value, u"id"), *c.id);
        }
    }
    // An insert without a value names no row, so it gives no operation either.
    EXPECT_FALSE(shapeOperation(message(R"({"headers": {"operation": "insert"}})")));
}

// Changes dropped for naming no row are counted for the page or the stream batch that brought them,
// and told only once that batch is written.
TEST(ShapeLogProtocolTest, ChangesWithoutARowAreCountedForTheirBatch)
{
    // Two messages without a row: an insert with no value and a delete whose key has no slash.
    // They are joined by a comma only, because the page below adds the brackets.
    const QByteArray rowless = R"({"headers": {"operation": "insert"}}, {"headers": {"operation": "delete"}, "key": "x"})";
    const QByteArray insert = R"({"headers": {"operation": "insert"}, "value": {"id": "a"}})";
    // Made before the first read so that it covers both the page and the stream.
    test::OutputCapture output;
    const ShapeFetchResult page =
        shape_protocol::readCatchUpPage(response({}), "[" + rowless + ", " + insert + "]", ShapePosition{}, false);
    ASSERT_TRUE(std::holds_alternative<shape_fetch::BatchChunk>(page));
    // Only the two messages without a row count; the insert of "a" beside them does not.
    EXPECT_EQ(std::get<shape_fetch::BatchChunk>(page).rowless, 2);

    ShapeStreamBatcher batcher(ShapePosition{QStringLiteral("1_0"), QStringLiteral("h"), std::nullopt});
    for (const char* line : {R"({"headers": {"operation": "update"}})", R"({"headers": {"operation": "delete"}, "key": "x"})",
                             R"({"headers": {"operation": "insert"}, "value": {"id": "a"}})"})
        batcher.handle(message(line));
    batcher.handle(message(R"({"headers": {"control": "up-to-date"}})"));
    // Taking the count also resets it, so the following batch, which dropped nothing, gives 0.
    EXPECT_EQ(batcher.takeRowless(), 2);
    batcher.handle(message(R"({"headers": {"control": "up-to-date"}})"));
    EXPECT_EQ(batcher.takeRowless(), 0);
    // Neither reading nor batching prints the dropped changes; they only hand over the count.
    EXPECT_TRUE(output.linesStartingWith(QStringLiteral("[Electric] ")).isEmpty());
}

TEST(ShapeLogProtocolTest, QueryItemsComeInTheirOrder)
{
    const ShapeDefinition shape{QStringLiteral("Thread"), QStringList{QStringLiteral("id"), QStringLiteral("subject")},
                                QStringLiteral("\"id\" = 'x'"), QStringLiteral("8"),
                                {{QStringLiteral("taskGeneration"), QStringLiteral("1")}}};
    const ShapePosition at{QStringLiteral("5_0"), QStringLiteral("h"), QStringLiteral("c")};
    // Joins the items unescaped and in order, so a moved parameter fails the comparison as a
    // missing one does. An item without a value reads as empty.
    const auto names = [](const Endpoint& endpoint) {
        QStringList list;
        for (const auto& item : endpoint.queryItems)
            list.append(item.name + QLatin1Char('=') + item.value.value_or(QString()));
        return list.join(QLatin1Char('&'));
    };
    // The position has a cursor, but a request that is not live leaves it out.
    EXPECT_EQ(names(shape_protocol::catchUpEndpoint(shape, at, false)),
              QStringLiteral("table=Thread&offset=5_0&handle=h&columns=id,subject&where=\"id\" = 'x'&"
                             "app_schema_version=8&taskGeneration=1"));
    EXPECT_EQ(names(shape_protocol::catchUpEndpoint(shape, at, true)),
              QStringLiteral("table=Thread&offset=5_0&handle=h&live=true&cursor=c&columns=id,subject&"
                             "where=\"id\" = 'x'&app_schema_version=8&taskGeneration=1"));
    // The stream's query puts both live marks before the handle, whereas the live catch-up query
    // puts its one after it.
    EXPECT_EQ(names(shape_protocol::streamEndpoint(shape, at)),
              QStringLiteral("table=Thread&offset=5_0&live=true&live_sse=true&handle=h&cursor=c&columns=id,subject&"
                             "where=\"id\" = 'x'&app_schema_version=8&taskGeneration=1"));
    // A default position asks from offset -1. An absent handle, columns or filter is left out
    // entirely, not sent empty.
    EXPECT_EQ(names(shape_protocol::catchUpEndpoint(ShapeDefinition{QStringLiteral("T"), {}, {}, QStringLiteral("8"), {}},
                                                    ShapePosition{}, false)),
              QStringLiteral("table=T&offset=-1&app_schema_version=8"));
}

TEST(ShapeLogProtocolTest, CatchUpPagesReadTheirMarks)
{
    // Every value here differs from those in the replies, so the results show which marks come
    // from the reply and which carry over from the request.
    const ShapePosition sent{QStringLiteral("1_0"), QStringLiteral("sent-handle"), QStringLiteral("sent-cursor")};
    const QByteArray insert = R"({"headers": {"operation": "insert"}, "value": {"id": "a"}})";

    // An offset ending in _inf marks the page as up to date without any control message.
    auto page = shape_protocol::readCatchUpPage(response({{"electric-offset", "9_inf"}}), "[" + insert + "]", sent, false);
    ASSERT_TRUE(std::holds_alternative<shape_fetch::UpToDate>(page));
    const auto& upToDate = std::get<shape_fetch::UpToDate>(page);
    EXPECT_EQ(upToDate.operations.size(), 1u);
    // The cursor carries over from the request when the reply has none, but the handle does not:
    // it becomes absent, not "sent-handle".
    EXPECT_EQ(upToDate.position, (ShapePosition{QStringLiteral("9_inf"), std::nullopt, QStringLiteral("sent-cursor")}));

    page = shape_protocol::readCatchUpPage(response({{"electric-offset", "9_0"}, {"electric-handle", "h2"}}),
                                           "[" + insert + "]", sent, false);
    ASSERT_TRUE(std::holds_alternative<shape_fetch::BatchChunk>(page));
    EXPECT_EQ(std::get<shape_fetch::BatchChunk>(page).position.handle, QStringLiteral("h2"));

    // must-refetch wins over an up-to-date in the same page, even when it comes second, and the
    // reply's handle is passed on for the new start.
    page = shape_protocol::readCatchUpPage(response({{"electric-handle", "h3"}}),
                                           R"([{"headers": {"control": "up-to-date"}}, {"headers": {"control": "must-refetch"}}])",
                                           sent, false);
    ASSERT_TRUE(std::holds_alternative<shape_fetch::MustRefetch>(page));
    EXPECT_EQ(std::get<shape_fetch::MustRefetch>(page).handle, QStringLiteral("h3"));

    const QByteArray snapshotEnd = R"([{"headers": {"control": "snapshot-end"}}])";
    // The same snapshot-end closes the page only when the last argument is true; with false the
    // page is one chunk of several.
    EXPECT_TRUE(std::holds_alternative<shape_fetch::UpToDate>(shape_protocol::readCatchUpPage(response({}), snapshotEnd, sent, true)));
    EXPECT_TRUE(std::holds_alternative<shape_fetch::BatchChunk>(shape_protocol::readCatchUpPage(response({}), snapshotEnd, sent, false)));
    // The header's presence is enough; its value is empty here.
    EXPECT_TRUE(std::holds_alternative<shape_fetch::UpToDate>(
        shape_protocol::readCatchUpPage(response({{"electric-up-to-date", ""}}), "[]", sent, false)));

    // The second message has no headers, and one message that can't be decoded fails the whole
    // page instead of being skipped.
    EXPECT_THROW(shape_protocol::readCatchUpPage(response({}), R"([{"headers": {}, "value": {"a": {"b": 1}}}, {"value": 1}])", sent, false),
                 DecodingError);
}

// Decoding a value follows its nesting: a page nested deeper than any row is refused before that.
TEST(ShapeLogProtocolTest, PagesNestedTooDeeplyAreRefused)
{
    const qsizetype depth = 300'000;
    // Opening and closing brackets match, so the text is well-formed JSON and the refusal comes
    // from its depth. Following 300,000 levels by recursion could exhaust the stack.
    const QByteArray body = R"([{"headers": {"operation": "insert"}, "value": {"id": "a", "deep": )"
        + QByteArray(depth, '[') + QByteArray(depth, ']') + "}}]";
    EXPECT_THROW(shape_protocol::readCatchUpPage(response({}), body, ShapePosition{}, false), DecodingError);
}

TEST(ShapeStreamBatcherTest, BatchesEndAtControlsAndPositionsFollowMessages)
{
    ShapeStreamBatcher batcher(ShapePosition{QStringLiteral("1_0"), QStringLiteral("h"), std::nullopt});
    EXPECT_EQ(batcher.handle(message(R"({"headers": {"operation": "insert", "offset": "2_0"}, "value": {"id": "a"}})")),
              ShapeStreamBatcher::Step::next);
    // A message with neither an operation nor a control still moves the position: the cursor
    // changes, while offset and handle stay.
    EXPECT_EQ(batcher.handle(message(R"({"headers": {"cursor": "c9"}})")), ShapeStreamBatcher::Step::next);
    EXPECT_EQ(batcher.latest(), (ShapePosition{QStringLiteral("2_0"), QStringLiteral("h"), QStringLiteral("c9")}));
    EXPECT_EQ(batcher.handle(message(R"({"headers": {"control": "up-to-date", "global_last_seen_lsn": 1234}})")),
              ShapeStreamBatcher::Step::batchEnd);
    // At up-to-date the batch's offset is made from the sequence number, 1234 giving 1234_inf, not
    // from the last message's 2_0.
    EXPECT_EQ(batcher.batchOffset(), QStringLiteral("1234_inf"));
    // Reaching the end of a batch does not empty it: the insert is still pending afterwards.
    EXPECT_EQ(batcher.pending().size(), 1u);
    EXPECT_EQ(batcher.handle(message(R"({"headers": {"control": "snapshot-end", "global_last_seen_lsn": "7"}})")),
              ShapeStreamBatcher::Step::batchEnd);
    // A snapshot-end ignores its sequence number 7 and uses the last offset a message gave. That
    // this is 2_0 also shows that the earlier 1234_inf did not replace the position.
    EXPECT_EQ(batcher.batchOffset(), QStringLiteral("2_0"));
    EXPECT_EQ(batcher.handle(message(R"({"headers": {"control": "must-refetch"}})")), ShapeStreamBatcher::Step::mustRefetch);
}

} // namespace
} // namespace keldra
