/*
 * Checks how the backend's action view, and the replies for execution and guidance, decode into
 * their types. The tests start from one complete JSON view, change or remove a part, and look at
 * either the decoded value or whether decoding failed. Three rules are covered: unknown surface
 * and stage strings become legacy, optional parts may be missing, and a faulty part fails the
 * whole view. The operation summary is the exception, as it drops what it can't read and never
 * fails.
 */
#include "api/models/ActionOperationalizationView.h"
#include "core/JsonCoder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace keldra;

namespace {

json::Json parsed(const char* text)
{
    return json::parse(QByteArray(text));
}

template <class T>
T decoded(const json::Json& j)
{
    return json::JsonCoder<T>::decode(j);
}

// Tells whether decoding succeeds and discards the value. Just DecodingError counts as a refusal;
// any other exception passes through and fails the test.
template <class T>
bool decodes(const json::Json& j)
{
    try {
        decoded<T>(j);
        return true;
    } catch (const DecodingError&) {
        return false;
    }
}

// Holds the required keys of a field and none of its optional ones, so it serves both as the base
// of the full view and as the bare case.
json::Json fieldJson()
{
    return parsed(R"({"key": "start", "label": "Start", "control": "datetime", "required": true,
                      "blocking": false, "material": true, "isDefault": false})");
}

// A view with every optional part filled, as a newer backend might send it with extra keys.
json::Json fullView()
{
    json::Json field = fieldJson();
    field["value"] = "2026-12-18T10:00:00Z";
    field["source"] = "provider";
    field["cited"] = 2;
    field["choices"] = parsed(R"([{"value": "a", "label": "A", "recommended": true, "accountId": "acc"}])");
    field["hint"] = "When";
    // A key the type doesn't know, which decoding must ignore; the view's own "extra" does the
    // same one level up.
    field["somethingNew"] = 1;
    json::Json view = parsed(R"({
        "legacy": false, "surface": "preview", "mayGenerate": true, "canExecute": true,
        "requiresExplicitConfirmation": true, "guidanceFallback": false,
        "confirmation": {"required": true, "current": false, "inputVersion": "v2"},
        "presentation": {
            "stage": "review",
            "gate": {"kind": "oauth", "service": "google", "title": "Connect", "body": "Needed",
                     "primary": {"label": "Connect", "intent": "connect"}, "scopes": ["calendar"],
                     "secondary": {"label": "Later", "intent": "dismiss"},
                     "choices": [{"value": "x", "label": "X"}]},
            "preview": {"heading": "Event", "destination": {"account": "me@x.io"}, "fields": [],
                        "finalAction": {"label": "Add", "enabled": false, "reason": "Fill start"},
                        "overrides": {"makeAPlan": true, "doDirectly": false}},
            "brief": {"heading": "Brief", "fields": [], "generate": {"label": "Go", "enabled": true},
                      "overrides": {"makeAPlan": false, "doDirectly": true}},
            "guidance": {"statement": "Do it", "reason": "Because"}},
        "outcome": {"status": "done", "capabilityId": "calendar.create",
                    "providerObject": {"kind": "event", "objectId": "e1", "url": "https://x.io/e1"}},
        "operationalization": {"operationKind": "calendar-event",
                               "inputs": [{"key": "title", "value": "Standup"}]},
        "extra": {"ignored": true}})");
    // The literal leaves the preview's field list empty, so this field lands at index 0, where the
    // tests below look for it and spoil it.
    view["presentation"]["preview"]["fields"].push_back(field);
    return view;
}

} // namespace

TEST(ActionOperationalizationViewTest, decodesEveryPartOfAFullView)
{
    const auto view = decoded<ActionOperationalizationView>(fullView());
    EXPECT_EQ(view.surface, ActionSurfaceKind::preview);
    EXPECT_TRUE(view.requiresExplicitConfirmation);
    EXPECT_EQ(view.guidanceFallback, false);
    EXPECT_EQ(view.confirmation.inputVersion, QStringLiteral("v2"));
    ASSERT_TRUE(view.presentation);
    const ActionPresentation& presentation = *view.presentation;
    EXPECT_EQ(presentation.stage, ActionStage::review);
    // Stops before the dereferences below if one of these optional parts was lost in decoding.
    ASSERT_TRUE(presentation.gate && presentation.gate->secondary && presentation.gate->choices);
    EXPECT_EQ(presentation.gate->primary.intent, QStringLiteral("connect"));
    EXPECT_EQ(presentation.gate->scopes, std::vector<QString>{QStringLiteral("calendar")});
    // The id joins account id and value with a bar. This choice has no account, so the part before
    // the bar is empty; the field's choice further down has both and gives acc|a.
    EXPECT_EQ(presentation.gate->choices->front().id(), QStringLiteral("|x"));
    ASSERT_TRUE(presentation.preview && presentation.preview->finalAction);
    EXPECT_EQ(presentation.preview->destination->account, QStringLiteral("me@x.io"));
    // The destination names an account but no calendar, and a key left out must read as none, not
    // as an empty text.
    EXPECT_FALSE(presentation.preview->destination->calendar);
    EXPECT_EQ(presentation.preview->finalAction->reason, QStringLiteral("Fill start"));
    EXPECT_FALSE(presentation.preview->finalAction->notice);
    EXPECT_TRUE(presentation.preview->overrides.makeAPlan);
    ASSERT_EQ(presentation.preview->fields.size(), 1u);
    const ActionInputField& field = presentation.preview->fields.front();
    EXPECT_EQ(field.value, ActionJSON::string(QStringLiteral("2026-12-18T10:00:00Z")));
    // The count is a whole number here; a fractional one is among the cases that fail the view.
    EXPECT_EQ(field.cited, 2);
    EXPECT_EQ(field.choices->front().id(), QStringLiteral("acc|a"));
    EXPECT_EQ(field.choices->front().recommended, true);
    EXPECT_TRUE(presentation.brief->generate.enabled);
    EXPECT_TRUE(presentation.brief->overrides.doDirectly);
    EXPECT_EQ(presentation.guidance->reason, QStringLiteral("Because"));
    ASSERT_TRUE(view.outcome && view.outcome->providerObject);
    EXPECT_EQ(view.outcome->providerObject->url, QStringLiteral("https://x.io/e1"));
    ASSERT_TRUE(view.operationalization);
    EXPECT_EQ(view.operationalization->operationKind, QStringLiteral("calendar-event"));
    EXPECT_EQ(view.operationalization->inputs.at(QStringLiteral("title")),
              ActionJSON::string(QStringLiteral("Standup")));
}

TEST(ActionOperationalizationViewTest, surfaceAndStageReadUnknownStringsAsLegacy)
{
    // Matching is exact: task_plan is known, while taskPlan and Preview, differing in spelling or
    // case, become legacy like any unknown string. A number or null is no string at all and fails
    // the view.
    const struct {
        const char* surface;
        std::optional<ActionSurfaceKind> expected; // none: the view fails
    } surfaces[] = {
        {R"("task_plan")", ActionSurfaceKind::taskPlan}, {R"("gate")", ActionSurfaceKind::gate},
        {R"("taskPlan")", ActionSurfaceKind::legacy},    {R"("email")", ActionSurfaceKind::legacy},
        {R"("Preview")", ActionSurfaceKind::legacy},     {"3", std::nullopt},
        {"null", std::nullopt},
    };
    for (const auto& row : surfaces) {
        json::Json view = fullView();
        view["surface"] = parsed(row.surface);
        SCOPED_TRACE(row.surface);
        if (row.expected)
            EXPECT_EQ(decoded<ActionOperationalizationView>(view).surface, *row.expected);
        else
            EXPECT_FALSE(decodes<ActionOperationalizationView>(view));
    }
    json::Json view = fullView();
    // The stage follows the same rule as the surface: "done" is not a known stage and reads as
    // legacy, while "confirmed" is kept.
    view["presentation"]["stage"] = "done";
    EXPECT_EQ(decoded<ActionOperationalizationView>(view).presentation->stage, ActionStage::legacy);
    view["presentation"]["stage"] = "confirmed";
    EXPECT_EQ(decoded<ActionOperationalizationView>(view).presentation->stage, ActionStage::confirmed);
    // The presentation as a whole may be missing, but once present it needs its stage, so this
    // fails the view.
    view["presentation"].erase("stage");
    EXPECT_FALSE(decodes<ActionOperationalizationView>(view));
}

TEST(ActionOperationalizationViewTest, optionalPartsMayBeMissingAndRequiredOnesFailTheView)
{
    json::Json view = fullView();
    // These four keys are the optional ones at the top level; without them the rest of the view
    // must still decode.
    for (const char* key : {"guidanceFallback", "presentation", "outcome", "operationalization"})
        view.erase(key);
    const auto bare = decoded<ActionOperationalizationView>(view);
    EXPECT_FALSE(bare.guidanceFallback || bare.presentation || bare.outcome || bare.operationalization);

    // A failure anywhere below the view fails all of it.
    const struct {
        const char* where;
        std::function<void(json::Json&)> spoil;
    } spoilers[] = {
        {"no confirmation", [](json::Json& v) { v.erase("confirmation"); }},
        {"null canExecute", [](json::Json& v) { v["canExecute"] = nullptr; }},
        {"mistyped optional", [](json::Json& v) { v["guidanceFallback"] = "yes"; }},
        {"gate without primary", [](json::Json& v) { v["presentation"]["gate"].erase("primary"); }},
        {"preview without overrides", [](json::Json& v) { v["presentation"]["preview"].erase("overrides"); }},
        {"field without isDefault",
         [](json::Json& v) { v["presentation"]["preview"]["fields"][0].erase("isDefault"); }},
        {"field without blocking",
         [](json::Json& v) { v["presentation"]["preview"]["fields"][0].erase("blocking"); }},
        {"field without material",
         [](json::Json& v) { v["presentation"]["preview"]["fields"][0].erase("material"); }},
        {"fractional cited", [](json::Json& v) { v["presentation"]["preview"]["fields"][0]["cited"] = 1.5; }},
        {"choice without label",
         [](json::Json& v) { v["presentation"]["preview"]["fields"][0]["choices"][0].erase("label"); }},
        {"outcome without capability", [](json::Json& v) { v["outcome"].erase("capabilityId"); }},
        {"destination not an object", [](json::Json& v) { v["presentation"]["preview"]["destination"] = 1; }},
    };
    for (const auto& row : spoilers) {
        // A new copy for each row, so that a failure can come from that row's damage alone.
        json::Json spoiled = fullView();
        row.spoil(spoiled);
        EXPECT_FALSE(decodes<ActionOperationalizationView>(spoiled)) << row.where;
    }
}

TEST(ActionOperationalizationViewTest, inputFieldOptionalPartsDecodeAsNone)
{
    json::Json j = fieldJson();
    // The distinction matters to readers of the field: a null sent by the backend leaves the
    // optional empty and doesn't arrive as an ActionJSON::null() inside it.
    j["value"] = nullptr; // null is no value here, not the null case
    const auto field = decoded<ActionInputField>(j);
    // The other four keys are simply missing from the JSON, so null and missing end up the same.
    EXPECT_FALSE(field.value || field.source || field.cited || field.choices || field.hint);
    EXPECT_EQ(field.key, QStringLiteral("start"));
    EXPECT_TRUE(field.material);
}

TEST(ActionOperationalizationViewTest, operationSummaryNeverFails)
{
    using Inputs = std::map<QString, ActionJSON>;
    // The kind inside classification wins over the outer one: "a" inside and "b" outside give "a".
    // If classification is no object, or has no kind, the outer "b" is used. A kind that isn't a
    // string, like 7, counts as none, and so does a summary that is no object.
    const struct {
        const char* json;
        std::optional<QString> kind;
        Inputs inputs;
    } rows[] = {
        {R"({"operationKind": "b", "classification": {"operationKind": "a"}})", QStringLiteral("a"), {}},
        {R"({"operationKind": "b", "classification": 5})", QStringLiteral("b"), {}},
        {R"({"operationKind": "b", "classification": {}})", QStringLiteral("b"), {}},
        {R"({"operationKind": 7})", std::nullopt, {}},
        {R"("x")", std::nullopt, {}},
        {R"({"inputs": [{"key": "to", "value": null}, {"key": "subject", "value": "Hi"}]})", std::nullopt,
         {{QStringLiteral("subject"), ActionJSON::string(QStringLiteral("Hi"))}}},
        {R"({"inputs": [{"key": "a", "value": 1}, {"key": "a", "value": 2}]})", std::nullopt,
         {{QStringLiteral("a"), ActionJSON::number(2)}}},
        {R"({"inputs": [{"value": 1}, {"key": "b", "value": true}]})", std::nullopt, {}},
        {R"({"inputs": [{"key": "a"}, {"key": "b", "value": [null]}]})", std::nullopt,
         {{QStringLiteral("b"), ActionJSON::array({ActionJSON::null()})}}},
        {R"({"inputs": {"key": "a", "value": 1}})", std::nullopt, {}},
    };
    // The inputs become a map by key. A null or missing value drops that entry alone, while [null]
    // is a value and stays. For a repeated key the last one wins, so 1 then 2 gives 2. An entry
    // without a key empties the whole map, even though "b" beside it is complete, and inputs that
    // are no array give an empty map too.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.json);
        const auto summary = ActionOperationSummary::fromJson(parsed(row.json));
        EXPECT_EQ(summary.operationKind, row.kind);
        EXPECT_EQ(summary.inputs, row.inputs);
    }
    json::Json view = fullView();
    // Inside a view, an unreadable summary is still present but has no kind. It neither fails the
    // view nor turns into a missing part.
    view["operationalization"] = "x";
    const auto decodedView = decoded<ActionOperationalizationView>(view);
    ASSERT_TRUE(decodedView.operationalization);
    EXPECT_FALSE(decodedView.operationalization->operationKind);
}

TEST(ActionOperationalizationViewTest, executionAndGuidanceReplies)
{
    // The error is complete and the outcome and availability are left out, so a failed run must
    // decode with just its error. The unknown key "more" is ignored.
    const auto result = decoded<ActionExecutionResult>(parsed(R"({"status": "failed", "duplicate": true,
        "error": {"code": "provider_error", "message": "Calendar said no", "retryable": true}, "more": 1})"));
    EXPECT_EQ(result.duplicate, true);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, QStringLiteral("provider_error"));
    EXPECT_TRUE(result.error->retryable);
    EXPECT_FALSE(result.outcome || result.availability);
    // An error may be missing, but one that has a code and no message or retryable flag fails the
    // whole reply.
    EXPECT_FALSE(decodes<ActionExecutionResult>(parsed(R"({"status": "failed", "error": {"code": "x"}})")));

    const auto guidance =
        decoded<ActionGuidanceResult>(parsed(R"({"statement": "S", "steps": ["1", "2"], "tips": [], "saved": true})"));
    EXPECT_EQ(guidance.steps.size(), 2u);
    EXPECT_TRUE(guidance.saved);
    // An empty list of tips is accepted above, but a reply without the key fails: tips are
    // required even when there are none.
    EXPECT_FALSE(decodes<ActionGuidanceResult>(parsed(R"({"statement": "S", "steps": [], "saved": true})")));
}
