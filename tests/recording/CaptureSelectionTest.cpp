/*
 * Checks the data behind a capture: how a CaptureSelection stores, prunes, encodes and validates
 * its inputs, and how the SummaryProvenance read from a meeting's JSON is held against a selection
 * to tell whether a summary is stale. The builders at the top turn C string literals into values,
 * so that a case fits in a table row. Larger tests loop over such a table under SCOPED_TRACE,
 * which names the failing row. Input keys and option ids are spelled out here and must match the
 * pack definitions, while expected pack labels are looked up there.
 */
#include "app/ContextPackDefinition.h"
#include "core/JsonCoder.h"
#include "recording/CaptureSelection.h"
#include "recording/SummaryProvenance.h"

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

CaptureInputValue inputText(const char* value)
{
    // UTF-8 matters: the JSON test passes "é", two bytes that Latin-1 would turn into two
    // characters.
    return CaptureInputValue::text(QString::fromUtf8(value));
}

CaptureInputValue inputPerson(const char* name, std::optional<const char*> email = std::nullopt)
{
    // An omitted e-mail stays nullopt rather than becoming an empty string, so such a person
    // encodes as {"name":"Ana"} with no email member.
    return CaptureInputValue::person(
        {QString::fromUtf8(name), email ? std::optional(QString::fromUtf8(*email)) : std::nullopt});
}

// Fills the map directly instead of through setInput, so a test can plant values that setInput
// would drop, such as the blank company in the missing-inputs table.
CaptureSelection captureSelection(const char* type, std::map<QString, CaptureInputValue> inputs = {})
{
    CaptureSelection made;
    made.captureType = QString::fromLatin1(type);
    made.captureInputs = std::move(inputs);
    return made;
}

// The pack must be a known id, as the result of byId is dereferenced at once. The reference points
// at the definition's own input, so a caller that wants to change it takes a copy first.
const ContextPackInput& packInputOf(const char* pack, const char* key)
{
    for (const ContextPackInput& input : ContextPackDefinition::byId(QString::fromLatin1(pack))->inputs)
        if (input.key == QLatin1String(key))
            return input;
    // GoogleTest reports the exception as a failure of the calling test, so a renamed key shows up
    // at once.
    throw std::logic_error("no such input");
}

// Reads the label from the definition, so rewording a pack's label does not break the staleness
// cases.
QString packLabel(const char* pack)
{
    return ContextPackDefinition::byId(QString::fromLatin1(pack))->label;
}

TEST(CaptureSelectionTest, SetInputStoresValuesAsGivenAndRemovesBlankOnes)
{
    CaptureSelection edited = captureSelection("1-1-notes");
    edited.setInput(inputPerson("  Ana "), QStringLiteral("counterpart"));
    EXPECT_EQ(edited.captureInputs.at(QStringLiteral("counterpart")), inputPerson("  Ana ")) << "stored untrimmed";
    // For a person, blankness goes by the name alone: the e-mail does not save an entry whose name
    // is three spaces, and the Ana stored above is removed.
    edited.setInput(inputPerson("   ", "ana@x.io"), QStringLiteral("counterpart"));
    EXPECT_FALSE(edited.captureInputs.contains(QStringLiteral("counterpart")));
    edited.setInput(inputText("Acme"), QStringLiteral("company"));
    // A space and a newline count as blank too, so the Acme just stored goes.
    edited.setInput(inputText(" \n"), QStringLiteral("company"));
    // Removing a key that was not set is a no-op, not an error.
    edited.setInput(std::nullopt, QStringLiteral("absent"));
    EXPECT_TRUE(edited.captureInputs.empty());
}

TEST(CaptureSelectionTest, SwitchingTypeKeepsOnlyTheNewPacksInputs)
{
    CaptureSelection edited = captureSelection("job-interview", {{QStringLiteral("counterpart"), inputPerson("Bo")},
                                                          {QStringLiteral("company"), inputText("Acme")},
                                                          {QStringLiteral("side"), inputText("interviewer")}});
    // Of the three keys, user-interview shares only company, so Bo and the side are dropped while
    // Acme carries over.
    edited.switchType(MemoryType::userInterview);
    EXPECT_EQ(edited, captureSelection("user-interview", {{QStringLiteral("company"), inputText("Acme")}}));
    // The stand-up pack has no company input, so the last value goes as well and the map ends up
    // empty.
    edited.switchType(MemoryType::standup);
    EXPECT_EQ(edited, captureSelection("standup"));
    edited = captureSelection("1-1-notes", {{QStringLiteral("counterpart"), inputPerson("Bo")}});
    edited.switchType(MemoryType::textNote);
    EXPECT_EQ(edited, captureSelection("text-note")) << "a type without a pack keeps nothing";
}

TEST(CaptureSelectionTest, StoredInputsJSONIsSortedCompactAndAbsentWhenEmpty)
{
    // An empty map gives nullopt rather than "{}", though both read back as no inputs.
    EXPECT_EQ(captureSelection("meeting-notes").captureInputsJSON(), std::nullopt);
    const CaptureSelection filled =
        captureSelection("job-interview", {{QStringLiteral("counterpart"), inputPerson("Ana", "ana@x.io")},
                                    {QStringLiteral("company"), inputText("A/B \"Co\" é")}});
    // The exact text is the contract: keys ascend at both levels (company before counterpart,
    // email before name), there is no white space, the slash is escaped as \/ and é stays as it
    // is.
    const QString expected = QStringLiteral(R"({"company":"A\/B \"Co\" é","counterpart":{"email":"ana@x.io","name":"Ana"}})");
    EXPECT_EQ(filled.captureInputsJSON(), expected);
    EXPECT_EQ(CaptureSelection(QStringLiteral("job-interview"), expected), filled) << "reads back";
    // Reading and writing again gives the same text, so saving an unchanged selection does not
    // alter what is stored.
    EXPECT_EQ(CaptureSelection(QStringLiteral("job-interview"), expected).captureInputsJSON(), expected);
}

TEST(CaptureSelectionTest, StoredInputsThatDoNotDecodeGiveNoInputs)
{
    // Decoding is all or nothing. The number in count also discards the valid Acme, and a person
    // without a name does not decode. Only the last row yields inputs: there an object is read as
    // a person and a string as a text.
    const std::pair<const char*, std::map<QString, CaptureInputValue>> cases[] = {
        {R"({})", {}},
        {R"([])", {}},
        {R"({"company":"Acme")", {}},
        {R"({"company":"Acme","count":3})", {}},
        {R"({"counterpart":{"email":"x@y"}})", {}},
        {R"("Acme")", {}},
        {"", {}},
        {R"({"counterpart":{"name":"Ana"},"role":"Lead"})",
         {{QStringLiteral("counterpart"), inputPerson("Ana")}, {QStringLiteral("role"), inputText("Lead")}}},
    };
    for (const auto& [stored, inputs] : cases) {
        SCOPED_TRACE(stored);
        // Text that does not decode does not throw here, and the capture type is kept.
        const CaptureSelection read(QStringLiteral("standup"), QString::fromUtf8(stored));
        EXPECT_EQ(read.captureType, QStringLiteral("standup"));
        EXPECT_EQ(read.captureInputs, inputs);
    }
    EXPECT_TRUE(CaptureSelection(QStringLiteral("standup"), std::nullopt).captureInputs.empty());
}

TEST(CaptureSelectionTest, SelectionCodesAsAnObjectWithBothMembersRequired)
{
    const CaptureSelection filled = captureSelection("1-1-notes", {{QStringLiteral("counterpart"), inputPerson("Ana")}});
    json::Json encoded;
    to_json(encoded, filled);
    // captureType comes first although captureInputs sorts before it, so this encoding keeps the
    // order in which the members are written, unlike the sorted text of captureInputsJSON.
    EXPECT_EQ(encoded.dump(), R"({"captureType":"1-1-notes","captureInputs":{"counterpart":{"name":"Ana"}}})");
    EXPECT_EQ(json::JsonCoder<CaptureSelection>::decode(encoded), filled);
    // Decoding a whole selection is strict: a missing captureInputs throws, where the constructor
    // above would settle for no inputs.
    EXPECT_ANY_THROW(json::JsonCoder<CaptureSelection>::decode(json::Json::parse(R"({"captureType":"standup"})")));
}

TEST(CaptureSelectionTest, MissingRequiredInputsAndChoices)
{
    struct Case {
        const char* name;
        CaptureSelection selection;
        std::vector<QString> missing;
    };
    // In the fallback row, "neither" is no option id, so side resolves to its default and counts
    // as filled. The company key is present but blank, so it counts as missing, as does the absent
    // role. The absent counterpart is optional and is not listed. The result is company, role.
    const Case cases[] = {
        {"meeting asks nothing", captureSelection("meeting-notes"), {}},
        {"unknown pack", captureSelection("no-such-pack"), {}},
        {"1:1 without counterpart", captureSelection("1-1-notes"), {QStringLiteral("counterpart")}},
        {"a text satisfies a person input", captureSelection("1-1-notes", {{QStringLiteral("counterpart"), inputText("Ana")}}), {}},
        {"a choice falls back to its default; optional inputs never count",
         captureSelection("job-interview", {{QStringLiteral("side"), inputText("neither")}, {QStringLiteral("company"), inputText(" ")}}),
         {QStringLiteral("company"), QStringLiteral("role")}},
        {"a person satisfies a text input",
         captureSelection("job-interview", {{QStringLiteral("company"), inputPerson("Acme")}, {QStringLiteral("role"), inputText("Lead")}}),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QString> missing;
        for (const ContextPackInput& input : c.selection.missingRequiredInputs())
            missing.push_back(input.key);
        EXPECT_EQ(missing, c.missing);
    }

    // A required choice without a default is satisfied only by one of its option ids, exactly.
    ContextPackInput side = packInputOf("job-interview", "side");
    // side is a copy, so the pack's own input keeps its default, which the second check below
    // needs.
    side.defaultOption.reset();
    // The trailing space stops "interviewer " from matching an option. Without a default that
    // gives nullopt; with the pack's own input it falls back to candidate.
    CaptureSelection chosen = captureSelection("job-interview", {{QStringLiteral("side"), inputText("interviewer ")}});
    EXPECT_EQ(chosen.choiceValue(side), std::nullopt);
    EXPECT_EQ(chosen.choiceValue(packInputOf("job-interview", "side")), QStringLiteral("candidate"));
    chosen.captureInputs[QStringLiteral("side")] = inputText("interviewer");
    EXPECT_EQ(chosen.choiceValue(side), QStringLiteral("interviewer"));
    chosen.captureInputs[QStringLiteral("side")] = inputPerson("interviewer");
    EXPECT_EQ(chosen.choiceValue(side), std::nullopt) << "only a text names an option";
}

TEST(SummaryProvenanceTest, ReadFromTheMeetingJSON)
{
    const SummaryProvenance full{QStringLiteral("job-interview"), 2, QStringLiteral("interviewer"),
                                 {{QStringLiteral("company"), inputText("Acme")}}};
    const SummaryProvenance plain{QStringLiteral("standup"), 1, std::nullopt, {}};
    // id, version and inputs are all required, and a version of "1" as a string does not count. A
    // variant that is missing or null reads as nullopt. Members beside summaryPack are ignored,
    // and an array at the root or cut-off text gives nullopt rather than an error.
    const std::pair<std::optional<const char*>, std::optional<SummaryProvenance>> cases[] = {
        {R"({"summaryPack":{"id":"job-interview","version":2,"variant":"interviewer","inputs":{"company":"Acme"}},"other":1})",
         full},
        {R"({"summaryPack":{"id":"standup","version":1,"inputs":{}}})", plain},
        {R"({"summaryPack":{"id":"standup","version":1,"variant":null,"inputs":{}}})", plain},
        {R"({"summaryPack":{"id":"standup","version":1}})", std::nullopt},
        {R"({"summaryPack":{"id":"standup","inputs":{}}})", std::nullopt},
        {R"({"summaryPack":{"id":"standup","version":"1","inputs":{}}})", std::nullopt},
        {R"({"summaryPack":null})", std::nullopt},
        {R"({"summaryPack":"standup"})", std::nullopt},
        {R"({"calendarLink":{}})", std::nullopt},
        {R"([{"summaryPack":{"id":"standup","version":1,"inputs":{}}}])", std::nullopt},
        {R"({"summaryPack":)", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [meeting, expected] : cases) {
        SCOPED_TRACE(meeting.value_or("(none)"));
        EXPECT_EQ(summaryProvenance(meeting ? std::optional(QString::fromUtf8(*meeting)) : std::nullopt), expected);
    }
    json::Json encoded;
    to_json(encoded, plain);
    EXPECT_EQ(encoded.dump(), R"({"id":"standup","version":1,"inputs":{}})") << "an absent variant is left out";
}

TEST(SummaryProvenanceTest, StalenessAgainstTheSelection)
{
    // The version is the same 7 for every pack, so no case below turns on it.
    const auto written = [](const char* id, std::optional<const char*> variant,
                            std::map<QString, CaptureInputValue> inputs = {}) {
        return std::optional(SummaryProvenance{QString::fromLatin1(id), 7,
                                               variant ? std::optional(QString::fromLatin1(*variant)) : std::nullopt,
                                               std::move(inputs)});
    };
    // An empty staleness means that the summary still fits the selection.
    const std::optional<SummaryStaleness> fresh;
    const SummaryStaleness changedInputs = SummaryStaleness::inputs();
    struct Case {
        const char* name;
        std::optional<SummaryProvenance> provenance;
        CaptureSelection selection;
        std::optional<SummaryStaleness> expected;
    };
    // Without provenance, or with a pack that belongs to no memory type, the summary counts as
    // written as a meeting. Within one type, choices are compared after falling back to the
    // default, so a missing variant and "bogus" agree on candidate. Other inputs are compared by
    // their trimmed text: "Ana " equals "Ana", blank equals absent, a person equals the same name
    // as text, and the e-mail plays no part.
    const Case cases[] = {
        {"no provenance, meeting", std::nullopt, captureSelection("meeting-notes"), fresh},
        {"no provenance, stand-up", std::nullopt, captureSelection("standup"), SummaryStaleness::type(packLabel("meeting-notes"))},
        {"written as a 1:1", written("1-1-notes", std::nullopt), captureSelection("standup"),
         SummaryStaleness::type(packLabel("1-1-notes"))},
        {"written as no memory type's pack", written("design-doc", std::nullopt), captureSelection("standup"),
         SummaryStaleness::type(packLabel("meeting-notes"))},
        {"written as a text note", written("text-note", std::nullopt), captureSelection("standup"),
         SummaryStaleness::type(QStringLiteral("Text note"))},
        {"both variants fall back to the default",
         written("job-interview", std::nullopt, {{QStringLiteral("side"), inputText("bogus")}}),
         captureSelection("job-interview", {{QStringLiteral("side"), inputText("bogus")}}), fresh},
        {"variant changed", written("job-interview", "candidate"),
         captureSelection("job-interview", {{QStringLiteral("side"), inputText("interviewer")}}), changedInputs},
        {"variant recorded equals the default chosen", written("job-interview", "candidate"),
         captureSelection("job-interview"), fresh},
        {"trailing space only", written("1-1-notes", std::nullopt, {{QStringLiteral("counterpart"), inputText("Ana ")}}),
         captureSelection("1-1-notes", {{QStringLiteral("counterpart"), inputText("Ana")}}), fresh},
        {"e-mail only", written("1-1-notes", std::nullopt, {{QStringLiteral("counterpart"), inputPerson("Ana", "a@x")}}),
         captureSelection("1-1-notes", {{QStringLiteral("counterpart"), inputPerson("Ana", "b@x")}}), fresh},
        {"blank against absent", written("user-interview", std::nullopt, {{QStringLiteral("company"), inputText("  ")}}),
         captureSelection("user-interview"), fresh},
        {"person against the same name as text", written("1-1-notes", std::nullopt,
                                                         {{QStringLiteral("counterpart"), inputPerson("Ana")}}),
         captureSelection("1-1-notes", {{QStringLiteral("counterpart"), inputText("Ana")}}), fresh},
        {"another counterpart", written("1-1-notes", std::nullopt, {{QStringLiteral("counterpart"), inputPerson("Ana")}}),
         captureSelection("1-1-notes", {{QStringLiteral("counterpart"), inputPerson("Bo")}}), changedInputs},
        {"an input added", written("user-interview", std::nullopt),
         captureSelection("user-interview", {{QStringLiteral("company"), inputText("Acme")}}), changedInputs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(summaryStaleness(c.provenance, c.selection), c.expected);
    }
}

} // namespace
} // namespace keldra::test
