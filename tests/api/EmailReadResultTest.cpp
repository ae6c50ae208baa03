/*
 * Decodes short JSON texts and checks which alternative of the result is filled: state "ok" gives
 * the body inside the detail, "unavailable" gives the reason, and the malformed texts must throw
 * DecodingError.
 */
#include "api/models/EmailReadResult.h"

#include "core/DecodingError.h"
#include "core/JsonCoder.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

EmailReadResult decode(const char* text)
{
    return json::JsonCoder<EmailReadResult>::decode(json::Json::parse(text));
}

TEST(EmailReadResultTest, ChoosesItsCaseByTheExactState)
{
    EXPECT_EQ(decode(R"({"state":"ok","detail":{"body":"Hi"}})").ok()->body, QString("Hi"));
    // Another state reads the reasons beside it, even with a detail present.
    const EmailReadResult gone = decode(R"({"state":"unavailable","reason":"not_found","detail":{"body":"x"}})");
    ASSERT_NE(gone.unavailable(), nullptr);
    EXPECT_EQ(gone.unavailable()->reason, QString("not_found"));

    // The third text has a usable detail, so its failure comes from the upper-case state alone.
    for (const char* broken : {R"({"state":"ok"})", R"({"state":"ok","detail":null})", R"({"state":"OK","detail":{"body":"x"}})",
                               R"({"detail":{"body":"x"}})"})
        EXPECT_THROW(decode(broken), DecodingError) << broken;
}

} // namespace
} // namespace keldra
