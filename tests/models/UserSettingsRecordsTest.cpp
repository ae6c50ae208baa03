/*
 * Checks the decoding of user settings, where the two Gmail members are required and the others
 * fall back to defaults. One set of expected defaults serves both for absent members and for
 * unusable ones. The budget is also encoded, to fix the form of its numbers.
 */
#include "RecordDecoding.h"

#include "api/models/UserSettingsResponse.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

TEST(UserSettingsRecordsTest, LenientMembersFallBackAndTheGmailPairIsRequired)
{
    const UserSettingsResponse defaults{true, false, 1000, true, true, {2.0, 15.0}};
    EXPECT_EQ(decodeRecord<UserSettingsResponse>(R"({"gmailDraftSync":true,"gmailDraftSyncAvailable":false})"), defaults);
    // The large inboxDepth is one less than 2 to the power 64, beyond a signed 64-bit integer. The
    // budget falls back as a unit: {"usd":5} gives 2.0 and 15.0, not 5 and 15.0, and a good
    // minutes value is dropped beside a bad usd.
    const char* fallingBack[] = {
        R"({"gmailDraftSync":true,"gmailDraftSyncAvailable":false,"inboxDepth":"500"})",
        R"({"gmailDraftSync":true,"gmailDraftSyncAvailable":false,"inboxDepth":2.5})",
        R"({"gmailDraftSync":true,"gmailDraftSyncAvailable":false,"inboxDepth":18446744073709551615})",
        R"({"gmailDraftSync":true,"gmailDraftSyncAvailable":false,"calendarAutoLink":null,"calendarOtherEvents":"no"})",
        R"({"gmailDraftSync":true,"gmailDraftSyncAvailable":false,"notebookAgentBudget":{"usd":5}})",
        R"({"gmailDraftSync":true,"gmailDraftSyncAvailable":false,"notebookAgentBudget":{"usd":"5","minutes":3}})",
    };
    for (const char* text : fallingBack)
        EXPECT_EQ(decodeRecord<UserSettingsResponse>(text), defaults) << text;

    const auto full = decodeRecord<UserSettingsResponse>(R"({"gmailDraftSync":false,"gmailDraftSyncAvailable":true,
        "inboxDepth":250,"calendarAutoLink":false,"calendarOtherEvents":false,"notebookAgentBudget":{"usd":3,"minutes":7.5}})");
    EXPECT_EQ(full, (UserSettingsResponse{false, true, 250, false, false, {3.0, 7.5}}));
    // The whole number 3 was read as a floating-point value, so it is written back as 3.0.
    EXPECT_EQ(encodeRecord(full.notebookAgentBudget), R"({"usd":3.0,"minutes":7.5})");

    for (const char* text : {R"({"gmailDraftSync":true})", R"({"gmailDraftSync":true,"gmailDraftSyncAvailable":"yes"})",
                             R"({"gmailDraftSync":null,"gmailDraftSyncAvailable":true})"})
        EXPECT_FALSE(tryDecodeRecord<UserSettingsResponse>(text)) << text;
}

} // namespace
