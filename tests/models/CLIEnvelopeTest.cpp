/*
 * Checks that CLIEnvelope takes its payload from the data member alone, and that a missing or
 * mistyped payload fails the reply with an error naming the path.
 */
#include "RecordDecoding.h"

#include "api/models/CLIEnvelope.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

struct Payload {
    QString name;
};

void from_json(const json::Json& j, Payload& payload)
{
    payload.name = json::required<QString>(j, "name");
}

TEST(CLIEnvelopeTest, PayloadComesFromDataAlone)
{
    EXPECT_EQ(decodeRecord<CLIEnvelope<Payload>>(R"({"ok":true,"data":{"name":"n"},"meta":{"name":"m"}})").data.name, "n");
    EXPECT_EQ(decodeRecord<CLIEnvelope<std::vector<qint64>>>(R"({"data":[1,2]})").data, (std::vector<qint64>{1, 2}));
    // An optional payload reads null as empty, whereas the same null fails below when the payload
    // is a record.
    EXPECT_FALSE(decodeRecord<CLIEnvelope<std::optional<QString>>>(R"({"data":null})").data);
}

TEST(CLIEnvelopeTest, MissingOrBadDataFailsTheReply)
{
    for (const char* text : {R"({"name":"n"})", R"({"data":null})", R"({"data":{"name":1}})", R"([{"data":{}}])"})
        EXPECT_FALSE(tryDecodeRecord<CLIEnvelope<Payload>>(text)) << text;
    try {
        decodeRecord<CLIEnvelope<Payload>>(R"({"data":{"name":1}})");
        // Getting here means nothing was thrown, so the test must fail.
        FAIL();
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.codingPath(), "data.name");
    }
}

} // namespace
