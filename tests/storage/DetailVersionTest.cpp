/*
 * Pins the exact text and hash that stand for a row's detail, then the staleness decision built on
 * them. A row's columns are turned into one canonical JSON object, that text is hashed, and the
 * result is compared with a given version string. Expected hashes are mostly built by passing
 * hand-written canonical text to versionHash, so a mismatch points at the text; a few literal
 * hashes fix the hash function itself.
 */
#include "core/JsonCoder.h"
#include "storage/DetailVersion.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using json::Json;

// Column values inside the text are often strings that hold JSON themselves, so "data":"[1]" is
// parsed here to a string and only later read as an array.
Json row(const char* text)
{
    return Json::parse(text);
}

TEST(DetailVersionTest, HashesTheCanonicalTextOfTheWorkedExample)
{
    // The hash multiplies by 31 and adds each character: 97, then 97 * 31 + 98 = 3105, then 3105 *
    // 31 + 99 = 96354, which is 22ci in base 36.
    EXPECT_EQ(versionHash(QStringLiteral("abc")), "22ci");
    EXPECT_EQ(versionHash(QString()), "0");
    // The one hash whose negation wraps stays negative.
    EXPECT_EQ(versionHash(QStringLiteral("[egMBa/")), "-zik0zk");

    // Here data is a string of JSON text, as a column holds it, while the canonical form below has
    // it as a nested object with sorted keys and escaped slashes.
    const Json task = {{"data", R"({"b":1,"a":[true,null,"x/y"]})"}};
    EXPECT_EQ(canonicalJSON(Json::parse(R"({"data":{"b":1,"a":[true,null,"x/y"]}})")),
              R"({"data":{"a":[true,null,"x\/y"],"b":1}})");
    EXPECT_EQ(localDetailVersion(QStringLiteral("task"), task), "omzmxt");
    EXPECT_EQ(localDetailVersion(QStringLiteral("task"), row(R"({"data":null})")), versionHash(R"({"data":null})"));
    // A missing column is written as the bare word undefined, which is not valid JSON, so it
    // hashes differently from a column that is null.
    EXPECT_EQ(localDetailVersion(QStringLiteral("task"), Json::object()), versionHash(R"({"data":undefined})"));
}

TEST(DetailVersionTest, WritesCanonicalValues)
{
    // Whole numbers lose their fraction, even 1e20, which is too large for a 64-bit integer. Small
    // ones switch to an exponent between 0.0001 and 1e-05. Control characters and slashes are
    // escaped, but é stays as it is.
    const std::pair<Json, const char*> cases[] = {
        {1.0, "1"},
        {-3.0, "-3"},
        {0.5, "0.5"},
        {0.0001, "0.0001"},
        {123.25, "123.25"},
        {-0.75, "-0.75"},
        {1e-05, "1e-05"},
        {2.5e-07, "2.5e-07"},
        {1e20, "100000000000000000000"},
        {42, "42"},
        {false, "false"},
        {"a\"b\\c\n\x01/é", R"("a\"b\\c\n\u0001\/é")"},
        {"\b\f\r\t\x1f\"", R"("\b\f\r\t\u001f\"")"},
        {"plain", R"("plain")"},
        {Json::parse(R"({"b":{"d":1,"c":[]},"a":null})"), R"({"a":null,"b":{"c":[],"d":1}})"},
        // Alphabetical first, letter case last.
        {Json::parse(R"({"B":1,"a":2,"b":3,"A":4})"), R"({"a":2,"A":4,"b":3,"B":1})"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(canonicalJSON(value), QString::fromUtf8(expected)) << value.dump();
}

TEST(DetailVersionTest, ReadsJsonColumnsAndKeepsPlainTextColumnsAsText)
{
    const QString transcript = QStringLiteral("transcript");
    // userNotes is plain text: "5" stays a string; in data it is the number 5.
    EXPECT_EQ(localDetailVersion(transcript, row(R"({"userNotes":"5","data":"5"})")),
              versionHash(R"({"data":5,"editedOutput":undefined,"file":undefined,"meeting":undefined,)"
                          R"("output":undefined,"rawOutput":undefined,"userNotes":"5"})"));
    // Text that is not JSON enters as a string.
    EXPECT_EQ(localDetailVersion(QStringLiteral("thread"), row(R"({"nodes":"not json {","metadata":null,"data":"[1]"})")),
              versionHash(R"({"data":[1],"metadata":null,"nodes":"not json {"})"));
    // Key order and 2 against 2.0 do not matter.
    EXPECT_EQ(localDetailVersion(QStringLiteral("conversation"), row(R"({"data":"{\"b\":2,\"a\":\"x\"}"})")),
              localDetailVersion(QStringLiteral("conversation"), row(R"({"data":"{\"a\":\"x\",\"b\":2.0}"})")));
    // A table without a known detail gives no hash at all, rather than the hash of an empty
    // object.
    EXPECT_FALSE(localDetailVersion(QStringLiteral("electric_sync_state"), row(R"({"data":"1"})")).has_value());
    // A column nested far too deeply to walk enters as its text instead of exhausting the stack.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // Brackets need no escaping, so the text can be put between the quotes unchanged.
    EXPECT_EQ(localDetailVersion(QStringLiteral("task"), Json{{"data", deep}}),
              versionHash(QStringLiteral("{\"data\":\"%1\"}").arg(QString::fromStdString(deep))));
}

// The fingerprint reads a JSON column as it parses: it must give the hash of the canonical text
// of the value the column's JSON holds.
TEST(DetailVersionTest, TheFingerprintIsTheHashOfTheColumnsCanonicalText)
{
    // For the repeated keys, the later values win before sorting, giving
    // {"a":2,"b":[3],"c":{"x":2}}.
    const std::string cases[] = {
        // Escapes, a character outside the basic plane, fractions and nesting.
        R"({"k":"a/\u0001\ud83d\ude00\u00e9\"q\"","n":[1.5,-2,{"z":null,"Z":true}]})",
        // A repeated key keeps its last value.
        R"({"b":1,"a":2,"b":[3],"c":{"x":1,"x":2}})",
        R"([])",
        R"({})",
        R"([[],{},[{}],""])",
        R"("just text")",
        R"(18446744073709551615)",
        R"([-9223372036854775808,0.0001,1e-07,2.0,1e300])",
    };
    for (const std::string& data : cases) {
        // contentHistory is left out on purpose, so the expected text has undefined between a
        // plain text column and the JSON ones.
        const Json asset = {{"content", "Body é \"quoted\"\n"}, {"data", data}, {"attachments", "[]"}};
        // In the raw string, \" and \n are the escapes of the canonical text, not real quotes or
        // line breaks. The data part comes from a full parse, which makes this a second route to
        // the same text.
        const QString canonical = QStringLiteral(R"({"attachments":[],"content":"Body é \"quoted\"\n","contentHistory":undefined,"data":)")
            + canonicalJSON(Json::parse(data)) + u'}';
        EXPECT_EQ(localDetailVersion(QStringLiteral("asset"), asset), versionHash(canonical)) << data;
    }
}

TEST(DetailVersionTest, TellsWhetherTheLocalDetailIsStale)
{
    const Json asset = row(R"({"content":"Body","contentHistory":"[]","data":null,"attachments":"[]"})");
    // Dereferencing is sound because asset is a table that yields a hash.
    const QString current = *localDetailVersion(QStringLiteral("asset"), asset);
    const Json emptyTranscript = row(R"({"rawOutput":null,"editedOutput":null,"output":null,"meeting":null,)"
                                     R"("file":null,"data":null,"userNotes":null})");
    struct Case {
        const char* table;
        Json row;
        // Both nullopt and an empty string mean there is no version to compare with, and the row
        // then counts as up to date.
        std::optional<QString> detailVersion;
        bool stale;
    };
    // An empty or all-null row is stale once a version is given. The upper-case variant shows that
    // letter case matters, and a table without a hash is not stale whatever the version.
    const Case cases[] = {
        {"transcript", emptyTranscript, QStringLiteral("abc"), true},
        {"transcript", emptyTranscript, std::nullopt, false},
        {"transcript", emptyTranscript, QString(), false},
        {"transcript", Json::object(), QStringLiteral("abc"), true},
        {"asset", asset, current, false},
        {"asset", asset, current.toUpper(), true},
        {"asset", row(R"({"content":"Edited","contentHistory":"[]","data":null,"attachments":"[]"})"), current, true},
        {"electric_sync_state", Json::object(), QStringLiteral("abc"), false},
    };
    for (const auto& c : cases) {
        // The dash marks a missing version in the trace, so it can be told from an empty one.
        SCOPED_TRACE(testing::Message() << c.table << " " << c.row.dump() << " " << c.detailVersion.value_or("-").toStdString());
        EXPECT_EQ(detailIsStale(QString::fromUtf8(c.table), c.detailVersion, c.row), c.stale);
    }
}

} // namespace
} // namespace keldra
