/*
 * Checks memory items, the pages and search replies that contain them, and the two small bodies
 * that change notes or a title. A helper supplies the four texts that an item must have, and each
 * test adds the members it is about. Reading the type is lenient in places, while the surrounding
 * pages are strict: one bad item fails the reply. Encoding is checked on the JSON value itself,
 * for key order and for the form of the date.
 */
#include "RecordDecoding.h"

#include "api/models/MemoriesResponse.h"
#include "api/models/MemorySearchResponse.h"
#include "api/models/NotesUpdateRequest.h"
#include "api/models/TitleUpdateRequest.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

// The given members are placed before the closing brace, so they have to begin with a comma or be
// empty. Without a type or a text-note capture type the result is not yet a valid item.
QByteArray item(const char* members)
{
    return QByteArray(R"({"id":"m1","title":"Standup","snippet":"","updatedAt":"2025-01-02T03:04:05Z")") + members + "}";
}

TEST(MemoryItemTest, DecodesEveryMember)
{
    const auto memory = decodeRecord<MemoryItem>(item(R"(,"type":"oneOnOne","durationSeconds":60,"actionItemCount":2,
        "highlightCount":0,"tags":["x"],"isRead":false,"isFavorite":true,"workspaceId":"w","status":"ready",
        "captureType":"1-1-notes")")
                                                     .constData());
    EXPECT_EQ(memory.id, "m1");
    EXPECT_EQ(memory.type, MemoryType::oneOnOne);
    EXPECT_EQ(memory.title, "Standup");
    EXPECT_EQ(memory.snippet, "");
    EXPECT_EQ(memory.updatedAt, json::decodeDate("2025-01-02T03:04:05Z"));
    EXPECT_EQ(memory.durationSeconds, 60);
    EXPECT_EQ(memory.actionItemCount, 2);
    EXPECT_EQ(memory.highlightCount, 0);
    EXPECT_EQ(memory.tags, std::vector<QString>{"x"});
    EXPECT_FALSE(memory.isRead);
    EXPECT_TRUE(memory.isFavorite);
    EXPECT_EQ(memory.workspaceId, "w");
    EXPECT_EQ(memory.status, "ready");
    EXPECT_EQ(memory.captureType, "1-1-notes");
}

TEST(MemoryItemTest, EncodesEveryMemberInFieldOrder)
{
    // No type is given: the capture type "text-note" alone makes this a text note.
    const auto note = decodeRecord<MemoryItem>(item(R"(,"captureType":"text-note","tags":[],"status":"done")").constData());
    // Encoded to a JSON value, not to text, so that the order of the keys and single values can be
    // looked at separately.
    json::Json encoded;
    to_json(encoded, note);
    std::vector<std::string> keys;
    for (const auto& member : encoded.items())
        keys.push_back(member.key());
    // The duration, both counts and the workspace id were absent and get no key. The tags were
    // given as an empty list and do get one.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "type", "title", "snippet", "updatedAt", "tags", "isRead",
                                              "isFavorite", "status", "captureType"}));
    EXPECT_EQ(encoded["type"], "textNote") << "written for text notes too";
    // From the start of 2001 to 2 January 2025 are 8767 days, or 757468800 seconds; 03:04:05 adds
    // 11045, which makes 757479845.
    EXPECT_EQ(encoded["updatedAt"], 757479845.0) << "the encoder's date form: seconds since 2001";
    EXPECT_EQ(encoded["tags"], json::Json::array());
    EXPECT_EQ(encoded["isRead"], true);
    EXPECT_EQ(encoded["isFavorite"], false);
}

TEST(MemoryItemTest, TypeAndFlagRules)
{
    struct Case {
        const char* members;
        std::optional<MemoryType> type; // none: the item fails
    };
    // A text-note capture type settles the type first, so even "type":7 beside it does no harm.
    // Otherwise a type is needed and must be a text: an unknown word such as "webinar", or
    // "TextNote" in the wrong case, reads as meeting, but 3 fails. Flags may be null, not numbers.
    const Case cases[] = {
        {R"(,"captureType":"text-note")", MemoryType::textNote},
        {R"(,"captureType":"text-note","type":7)", MemoryType::textNote},
        {"", std::nullopt},
        {R"(,"captureType":"meeting-notes")", std::nullopt},
        {R"(,"type":"webinar")", MemoryType::meeting},
        {R"(,"type":"TextNote")", MemoryType::meeting},
        {R"(,"type":"ideaBrainstorm")", MemoryType::ideaBrainstorm},
        {R"(,"type":3)", std::nullopt},
        {R"(,"type":"meeting","isRead":null,"isFavorite":null)", MemoryType::meeting},
        {R"(,"type":"meeting","isRead":1)", std::nullopt},
        {R"(,"type":"meeting","tags":"x")", std::nullopt},
        {R"(,"type":"meeting","durationSeconds":1.5)", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto memory = tryDecodeRecord<MemoryItem>(item(c.members).constData());
        // Compares success with expectation first, so an item that decodes when it should fail is
        // caught before the loop skips on.
        ASSERT_EQ(memory.has_value(), c.type.has_value()) << c.members;
        if (!memory)
            continue;
        EXPECT_EQ(memory->type, *c.type) << c.members;
        // None of the cases that decode sets a flag to true or false, so these are the defaults
        // for absent and null: read, and not a favourite.
        EXPECT_TRUE(memory->isRead);
        EXPECT_FALSE(memory->isFavorite);
    }
    // The fallback to meeting belongs to decoding; converting the word itself gives none.
    EXPECT_FALSE(memory_type::fromRaw("webinar"));
    EXPECT_EQ(memory_type::toRaw(MemoryType::qaSession), "qaSession");
    // Starts from a valid item and removes one key at a time, so each failure is due to that key
    // alone. The decoder is called directly here to see the DecodingError itself.
    for (const char* missing : {"id", "title", "snippet", "updatedAt"}) {
        json::Json j = json::parse(item(R"(,"type":"meeting")"));
        j.erase(missing);
        EXPECT_THROW(json::JsonCoder<MemoryItem>::decode(j), DecodingError) << missing;
    }
}

TEST(MemoriesResponseTest, PagesAndSearchRepliesAreStrict)
{
    // Stands before the first decode, so that the check at the end covers the failing replies as
    // well as the good ones.
    OutputCapture output;
    const QByteArray good = item(R"(,"type":"meeting")");
    // The total of 40 is taken as given and not compared with the two items on the page, which
    // also share one id.
    const auto page = decodeRecord<MemoriesResponse>(
        (R"({"items":[)" + good + "," + good + R"(],"nextCursor":"c2","totalCount":40})").constData());
    EXPECT_EQ(page.items.size(), 2u);
    EXPECT_EQ(page.nextCursor, "c2");
    EXPECT_EQ(page.totalCount, 40);
    EXPECT_FALSE(decodeRecord<MemoriesResponse>(R"({"items":[],"totalCount":0})").nextCursor);

    // A page needs both its items and its total. The third text has a good item followed by one
    // with only an id, and fails whole.
    for (const QByteArray& text : {QByteArray(R"({"items":[]})"), QByteArray(R"({"totalCount":1})"),
                                   R"({"items":[)" + good + R"(,{"id":"m2"}],"totalCount":2})",
                                   QByteArray(R"({"items":[],"totalCount":"2"})")})
        EXPECT_FALSE(tryDecodeRecord<MemoriesResponse>(text.constData())) << text.toStdString();

    const auto found = decodeRecord<MemorySearchResponse>(
        (R"({"items":[)" + good + R"(],"query":"standup","relevance":{"m1":0.75,"m2":1}})").constData());
    EXPECT_EQ(found.query, "standup");
    // The whole number 1 reads as 1.0, and "m2" keeps its score although no item on the page has
    // that id.
    EXPECT_EQ(found.relevance, (std::map<QString, double>{{"m1", 0.75}, {"m2", 1.0}}));
    EXPECT_FALSE(decodeRecord<MemorySearchResponse>(R"({"items":[],"query":"x"})").relevance);
    EXPECT_FALSE(tryDecodeRecord<MemorySearchResponse>(R"({"items":[]})"));
    EXPECT_FALSE(tryDecodeRecord<MemorySearchResponse>(R"({"items":[],"query":"x","relevance":{"m1":"high"}})"));
    // A strict failure leaves no report behind, unlike a repair that would be logged.
    EXPECT_TRUE(safeDecodeReports(output).isEmpty());
}

TEST(MemoriesResponseTest, ChangeBodiesCarryOneKey)
{
    EXPECT_EQ(encodeRecord(NotesUpdateRequest{"New notes"}), R"({"notes":"New notes"})");
    EXPECT_EQ(encodeRecord(TitleUpdateRequest{"Renamed"}), R"({"title":"Renamed"})");
    EXPECT_EQ(decodeRecord<TitleUpdateRequest>(R"({"title":"Renamed"})"), TitleUpdateRequest{"Renamed"});
    // Null is not accepted as a way to clear the notes; the key needs a text.
    EXPECT_FALSE(tryDecodeRecord<NotesUpdateRequest>(R"({"notes":null})"));
    EXPECT_FALSE(tryDecodeRecord<TitleUpdateRequest>(R"({"title":1})"));
}

} // namespace
