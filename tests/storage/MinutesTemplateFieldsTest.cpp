/*
 * Checks how parsed minutes become display text and how content digests are built. Literal JSON
 * goes through a small parsing helper into templateFields, which filters the keys and renders what
 * is left. Value rendering, headings and digests are called directly with tables or pairs of input
 * and expected result. The tests share no state.
 */
#include "core/JsonCoder.h"
#include "storage/ContentDigest.h"
#include "storage/MinutesTemplateFields.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using json::Json;

std::map<QString, TemplateFieldValue> fields(const char* minutes)
{
    return templateFields(Json::parse(minutes));
}

TEST(MinutesTemplateFieldsTest, KeepsOnlyNonStandardKeysThatRender)
{
    // These values would all render, so an empty result shows that the key alone shuts them out.
    EXPECT_TRUE(fields(R"({"title":"t","summary":"s","sentiment":"ok","question":"q","type":"m","_type":"x",)"
                       R"("_captureTemplate":"c","model":"m","fallbackField":"f","mainPoints":["a"],)"
                       R"("actionItems":["b"],"followUp":["c"],"relatedTopics":["d"]})").empty());
    EXPECT_TRUE(fields(R"({"keyFindings":"   ","openQuestions":null,"risks":[],"notes":[null,""," \n"]})").empty());
    EXPECT_TRUE(templateFields(Json()).empty());
    // Minutes that are not an object give an empty map instead of an error.
    EXPECT_TRUE(templateFields(Json::array({"x"})).empty());

    // Keys match by case: "Summary" stays although "summary" is standard. In "steps" the null and
    // the blank go, while false still renders as "No".
    const auto result = fields(R"({"Summary":"Capital","status":"  done  ","owners":[{"owner":"team","dueDate":"Friday"}],)"
                               R"("steps":["one",null,"  ",3,true],"flag":false})");
    const std::map<QString, TemplateFieldValue> expected{
        {"Summary", TemplateFieldValue::array({"Capital"})},
        {"status", TemplateFieldValue::array({"done"})},
        {"owners", TemplateFieldValue::array({"- **Due Date**: Friday\n- **Owner**: team"})},
        {"steps", TemplateFieldValue::array({"one", "3", "Yes"})},
        {"flag", TemplateFieldValue::array({"No"})},
    };
    EXPECT_EQ(result, expected);
}

TEST(MinutesTemplateFieldsTest, RendersValues)
{
    // std::nullopt means nothing to show. Lines after the first are indented by two spaces to stay
    // inside their bullet, and object keys come out sorted: "keyFindings" precedes "next_steps"
    // despite the input order.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {R"(" text ")", QStringLiteral("text")},
        {R"(" \n ")", std::nullopt},
        {"null", std::nullopt},
        {"3", QStringLiteral("3")},
        {"3.0", QStringLiteral("3")},
        {"2.5", QStringLiteral("2.5")},
        {"[true]", QStringLiteral("- Yes")},
        {R"(["first\nsecond","x"])", QStringLiteral("- first\n  second\n- x")},
        {R"([["a","b"],"c"])", QStringLiteral("- - a\n  - b\n- c")},
        {R"([null,"",[]])", std::nullopt},
        {R"({"next_steps":"Ship","blank":" ","keyFindings":["a","b"]})",
         QStringLiteral("- **Key Findings**: - a\n  - b\n- **Next Steps**: Ship")},
        {"{}", std::nullopt},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(renderTemplateValue(Json::parse(input)), expected) << input;
}

TEST(MinutesTemplateFieldsTest, LabelsSections)
{
    // A capital after a lower-case letter or digit starts a word, but a run of capitals stays
    // whole.
    const std::pair<const char*, const char*> cases[] = {
        {"keyFindings", "Key Findings"}, {"painPoints", "Pain Points"}, {"next_steps", "Next Steps"},
        {"riskLevel", "Risk Level"},     {"phase2Plan", "Phase2 Plan"}, {"URLList", "URLList"},
        {"__x", "X"},                    {"", ""},                      {"_-_", ""},
        {"follow-up items", "Follow Up Items"},
    };
    for (const auto& [key, label] : cases)
        EXPECT_EQ(sectionLabel(QString::fromUtf8(key)), QString::fromUtf8(label)) << key;
}

TEST(ContentDigestTest, HashesTheFirstTextAsIsAndTrimsTheOthers)
{
    const QString digest = contentDigest(QStringLiteral("design"), QStringLiteral("ctx"), QStringLiteral("body"));
    EXPECT_EQ(digest, "8c36726f7d085c1fe05d0695ddf0f2b2b8231f90cfc26bdc2c338a95f39d8207");
    EXPECT_EQ(contentDigest(QStringLiteral("design"), QStringLiteral(" \nctx\t"), QStringLiteral("body\n\n")), digest);
    EXPECT_NE(contentDigest(QStringLiteral("design "), QStringLiteral("ctx"), QStringLiteral("body")), digest);
    EXPECT_EQ(contentDigest(QStringLiteral("x")), "d1329c6d1284e888680db5b03619fc08bdf1ee0b172c946ca6d1f18f5ea40d61");
    // A blank or null later text counts as one left out.
    EXPECT_EQ(contentDigest(QStringLiteral("x"), QStringLiteral("  "), QString()), contentDigest(QStringLiteral("x")));
    // sha256Hex yields 24 characters and ignores the trailing newlines.
    EXPECT_EQ(sha256Hex(QStringLiteral("x\n\n")), contentDigest(QStringLiteral("x")).left(24));
}

} // namespace
} // namespace keldra
