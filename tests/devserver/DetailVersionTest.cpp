/*
 * Feeds the same column texts to the server's version function and to the program's own, and
 * expects equal results for details that strain number, key, text and null handling.
 */
#include "devserver/DetailVersion.h"
#include "storage/DetailVersion.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <gtest/gtest.h>

namespace {

using keldra::devserver::DetailColumn;

// Builds the row as a JSON object in which a column without text becomes null, so its key is still
// present. A missing version turns into an empty string.
std::string programsVersion(const std::vector<DetailColumn>& columns)
{
    keldra::json::Json row = keldra::json::Json::object();
    for (const auto& [name, text] : columns)
        row[name] = text ? keldra::json::Json(*text) : keldra::json::Json();
    return keldra::localDetailVersion(QStringLiteral("transcript"), row).value_or(QString()).toStdString();
}

// The stand-in names the version the program computes, whatever the detail holds.
TEST(DetailVersionTest, MatchesTheProgramsFingerprint)
{
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so reading it as floating point
    // would change it.
    const std::vector<std::pair<const char*, std::optional<std::string>>> details{
        {"numbers", R"({"a":[1e-05,2.5e-07,0.1,123.25,-3.0,1e20,0.0,-0.0,9007199254740993,-12,0.0001]})"},
        {"keys by collation", R"({"zebra":1,"Zoë":2,"apple":3,"Apple":4,"_x":5,"1a":6,"Éclair":7,"eclair":8,"a-b":9})"},
        {"texts", R"({"t":"Tab\tquote\"slash/back\\ctrl\u0001 ✓ 😀 Zoë"})"},
        {"nesting", R"([{"speaker":"mic","startSeconds":19.25,"text":"x"},null,true,false,[[]],{}])"},
        {"a bare scalar", "5"},
        {"no JSON", "not json {"},
        {"NULL", std::nullopt},
    };
    for (const auto& [name, text] : details) {
        SCOPED_TRACE(name);
        const std::vector<DetailColumn> columns{{"rawOutput", text}, {"editedOutput", std::nullopt},
            {"output", text}, {"meeting", std::nullopt}, {"file", std::nullopt}, {"data", text}, {"userNotes", text}};
        // Null columns stay in the list, between the filled ones.
        EXPECT_EQ(keldra::devserver::detailVersion(columns), programsVersion(columns));
    }
}

} // namespace
