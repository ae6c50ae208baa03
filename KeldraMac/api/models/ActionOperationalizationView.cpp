/*
 * Turns the backend's JSON for one action into the view structs, with one from_json for each type,
 * nested from the whole view down to a single control. Two tables tie enum values to wire strings
 * and serve both directions; a word outside them becomes legacy instead of an error. The
 * presentation parts are read member by member, and a DecodingError raised there is not caught on
 * the way up. The operation summary is the exception: it catches the errors of its own parts and
 * keeps what could be read.
 */
#include "ActionOperationalizationView.h"

#include "core/JsonCoder.h"

#include <array>
#include <utility>

namespace keldra {

namespace {

// The size is written out, so it has to grow with each new row: a row too many does not compile,
// while a row too few leaves an entry with a null text.
constexpr std::array<std::pair<ActionSurfaceKind, const char*>, 6> surfaceWire{{
    {ActionSurfaceKind::gate, "gate"},
    {ActionSurfaceKind::preview, "preview"},
    {ActionSurfaceKind::brief, "brief"},
    {ActionSurfaceKind::taskPlan, "task_plan"},
    {ActionSurfaceKind::guidance, "guidance"},
    {ActionSurfaceKind::legacy, "legacy"},
}};

// "gate", "guidance" and "legacy" occur in both tables, so a wire string alone does not tell a
// stage from a surface.
constexpr std::array<std::pair<ActionStage, const char*>, 8> stageWire{{
    {ActionStage::gate, "gate"},
    {ActionStage::fill, "fill"},
    {ActionStage::review, "review"},
    {ActionStage::confirmed, "confirmed"},
    {ActionStage::ready, "ready"},
    {ActionStage::guidance, "guidance"},
    {ActionStage::plan, "plan"},
    {ActionStage::legacy, "legacy"},
}};

// Linear search through the table; the first row with this value wins. The texts go through
// fromLatin1, so they have to stay within Latin-1.
template <class Enum, std::size_t N>
QString wireOf(const std::array<std::pair<Enum, const char*>, N>& table, Enum value)
{
    for (const auto& [entry, text] : table) {
        if (entry == value)
            return QString::fromLatin1(text);
    }
    // Reached by an enumerator that has no row; fromWire turns this word back into legacy, not
    // into the original value.
    return QStringLiteral("legacy");
}

// Works for enums that have an enumerator named legacy. The match is exact and case-sensitive:
// "task_plan" gives taskPlan, while "taskPlan" or an empty string gives legacy.
template <class Enum, std::size_t N>
Enum fromWire(const std::array<std::pair<Enum, const char*>, N>& table, const QString& text)
{
    for (const auto& [entry, wire] : table) {
        if (text == QLatin1String(wire))
            return entry;
    }
    return Enum::legacy;
}

} // namespace

QString wireValue(ActionSurfaceKind surface)
{
    return wireOf(surfaceWire, surface);
}

// taskPlan is the one surface whose two names differ; the others share the wire string. A new
// surface with an underscore in its wire string needs its own branch here.
QString caseName(ActionSurfaceKind surface)
{
    return surface == ActionSurfaceKind::taskPlan ? QStringLiteral("taskPlan") : wireValue(surface);
}

ActionSurfaceKind surfaceKindFromWire(const QString& text)
{
    return fromWire(surfaceWire, text);
}

QString wireValue(ActionStage stage)
{
    return wireOf(stageWire, stage);
}

ActionStage stageFromWire(const QString& text)
{
    return fromWire(stageWire, text);
}

// The value is decoded as a string first, so the fallback to legacy covers unknown words, not
// values of another JSON type.
void from_json(const json::Json& j, ActionSurfaceKind& surface)
{
    surface = surfaceKindFromWire(json::JsonCoder<QString>::decode(j));
}

void from_json(const json::Json& j, ActionStage& stage)
{
    stage = stageFromWire(json::JsonCoder<QString>::decode(j));
}

void from_json(const json::Json& j, ActionConfirmationState& confirmation)
{
    confirmation.required = json::required<bool>(j, "required");
    confirmation.current = json::required<bool>(j, "current");
    confirmation.inputVersion = json::optional<QString>(j, "inputVersion");
}

void from_json(const json::Json& j, ActionGatePresentation::Control& control)
{
    control.label = json::required<QString>(j, "label");
    control.intent = json::required<QString>(j, "intent");
}

void from_json(const json::Json& j, ActionGatePresentation& gate)
{
    gate.kind = json::required<QString>(j, "kind");
    gate.service = json::required<QString>(j, "service");
    gate.title = json::required<QString>(j, "title");
    gate.body = json::required<QString>(j, "body");
    gate.primary = json::required<ActionGatePresentation::Control>(j, "primary");
    gate.scopes = json::optional<std::vector<QString>>(j, "scopes");
    gate.secondary = json::optional<ActionGatePresentation::Control>(j, "secondary");
    gate.choices = json::optional<std::vector<ActionChoice>>(j, "choices");
}

void from_json(const json::Json& j, ActionDestination& destination)
{
    // Both members are optional, so no required read would turn down a string or a number; this
    // check does. An empty object passes and leaves both members empty.
    if (!j.is_object())
        throw DecodingError::typeMismatch({}, QStringLiteral("Dictionary"));
    destination.account = json::optional<QString>(j, "account");
    destination.calendar = json::optional<QString>(j, "calendar");
}

// enabled and reason are read independently; a disabled control without a reason still decodes, so
// callers have to test reason before showing it.
void from_json(const json::Json& j, ActionFinalControl& control)
{
    control.label = json::required<QString>(j, "label");
    control.notice = json::optional<QString>(j, "notice");
    control.enabled = json::required<bool>(j, "enabled");
    control.reason = json::optional<QString>(j, "reason");
}

void from_json(const json::Json& j, ActionRouteOverrides& overrides)
{
    overrides.makeAPlan = json::required<bool>(j, "makeAPlan");
    overrides.doDirectly = json::required<bool>(j, "doDirectly");
}

void from_json(const json::Json& j, ActionPreviewModel& preview)
{
    preview.heading = json::required<QString>(j, "heading");
    preview.destination = json::optional<ActionDestination>(j, "destination");
    preview.fields = json::required<std::vector<ActionInputField>>(j, "fields");
    preview.finalAction = json::optional<ActionFinalControl>(j, "finalAction");
    preview.overrides = json::required<ActionRouteOverrides>(j, "overrides");
}

void from_json(const json::Json& j, ActionBriefModel::Generate& generate)
{
    generate.label = json::required<QString>(j, "label");
    generate.enabled = json::required<bool>(j, "enabled");
}

void from_json(const json::Json& j, ActionBriefModel& brief)
{
    brief.heading = json::required<QString>(j, "heading");
    brief.fields = json::required<std::vector<ActionInputField>>(j, "fields");
    brief.generate = json::required<ActionBriefModel::Generate>(j, "generate");
    brief.overrides = json::required<ActionRouteOverrides>(j, "overrides");
}

void from_json(const json::Json& j, ActionGuidanceModel& guidance)
{
    guidance.statement = json::required<QString>(j, "statement");
    guidance.reason = json::required<QString>(j, "reason");
}

// The stage is not checked against the parts: {"stage": "review"} decodes with all four parts
// empty, so test the part itself before using it, whatever the stage says.
void from_json(const json::Json& j, ActionPresentation& presentation)
{
    presentation.stage = json::required<ActionStage>(j, "stage");
    presentation.gate = json::optional<ActionGatePresentation>(j, "gate");
    presentation.preview = json::optional<ActionPreviewModel>(j, "preview");
    presentation.brief = json::optional<ActionBriefModel>(j, "brief");
    presentation.guidance = json::optional<ActionGuidanceModel>(j, "guidance");
}

void from_json(const json::Json& j, ActionOperationSummary::Classification& classification)
{
    // The same check as for a destination, since the single member is optional. In
    // ActionOperationSummary::fromJson the error is caught, and the kind is then looked for at the
    // top level.
    if (!j.is_object())
        throw DecodingError::typeMismatch({}, QStringLiteral("Dictionary"));
    classification.operationKind = json::optional<QString>(j, "operationKind");
}

void from_json(const json::Json& j, ActionOperationSummary::Input& input)
{
    input.key = json::required<QString>(j, "key");
    input.value = json::optional<ActionJSON>(j, "value");
}

// Builds the summary from whatever parts can be read. A value that is not an object, such as a
// string or a list, gives an empty summary without an error.
ActionOperationSummary ActionOperationSummary::fromJson(const json::Json& j)
{
    ActionOperationSummary summary;
    if (!j.is_object())
        return summary;
    // Each part is read on its own: a malformed classification or input list loses only itself.
    const auto readOr = [&j]<class T>(const char* key) -> std::optional<T> {
        // Just DecodingError is turned into "absent"; an exception of another type still leaves
        // fromJson.
        try {
            return json::optional<T>(j, key);
        } catch (const DecodingError&) {
            return std::nullopt;
        }
    };
    // T appears only in the lambda's return type and cannot be deduced, hence the explicit
    // operator() call.
    if (const auto classification = readOr.operator()<Classification>("classification"))
        summary.operationKind = classification->operationKind;
    // The kind inside classification wins. The top-level one is used when classification is
    // absent, malformed or has no kind: {"classification": {}, "operationKind": "x"} gives "x".
    if (!summary.operationKind)
        summary.operationKind = readOr.operator()<QString>("operationKind");
    // The list is decoded as a whole, so one entry that raises a DecodingError empties all the
    // inputs, not just its own.
    const auto inputs = readOr.operator()<std::vector<Input>>("inputs").value_or(std::vector<Input>{});
    for (const Input& input : inputs) {
        // Entries without a value or with null are skipped, so a key found in the map always has a
        // non-null value.
        if (!input.value || input.value->isNull())
            continue;
        // For a repeated key the last non-null value stays: a=1, a=2, a=null ends as a=2, because
        // the null entry is skipped before it could replace anything.
        summary.inputs.insert_or_assign(input.key, *input.value);
    }
    return summary;
}

// Assigns a whole new summary, so inputs held by the target before do not survive.
void from_json(const json::Json& j, ActionOperationSummary& summary)
{
    summary = ActionOperationSummary::fromJson(j);
}

// Decode into a fresh view: operationalization is assigned just when the member is present and not
// null, and is otherwise left as it was.
void from_json(const json::Json& j, ActionOperationalizationView& view)
{
    view.legacy = json::required<bool>(j, "legacy");
    view.surface = json::required<ActionSurfaceKind>(j, "surface");
    view.mayGenerate = json::required<bool>(j, "mayGenerate");
    view.canExecute = json::required<bool>(j, "canExecute");
    view.requiresExplicitConfirmation = json::required<bool>(j, "requiresExplicitConfirmation");
    view.guidanceFallback = json::optional<bool>(j, "guidanceFallback");
    view.confirmation = json::required<ActionConfirmationState>(j, "confirmation");
    view.presentation = json::optional<ActionPresentation>(j, "presentation");
    view.outcome = json::optional<ActionOutcome>(j, "outcome");
    // Present even when the member is malformed: the summary never fails.
    if (const auto it = j.find("operationalization"); it != j.end() && !it->is_null())
        view.operationalization = ActionOperationSummary::fromJson(*it);
}

} // namespace keldra
