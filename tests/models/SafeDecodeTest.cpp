/*
 * Checks the tolerant decoding helpers, which return what they can read and report the rest as
 * "[SafeDecode] " lines under a caller-given context name. It also checks that RawJSON writes back
 * the values it read. Each report ends with a preview of the input, so the tests look at the
 * message and the preview separately.
 */
#include "RecordDecoding.h"

#include "api/models/AnyCodableValue.h"
#include "api/models/SafeDecode.h"
#include "api/models/TaskPlan.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

TEST(SafeDecodeTest, DecodeReportsTheFailureWithAPreview)
{
    OutputCapture output;
    EXPECT_EQ(SafeDecode::decode<ContextPoint>(R"({"label":"L","content":"C"})", "Ctx"), (ContextPoint{"L", "C", {}}));
    EXPECT_FALSE(SafeDecode::decode<ContextPoint>(R"({"label":"L"})", "Ctx"));
    EXPECT_FALSE(SafeDecode::decode<ContextPoint>("{\"label\":\"secret", "Ctx"));
    // 499 ASCII bytes, then a two-byte letter cut by the 500-byte limit.
    const QByteArray cut = "\"" + QByteArray(498, 'a') + "\xc3\xa9\"";
    // The text is valid JSON but a string where an object is needed. Byte 500 is the first half of
    // the two-byte letter, so the cut preview is not valid UTF-8 and a placeholder replaces it.
    EXPECT_FALSE(SafeDecode::decode<ContextPoint>(cut, "Ctx"));

    const QStringList lines = safeDecodeReports(output);
    // Four calls give three reports, because the successful one stays silent.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("[SafeDecode] Ctx — Failed to decode ContextPoint: "));
    EXPECT_TRUE(lines[0].endsWith("\nJSON preview: {\"label\":\"L\"}"));
    // The check stops at the first newline, since what follows is the input preview.
    EXPECT_FALSE(lines[1].section('\n', 0, 0).contains("secret")) << "the parser's message quotes the input";
    EXPECT_TRUE(lines[2].endsWith("\nJSON preview: <non-utf8>"));
}

TEST(SafeDecodeTest, DecodeArrayKeepsWhatItCanRead)
{
    struct Case {
        const char* data;
        std::vector<QString> titles;
        QStringList reports;
    };
    // An object without a title is still readable and gets a default title. A non-object element
    // is different: the 3 makes the whole array unusable, so even "A" is lost and one report
    // covers the input.
    const std::vector<Case> cases = {
        {R"([{"title":"A"},{"title":"B"}])", {"A", "B"}, {}},
        {R"([{"title":"A"},{"id":"x"}])", {"A", "Untitled action"}, {}},
        {R"([{"title":"A"},3])", {}, {"[SafeDecode] Ctx — Not a JSON array of objects: [{\"title\":\"A\"},3]"}},
        {"null", {}, {"[SafeDecode] Ctx — Not a JSON array of objects: null"}},
        {R"("x")", {}, {"[SafeDecode] Ctx — Not a JSON array of objects: \"x\""}},
    };
    for (const Case& c : cases) {
        OutputCapture output;
        std::vector<QString> titles;
        for (const TaskPlanAction& action : SafeDecode::decodeArray<TaskPlanAction>(c.data, "Ctx"))
            titles.push_back(action.title);
        EXPECT_EQ(titles, c.titles) << c.data;
        EXPECT_EQ(safeDecodeReports(output), c.reports) << c.data;
    }

    OutputCapture output;
    // Both elements are objects, so they are decoded one by one. The second lacks its content and
    // is skipped, and the report names its zero-based index, 1.
    const auto points = SafeDecode::decodeArray<ContextPoint>(R"([{"label":"L","content":"C"},{"label":"M"}])", "Ctx");
    EXPECT_EQ(points.size(), 1u);
    const QStringList lines = safeDecodeReports(output);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("[SafeDecode] Ctx — Array[1] failed to decode as ContextPoint: "));
    EXPECT_TRUE(lines[0].endsWith("\nElement preview: {\"label\":\"M\"}"));
}

TEST(SafeDecodeTest, RawJSONWritesBackWhatItRead)
{
    // The long negative number is the smallest signed 64-bit integer. It would lose digits in
    // other ranges if read as a double, so integers need their own path.
    for (const char* text : {R"({"a":[1,2.5,"x",true,null],"b":{}})", "null", "-9223372036854775808", "1.5"}) {
        const RawJSON raw = decodeRecord<RawJSON>(text);
        EXPECT_EQ(encodeRecord(raw), QByteArray(text)) << text;
    }
    EXPECT_TRUE(std::holds_alternative<bool>(decodeRecord<RawJSON>("true").value.value)) << "booleans before numbers";
    // This is the largest unsigned 64-bit value, beyond the signed range, and it is held as a
    // double.
    EXPECT_TRUE(std::holds_alternative<double>(decodeRecord<RawJSON>("18446744073709551615").value.value));
}

} // namespace
