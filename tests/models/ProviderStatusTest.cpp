/*
 * Checks the connection lists for calendar and Linear providers, each decoded as a vector of
 * records. A calendar entry may lack all of its values, while a Linear entry must have an id. In
 * both cases the list is strict: one bad entry rejects the reply, and no SafeDecode report is
 * written.
 */
#include "RecordDecoding.h"

#include "api/models/LinearProviderStatus.h"
#include "api/models/ProviderStatus.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

TEST(ProviderStatusTest, CalendarEntriesDecodeWithOrWithoutValues)
{
    const auto list = decodeRecord<std::vector<ProviderStatus>>(
        R"([{"id":"c1","email":"a@example.com","status":"active","scopes":["x"]},{},{"id":null}])");
    ASSERT_EQ(list.size(), 3u) << "an empty entry still counts as a connection";
    EXPECT_EQ(list[0].id, "c1");
    EXPECT_EQ(list[0].email, "a@example.com");
    EXPECT_EQ(list[0].status, "active");
    // An entry with no keys and one with a null id decode alike, with each optional left empty.
    for (const auto& entry : {list[1], list[2]})
        EXPECT_FALSE(entry.id || entry.email || entry.status);
    EXPECT_TRUE(decodeRecord<std::vector<ProviderStatus>>("[]").empty());
}

TEST(ProviderStatusTest, LinearEntriesDecodeWithTheirDetails)
{
    const auto list = decodeRecord<std::vector<LinearProviderStatus>>(
        R"([{"id":"l1","data":{"organizationName":"Acme"}},{"id":"l2","email":"b@example.com","data":{}},
            {"id":"l3","data":null}])");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_FALSE(list[0].email);
    ASSERT_TRUE(list[0].data);
    EXPECT_EQ(list[0].data->organizationName, "Acme");
    EXPECT_FALSE(list[0].data->userId || list[0].data->userEmail);
    EXPECT_EQ(list[1].email, "b@example.com");
    // An empty data object is still a present value whose members are empty, while the null data
    // of the third entry leaves data itself empty. Code reading the details has to check both
    // levels.
    ASSERT_TRUE(list[1].data);
    EXPECT_FALSE(list[1].data->userId || list[1].data->userEmail || list[1].data->organizationName);
    EXPECT_FALSE(list[2].data);

    const auto full = decodeRecord<LinearProviderStatus>(
        R"({"id":"l4","data":{"userId":"u","userEmail":"u@example.com","organizationName":"Acme"}})");
    EXPECT_EQ(full.data->userId, "u");
    EXPECT_EQ(full.data->userEmail, "u@example.com");
    EXPECT_TRUE(decodeRecord<std::vector<LinearProviderStatus>>("[]").empty());
}

TEST(ProviderStatusTest, OneBadEntryFailsTheWholeReplyWithoutReports)
{
    OutputCapture output;
    // Good entries do not rescue the reply: in the first and last texts the valid "c1" is lost
    // together with its bad neighbour.
    for (const char* text : {R"([{"id":"c1"},{"email":3}])", R"([{"status":false}])", R"([{"id":"c1"},"c2"])"})
        EXPECT_FALSE(tryDecodeRecord<std::vector<ProviderStatus>>(text)) << text;
    // The first three texts show that the id may not be missing, null or a number. The mistyped
    // userId shows that a fault inside data also fails the entry, and with it the list.
    for (const char* text : {R"([{"email":"a@example.com"}])", R"([{"id":null}])", R"([{"id":7}])",
                             R"([{"id":"l1","email":[]}])", R"([{"id":"l1","data":"Acme"}])",
                             R"([{"id":"l1","data":{"userId":1}}])", R"([{"id":"l1"},{"data":{}}])"})
        EXPECT_FALSE(tryDecodeRecord<std::vector<LinearProviderStatus>>(text)) << text;
    EXPECT_TRUE(safeDecodeReports(output).isEmpty());
}

} // namespace
