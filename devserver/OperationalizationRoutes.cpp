/*
 * Serves a task's proposed action over HTTP: a client reads it, fills in its inputs, confirms it,
 * carries it out, or asks for guidance or a drafted email. Most handlers are steps run by
 * onAction, which finds the action's fixed spec, loads its JSON state, runs the step and stores
 * the state when the step marks it changed. The stage, surface and preview shown to the client are
 * computed afresh from spec and state and never saved. An input version ties these together:
 * changing an input raises it, and confirming or executing must name the current one. Scripted
 * queues choose how connecting, drafting and executing end.
 */
#include "devserver/OperationalizationRoutes.h"

#include "devserver/Crypto.h"
#include "devserver/Reply.h"
#include "devserver/RequestBody.h"
#include "devserver/Router.h"
#include "devserver/ShapeLog.h"
#include "devserver/Store.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <vector>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

// onAction reads the {id} part through params.at("id"), so the placeholder name here and the key
// there have to stay the same.
constexpr const char* operationalizationPath = "/api/private/mobile/tasks/{id}/operationalization";

// An action's whole state is one JSON text, so a new state key needs no new column. The three-part
// primary key is the conflict target storeState names in its upsert, and the key of own_actions
// limits a task to one action in the user's own words.
constexpr const char* operationalizationSchema = R"sql(
CREATE TABLE IF NOT EXISTS action_operationalizations (
    user_id TEXT NOT NULL,
    task_id TEXT NOT NULL,
    action_id TEXT NOT NULL,
    state TEXT NOT NULL,
    PRIMARY KEY (user_id, task_id, action_id)
);
CREATE TABLE IF NOT EXISTS own_actions (
    user_id TEXT NOT NULL,
    task_id TEXT NOT NULL,
    title TEXT NOT NULL,
    PRIMARY KEY (user_id, task_id)
);
CREATE TABLE IF NOT EXISTS action_metrics (
    user_id TEXT NOT NULL,
    event TEXT NOT NULL
);
)sql";

// Only email, event and invitation can be confirmed and executed. A brief never gets past being
// filled in, and guidance, plan and legacy take no inputs at all.
enum class ActionKind { email, event, invitation, brief, guidance, plan, legacy };

// One input of an action. The tables in inputsOf fill this by position, so moving or inserting a
// member shifts every row. The control decides which check invalidValue makes, while material is
// only passed on to the client.
struct InputSpec {
    const char* key;
    const char* label;
    const char* control; // "contact_list", "text", "multiline", "datetime", "duration"
    bool required;
    bool material;
    // Being JSON, a suggested string carries its own quotes inside the raw literal, while a number
    // such as 30 does not. currentValue parses it on each use.
    const char* suggestion; // JSON text of the suggested value, or nullptr
    const char* hint;
};

// The fixed part of an action, which requests never change. Whatever a user does to it lives in
// the separate JSON state, and the two are always passed around together.
struct ActionSpec {
    std::string taskId;
    std::string actionId;
    ActionKind kind;
    std::string title;
    bool requiresConfirmation;
    // The gate in front of it: nullptr, "connect" (passed once the provider is connected) or
    // "choose_account" (passed once an account is chosen).
    const char* gate;
    // Used only until a state row is stored for the user. After that the stored row wins, so
    // editing a seed does not reach users who already changed that action.
    const char* initialState; // JSON text of the state it starts in
    const char* guidanceReason = "Only you can do this one.";
};

// Told apart from ownTaskActionId so that findAction can refuse an id belonging to the other sort
// of unseeded action.
constexpr const char* ownActionId = "act-own";

// The lists are static, so the references and iterators callers keep into them stay valid. Kinds
// without inputs get the empty list, which means nothing is ever missing for them and every key a
// client sends is refused as unknown.
const std::vector<InputSpec>& inputsOf(ActionKind kind)
{
    static const std::vector<InputSpec> email = {
        {"to", "To", "contact_list", true, true, R"([{"name": "Dana Reyes", "email": "dana@example.com"}])", nullptr},
        {"subject", "Subject", "text", true, true, R"("Budget review on Thursday")", nullptr},
        {"body", "Message", "multiline", true, false, nullptr, "Write it yourself or have it written."},
    };
    static const std::vector<InputSpec> event = {
        {"title", "Title", "text", true, true, R"("Budget review")", nullptr},
        {"start", "Starts", "datetime", true, true, nullptr, nullptr},
        {"durationMinutes", "Duration", "duration", true, true, "30", "In minutes"},
        {"attendees", "Guests", "contact_list", false, true, nullptr, nullptr},
    };
    static const std::vector<InputSpec> brief = {
        {"topic", "What it covers", "multiline", true, true, nullptr, nullptr},
    };
    static const std::vector<InputSpec> none;
    switch (kind) {
    case ActionKind::email:
        return email;
    case ActionKind::event:
    case ActionKind::invitation:
        return event;
    case ActionKind::brief:
        return brief;
    case ActionKind::guidance:
    case ActionKind::plan:
    case ActionKind::legacy:
        break;
    }
    return none;
}

// Every state of an action, each seeded once, and the demo plan's two actions.
const std::vector<ActionSpec>& actionSpecs()
{
    // Order matters within a task: a request without an action id gets the first entry, so
    // "task-demo-1" alone means "act-demo-email". The states lean on loadState's default version
    // of 1, which is why "confirmedVersion": 1 makes "act-confirmed" start out confirmed.
    // "act-fill" stores null for "to", which hides the suggested contact and leaves a required
    // input missing.
    static const std::vector<ActionSpec> specs = {
        {"task-demo-1", "act-demo-email", ActionKind::email, "Reply to Dana", true, nullptr, "{}"},
        {"task-demo-1", "act-demo-brief", ActionKind::brief, "Write the review brief", false, nullptr, "{}"},
        {"task-demo/launch", "act-launch-design", ActionKind::plan, "Design the launch page", false, nullptr, "{}"},
        {"task-demo/launch", "act-launch-email", ActionKind::email, "Tell the press list the new date", true, nullptr,
         R"({"inputs": {"to": [{"email": "press@example.com"}]}})"},
        {"task-demo-reply", "act-reply-sam", ActionKind::email, "Reply to Sam about the contract", true, nullptr,
         R"({"inputs": {"to": [{"name": "Sam Ortiz", "email": "sam@example.com"}]}})"},
        {"task-demo-actions", "act-gate", ActionKind::email, "Email the landlord", true, "connect", "{}"},
        {"task-demo-actions", "act-invite", ActionKind::invitation, "Invite the team to the budget review", true,
         "connect",
         R"({"inputs": {"start": "2025-01-16T15:00:00", "timeZone": "Europe/Paris",
                        "attendees": [{"name": "Dana Reyes", "email": "dana@example.com"}]}})"},
        {"task-demo-invite", "act-invite-team", ActionKind::invitation, "Invite the team to the budget review", true,
         "connect",
         R"({"inputs": {"start": "2025-01-16T15:00:00", "timeZone": "Europe/Paris",
                        "attendees": [{"name": "Dana Reyes", "email": "dana@example.com"}]}})"},
        {"task-demo-actions", "act-choose", ActionKind::email, "Reply from the right account", true,
         "choose_account", R"({"inputs": {"body": "Thanks, see you there."}})"},
        {"task-demo-actions", "act-fill", ActionKind::email, "Ask Sam for the contract", true, nullptr,
         R"({"inputs": {"to": null}})"},
        {"task-demo-actions", "act-review", ActionKind::email, "Thank the interviewers", true, nullptr,
         R"({"inputs": {"body": "Thank you all for your time today."}})"},
        {"task-demo-actions", "act-confirmed", ActionKind::event, "Book the budget review", true, nullptr,
         R"({"inputs": {"start": "2025-01-16T15:00:00Z"}, "confirmedVersion": 1})"},
        {"task-demo-actions", "act-ready", ActionKind::event, "Hold time for focus work", false, nullptr,
         R"({"inputs": {"start": "2025-01-17T09:00:00Z"}})"},
        {"task-demo-actions", "act-done", ActionKind::event, "Schedule the kickoff", true, nullptr,
         R"({"inputs": {"start": "2025-01-13T10:00:00Z"}, "confirmedVersion": 1, "executedVersion": 1,
            "outcome": {"status": "completed", "capabilityId": "calendar.create_event",
                        "providerObject": {"kind": "event", "objectId": "evt-demo-kickoff",
                                           "url": "https://calendar.example.com/event/evt-demo-kickoff"}}})"},
        {"task-demo-actions", "act-brief", ActionKind::brief, "Write the launch brief", false, nullptr, "{}"},
        {"task-demo-actions", "act-guidance", ActionKind::guidance, "Renew the passport", false, nullptr, "{}",
         "Renewing a passport needs you in person."},
        {"task-demo-actions", "act-plan", ActionKind::plan, "Plan the offsite", false, nullptr, "{}"},
        {"task-demo-actions", "act-legacy", ActionKind::legacy, "Call the bank", false, nullptr, "{}"},
    };
    return specs;
}

// The one action of a task the user made without a seeded one (a memory's action item taken,
// a thread's suggestion opened): a booking becomes an event, anything else an email about it.
constexpr const char* ownTaskActionId = "act-task";

// A task made from the user's own words holds one action: guidance to do it themselves, or, for
// words that start with "Plan", the hand-off to a plan of its steps.
std::optional<ActionSpec> ownWordsAction(SQLite::Database& db, const std::string& userId, const std::string& taskId)
{
    // Without a row the caller goes on to look for an ordinary task, so an empty result here is
    // not yet a 404.
    SQLite::Statement own(db, "SELECT title FROM own_actions WHERE user_id = ? AND task_id = ?");
    own.bind(1, userId);
    own.bind(2, taskId);
    if (!own.executeStep())
        return std::nullopt;
    const std::string title = own.getColumn(0).getString();
    // rfind with position 0 is a prefix test and is case-sensitive: "Plan the offsite" becomes a
    // plan, while "plan it" and "Make a Plan" become guidance.
    const ActionKind kind = title.rfind("Plan", 0) == 0 ? ActionKind::plan : ActionKind::guidance;
    return ActionSpec{taskId, ownActionId, kind, title, false, nullptr, "{}"};
}

std::optional<ActionSpec> ownTaskAction(SQLite::Database& db, const std::string& userId, const std::string& taskId)
{
    // The task has to belong to this user and not be marked deleted; otherwise there is no action
    // and onAction answers 404.
    SQLite::Statement row(db, "SELECT name FROM shape_Task WHERE _user = ? AND id = ? AND _deleted = 0");
    row.bind(1, userId);
    row.bind(2, taskId);
    if (!row.executeStep())
        return std::nullopt;
    // A task with no name still gets an action. "Follow up" matches neither booking word below, so
    // it becomes an email.
    const std::string name = row.getColumn(0).isNull() ? std::string("Follow up") : row.getColumn(0).getString();
    // Only the start of the name counts: "Book a table" gives an event, "Return the Book" an
    // email.
    const bool booking = name.rfind("Book", 0) == 0 || name.rfind("Schedule", 0) == 0;
    return ActionSpec{taskId, ownTaskActionId, booking ? ActionKind::event : ActionKind::email, name, true, nullptr,
                      "{}"};
}

// The action of the task by id; without an id, the task's first action.
std::optional<ActionSpec> findAction(SQLite::Database& db, const std::string& userId, const std::string& taskId,
                                     const std::optional<std::string>& actionId)
{
    // Remembers that the task has seeded actions at all. A wrong action id on such a task then
    // ends as not found and does not fall through to the lookups for the user's own tasks.
    bool seeded = false;
    for (const ActionSpec& seed : actionSpecs()) {
        seeded = seeded || seed.taskId == taskId;
        if (seed.taskId == taskId && (!actionId || seed.actionId == *actionId))
            return seed;
    }
    if (seeded)
        return std::nullopt;
    // The user's own words come before the task row, so a task present in both tables gets the
    // guidance or plan action, never the email or event one. An id other than "act-own" finds
    // nothing here.
    if (std::optional<ActionSpec> own = ownWordsAction(db, userId, taskId))
        return !actionId || *actionId == ownActionId ? own : std::nullopt;
    if (actionId && *actionId != ownTaskActionId)
        return std::nullopt;
    return ownTaskAction(db, userId, taskId);
}

// The backend's action error body, which the client reads whole: {"error", "code", "fields"}.
Reply actionError(int status, const std::string& code, const std::string& sentence,
                  const std::map<std::string, std::string>& fields = {})
{
    ordered_json body{{"error", sentence}, {"code", code}};
    // The key is left out when there are no field messages, so a client sees "fields" only when at
    // least one input has a problem.
    if (!fields.empty())
        body["fields"] = fields;
    return jsonReply(status, body);
}

// Gives the user's stored state, or the seed's starting state when nothing is stored. The defaults
// filled in below are a promise to the rest of the code, which indexes "inputs", "version" and
// "route" on a const object, where a missing key would be undefined behaviour. They reach the
// database only if a step later changes something.
ordered_json loadState(SQLite::Database& db, const std::string& userId, const ActionSpec& seed)
{
    SQLite::Statement row(db, "SELECT state FROM action_operationalizations WHERE user_id = ? AND task_id = ? AND action_id = ?");
    row.bind(1, userId);
    row.bind(2, seed.taskId);
    row.bind(3, seed.actionId);
    ordered_json state = ordered_json::parse(row.executeStep() ? row.getColumn(0).getString() : seed.initialState);
    if (!state.contains("inputs"))
        state["inputs"] = ordered_json::object();
    if (!state.contains("version"))
        state["version"] = 1;
    // A plan action starts on the plan route and the other kinds start direct. applyOverride can
    // later switch the kinds that have a choice.
    if (!state.contains("route"))
        state["route"] = seed.kind == ActionKind::plan ? "plan" : "direct";
    return state;
}

// Replaces the whole state and merges nothing, so it must be given a state that came from
// loadState in the same database call, or changes saved in between would be lost.
void storeState(SQLite::Database& db, const std::string& userId, const ActionSpec& seed, const ordered_json& state)
{
    SQLite::Statement upsert(db, "INSERT INTO action_operationalizations (user_id, task_id, action_id, state) "
                                 "VALUES (?, ?, ?, ?) ON CONFLICT (user_id, task_id, action_id) DO UPDATE SET state = excluded.state");
    upsert.bind(1, userId);
    upsert.bind(2, seed.taskId);
    upsert.bind(3, seed.actionId);
    upsert.bind(4, state.dump());
    upsert.exec();
}

// The spec of the input with this key, or the end.
std::vector<InputSpec>::const_iterator inputNamed(const std::vector<InputSpec>& specs, const std::string& key)
{
    return std::find_if(specs.begin(), specs.end(), [&](const InputSpec& s) { return key == s.key; });
}

// The field's value: the user's own (null when removed), else the suggestion.
std::optional<ordered_json> currentValue(const ordered_json& state, const InputSpec& input)
{
    // Three cases: a stored value wins, a stored null means the user removed the input, and an
    // absent key falls back to the suggestion. For "durationMinutes" an absent key gives 30, but a
    // stored null gives no value, and the input then blocks because it is required.
    const ordered_json& inputs = state["inputs"];
    if (inputs.contains(input.key))
        return inputs[input.key].is_null() ? std::nullopt : std::optional<ordered_json>(inputs[input.key]);
    if (input.suggestion)
        return ordered_json::parse(input.suggestion);
    return std::nullopt;
}

// Empty text and empty lists count as not filled, though invalidValue accepts both. A user can
// therefore save an empty "to" list, and the action goes back to the fill stage. Numbers count as
// filled whatever their value.
bool isFilled(const std::optional<ordered_json>& value)
{
    if (!value || value->is_null())
        return false;
    if (value->is_string())
        return !value->get<std::string>().empty();
    if (value->is_array())
        return !value->empty();
    return true;
}

// Maps each required input without a usable value to its message. Suggestions count as values, so
// a fresh email lacks only "body", since "to" and "subject" are both suggested. The keys match the
// "fields" of an error reply.
std::map<std::string, std::string> missingInputs(const ordered_json& state, ActionKind kind)
{
    std::map<std::string, std::string> missing;
    for (const InputSpec& input : inputsOf(kind)) {
        if (input.required && !isFilled(currentValue(state, input)))
            missing[input.key] = "This input is required.";
    }
    return missing;
}

// The accounts a choice gate offers; the first is the suggested one.
const ordered_json& accountChoices()
{
    static const ordered_json choices = ordered_json::parse(R"([
        {"value": "work@keldra.app", "label": "work@keldra.app", "recommended": true, "accountId": "acc-work"},
        {"value": "demo@keldra.app", "label": "demo@keldra.app", "accountId": "acc-demo"}])");
    return choices;
}

// The null check has to come first, because building a std::string from a null gate is undefined.
bool isChoiceGate(const ActionSpec& seed)
{
    return seed.gate && std::string(seed.gate) == "choose_account";
}

bool isChosenAccount(const ordered_json& value)
{
    return value.is_string() && std::any_of(accountChoices().begin(), accountChoices().end(),
        [&](const ordered_json& choice) { return choice["value"] == value; });
}

// Whether the action still waits behind its gate: a provider not connected yet, or no account chosen.
bool gated(const ActionSpec& seed, const ordered_json& state)
{
    if (!seed.gate)
        return false;
    // A choice gate opens through a saved input, a connect gate through the "connected" flag that
    // actionGateConnectPage sets. A state without that flag yields null, which is unequal to true,
    // so the gate starts closed.
    if (isChoiceGate(seed))
        return !(state["inputs"].contains("account") && isChosenAccount(state["inputs"]["account"]));
    return state.value("connected", ordered_json()) != true;
}

// The permission a connect gate asks the provider for.
std::string gateScope(const ActionSpec& seed)
{
    return seed.kind == ActionKind::invitation ? "https://www.googleapis.com/auth/calendar.events"
                                               : "https://www.googleapis.com/auth/gmail.send";
}

// Wants exactly one "@", something on both sides of it and no whitespace. "a@b" passes; "@b" fails
// because the sign is at 0, and "a@" fails because nothing follows it.
bool isAddress(const std::string& text)
{
    const auto at = text.find('@');
    return at != std::string::npos && at > 0 && at + 1 < text.size() && text.find('@', at + 1) == std::string::npos
        && text.find_first_of(" \t\r\n") == std::string::npos;
}

// The message for a value the input cannot take; none when it fits. Null always fits: it removes.
std::optional<std::string> invalidValue(const InputSpec& input, const ordered_json& value)
{
    if (value.is_null())
        return std::nullopt;
    const std::string control = input.control;
    // An empty list fits, since all_of holds for no elements; whether a required list may stay
    // empty is left to isFilled. In a list with entries, each contact needs a valid "email", while
    // "name" is not looked at.
    if (control == "contact_list") {
        const bool fits = value.is_array() && std::all_of(value.begin(), value.end(), [](const ordered_json& contact) {
            return contact.is_object() && contact.contains("email") && contact["email"].is_string()
                && isAddress(contact["email"].get<std::string>());
        });
        return fits ? std::nullopt : std::optional<std::string>("Enter a valid email address.");
    }
    // A length in minutes.
    if (control == "duration")
        return value.is_number() && value.get<double>() > 0 ? std::nullopt
                                                            : std::optional<std::string>("Enter a number above zero.");
    // Text, multiline and datetime inputs share this test, so a start time is taken as whatever
    // string the client sends.
    return value.is_string() ? std::nullopt : std::optional<std::string>("Enter text.");
}

// The tests run in order of precedence. A closed gate hides everything else, the plan route comes
// before the kind, and missing inputs come before confirmation. An email with all inputs filled is
// at "review"; confirming version 1 moves it to "confirmed", and an edit that raises the version
// to 2 takes it back to "review". Whether the action was already executed plays no part here.
const char* stageOf(const ActionSpec& seed, const ordered_json& state)
{
    if (gated(seed, state))
        return "gate";
    if (state["route"] == "plan")
        return "plan";
    switch (seed.kind) {
    case ActionKind::guidance:
        return "guidance";
    case ActionKind::plan:
        return "plan";
    case ActionKind::legacy:
        return "legacy";
    // A brief stays at "fill" even when complete, and that keeps canExecute false for it.
    case ActionKind::brief:
        return "fill";
    case ActionKind::email:
    case ActionKind::event:
    case ActionKind::invitation:
        break;
    }
    if (!missingInputs(state, seed.kind).empty())
        return "fill";
    if (!seed.requiresConfirmation)
        return "ready";
    // Before any confirmation the stored value is missing and reads as null, which never equals
    // the version number, so the stage is "review".
    return state.value("confirmedVersion", ordered_json()) == state["version"] ? "confirmed" : "review";
}

// Has to test the gate and the plan route in the same order as stageOf, or the client would be
// given a surface that does not fit the stage in its presentation.
const char* surfaceOf(const ActionSpec& seed, const ordered_json& state)
{
    if (gated(seed, state))
        return "gate";
    if (state["route"] == "plan")
        return "task_plan";
    switch (seed.kind) {
    case ActionKind::email:
    case ActionKind::event:
    case ActionKind::invitation:
        return "preview";
    case ActionKind::brief:
        return "brief";
    case ActionKind::guidance:
        return "guidance";
    case ActionKind::plan:
        return "task_plan";
    case ActionKind::legacy:
        break;
    }
    return "legacy";
}

// The form in which versions travel to the client and back: 3 becomes "v3". refuseVersion compares
// whole texts, so a bare "3" does not match.
std::string versionText(const ordered_json& state)
{
    return "v" + std::to_string(state["version"].get<long long>());
}

ordered_json fieldsOf(const ActionSpec& seed, const ordered_json& state)
{
    ordered_json fields = ordered_json::array();
    for (const InputSpec& input : inputsOf(seed.kind)) {
        ordered_json field{{"key", input.key}, {"label", input.label}, {"control", input.control},
                           {"required", input.required}};
        // The client gets no "value" key at all when there is nothing to show, so a removed input
        // and one never filled look the same here.
        const auto value = currentValue(state, input);
        if (value)
            field["value"] = *value;
        field["blocking"] = input.required && !isFilled(value);
        field["material"] = input.material;
        // True only while the suggestion is in use. Saving the very same text as the suggestion
        // puts the key into "inputs" and turns this false, though the value has not changed.
        field["isDefault"] = value && !state["inputs"].contains(input.key);
        if (input.hint)
            field["hint"] = input.hint;
        fields.push_back(std::move(field));
    }
    return fields;
}

// An outcome still being reconciled counts as executed too, so the action can be neither edited
// nor run a second time while it is pending.
bool executed(const ordered_json& state)
{
    return state.contains("outcome") && state["outcome"].is_object();
}

// Everything it needs is there; one that asks for confirmation is still confirmed before it runs.
bool canExecute(const ActionSpec& seed, const ordered_json& state)
{
    const std::string stage = stageOf(seed, state);
    // "review" is included so the send button is enabled before confirmation; executeAction is
    // what insists on the confirmed version. Briefs, plans, guidance and legacy actions are ruled
    // out by their stage.
    return !executed(state) && (stage == "ready" || stage == "review" || stage == "confirmed");
}

// Builds at most one of gate, guidance, brief or preview next to the stage. The gate branches come
// first, so a waiting action shows no fields yet. On the plan route only the stage is returned.
ordered_json presentationOf(const ActionSpec& seed, const ordered_json& state)
{
    const std::string stage = stageOf(seed, state);
    ordered_json presentation{{"stage", stage}};
    const ordered_json overrides{{"makeAPlan", true}, {"doDirectly", false}};
    if (stage == "gate" && isChoiceGate(seed)) {
        presentation["gate"] = {{"kind", "choose_account"}, {"service", "gmail"}, {"title", "Choose the account"},
            {"body", "Pick the account this email is sent from."},
            {"primary", {{"label", "Continue"}, {"intent", "choose"}}}, {"choices", accountChoices()}};
    } else if (stage == "gate" && seed.kind == ActionKind::invitation) {
        presentation["gate"] = {{"kind", "connect"}, {"service", "google_calendar"}, {"title", "Connect Google Calendar"},
            {"body", "Keldra needs to add events to your calendar."},
            {"primary", {{"label", "Connect Google Calendar"}, {"intent", "connect"}}},
            {"scopes", {gateScope(seed)}},
            {"secondary", {{"label", "Not now"}, {"intent", "dismiss"}}}};
    } else if (stage == "gate") {
        presentation["gate"] = {{"kind", "connect"}, {"service", "gmail"}, {"title", "Connect Gmail"},
            {"body", "Keldra needs to send mail from your account."},
            {"primary", {{"label", "Connect Gmail"}, {"intent", "connect"}}},
            {"scopes", {gateScope(seed)}},
            {"secondary", {{"label", "Not now"}, {"intent", "dismiss"}}}};
    } else if (seed.kind == ActionKind::guidance) {
        presentation["guidance"] = {{"statement", "This one is yours to do."},
            {"reason", seed.guidanceReason}};
    } else if (seed.kind == ActionKind::brief && stage != "plan") {
        // Generating is offered as soon as nothing required is missing, because a brief has no
        // ready stage that could say so.
        presentation["brief"] = {{"heading", seed.title}, {"fields", fieldsOf(seed, state)},
            {"generate", {{"label", "Generate"}, {"enabled", missingInputs(state, seed.kind).empty()}}},
            {"overrides", overrides}};
    } else if ((seed.kind == ActionKind::email || seed.kind == ActionKind::event || seed.kind == ActionKind::invitation)
               && stage != "plan") {
        const bool email = seed.kind == ActionKind::email;
        ordered_json finalAction{{"label", email ? "Send" : "Add to calendar"}, {"enabled", canExecute(seed, state)}};
        // Says why the button is off when inputs are missing, or that a confirmation comes next.
        // At "ready" and "confirmed" neither text is added.
        if (stage == "fill")
            finalAction["reason"] = "Fill in the required inputs first.";
        else if (stage == "review")
            finalAction["notice"] = "You confirm the preview before it is created.";
        presentation["preview"] = {{"heading", seed.title},
            {"destination", email ? ordered_json{{"account", "demo@keldra.app"}}
                                  : ordered_json{{"account", "demo@keldra.app"}, {"calendar", "Work"}}},
            {"fields", fieldsOf(seed, state)}, {"finalAction", finalAction}, {"overrides", overrides}};
    }
    return presentation;
}

const char* operationKindOf(ActionKind kind)
{
    switch (kind) {
    case ActionKind::email:
        return "email-draft";
    case ActionKind::event:
        return "calendar-event";
    case ActionKind::invitation:
        return "calendar-invitation";
    case ActionKind::brief:
        return "document";
    case ActionKind::guidance:
        return "guidance";
    case ActionKind::plan:
        return "plan";
    case ActionKind::legacy:
        break;
    }
    return "legacy";
}

// The full answer the client gets after reading, saving or confirming. It is built from the state
// as the step left it, so a reply to a change already shows the new version and stage.
ordered_json viewOf(const ActionSpec& seed, const ordered_json& state)
{
    ordered_json inputs = ordered_json::array();
    for (const InputSpec& input : inputsOf(seed.kind)) {
        // Inputs without a value are skipped, while suggested values are listed just like the
        // user's own; only the presentation's "isDefault" tells them apart.
        if (const auto value = currentValue(state, input))
            inputs.push_back({{"key", input.key}, {"value", *value}});
    }
    ordered_json view{{"legacy", seed.kind == ActionKind::legacy}, {"surface", surfaceOf(seed, state)},
        {"mayGenerate", seed.kind == ActionKind::email || seed.kind == ActionKind::brief},
        {"canExecute", canExecute(seed, state)}, {"requiresExplicitConfirmation", seed.requiresConfirmation}};
    if (seed.kind == ActionKind::guidance)
        view["guidanceFallback"] = true;
    view["confirmation"] = {{"required", seed.requiresConfirmation},
        {"current", state.value("confirmedVersion", ordered_json()) == state["version"]},
        {"inputVersion", versionText(state)}};
    // A legacy action carries no presentation, so a client has only the "legacy" flag and surface
    // to go by.
    if (seed.kind != ActionKind::legacy)
        view["presentation"] = presentationOf(seed, state);
    if (executed(state))
        view["outcome"] = state["outcome"];
    view["operationalization"] = {{"classification", {{"operationKind", operationKindOf(seed.kind)}}},
                                  {"inputs", std::move(inputs)}};
    return view;
}

// Absent, null and non-string values all come back as nothing. Callers that must tell a wrong type
// from an absent key check the body themselves, as onAction does for "actionId".
std::optional<std::string> bodyText(const ordered_json& body, const char* key)
{
    if (!body.contains(key) || !body[key].is_string())
        return std::nullopt;
    return body[key].get<std::string>();
}

// One request on one action: its body, the action and its state, stored again when changed.
struct ActionCall {
    // Points at the spec held by onAction and is valid only while the step runs, so a step must
    // not keep it.
    const ActionSpec* seed = nullptr;
    ordered_json body;
};

using ActionStep = std::function<Reply(SQLite::Database&, const ActionCall&, ordered_json& state, bool& changed)>;

// The frame around each step: read the body, find the action, load its state, run the step, store
// on change. Loading and storing happen in one withDatabase call. A step that returns an error
// must leave "changed" false, or its half-made edits would be written.
Reply onAction(Store& store, const RouteRequest& request, const ActionStep& step)
{
    const auto body = objectBody(request);
    if (!body)
        return actionError(400, "invalid_body", "The request could not be read.");
    // A null id counts as no id and selects the task's first action. Another type is refused,
    // since bodyText would drop it and the request would then act on that first action by mistake.
    if (body->contains("actionId") && !(*body)["actionId"].is_null() && !(*body)["actionId"].is_string())
        return actionError(400, "invalid_body", "The request could not be read.");
    return store.withDatabase([&](SQLite::Database& db) {
        const std::optional<ActionSpec> seed =
            findAction(db, request.userId, request.params.at("id"), bodyText(*body, "actionId"));
        if (!seed)
            return actionError(404, "not_found", "This action was not found.");
        ordered_json state = loadState(db, request.userId, *seed);
        bool changed = false;
        Reply reply = step(db, ActionCall{&*seed, *body}, state, changed);
        if (changed)
            storeState(db, request.userId, *seed, state);
        return reply;
    });
}

// A route override, when the body names one: "plan" or "direct". False for one the action does not take.
bool applyOverride(const ActionCall& call, ordered_json& state, bool& changed)
{
    const auto chosen = bodyText(call.body, "override");
    // No override, or a null one, is a success that changes nothing, so callers can run this on
    // every body.
    if (!call.body.contains("override") || call.body["override"].is_null())
        return true;
    const bool routable = call.seed->kind == ActionKind::email || call.seed->kind == ActionKind::event
        || call.seed->kind == ActionKind::invitation || call.seed->kind == ActionKind::brief;
    if (!chosen || !routable || (*chosen != "plan" && *chosen != "direct"))
        return false;
    // Naming the route already in use does not mark the state changed and so causes no write. A
    // switch leaves the input version alone, so an earlier confirmation still holds after going to
    // the plan and back.
    if (state["route"] != *chosen) {
        state["route"] = *chosen;
        changed = true;
    }
    return true;
}

// Doubles as the read request: a body without an override returns the current view and stores
// nothing.
Reply decideAction(SQLite::Database&, const ActionCall& call, ordered_json& state, bool& changed)
{
    if (!applyOverride(call, state, changed))
        return actionError(422, "invalid_override", "This action cannot take that route.");
    return jsonReply(200, viewOf(*call.seed, state));
}

Reply gateRequired()
{
    return actionError(409, "gate_required", "Connect your account before going on.");
}

Reply saveActionInputs(SQLite::Database&, const ActionCall& call, ordered_json& state, bool& changed)
{
    if (!call.body.contains("inputs") || !call.body["inputs"].is_object())
        return actionError(400, "invalid_body", "The request could not be read.");
    // A choice gate is passed by saving the chosen account; any other gate takes no inputs.
    const bool choosing = isChoiceGate(*call.seed) && call.body["inputs"].contains("account");
    // A body that includes "account" gets through a closed choice gate and may bring other inputs
    // along in the same request. A connect gate lets no inputs through.
    if (gated(*call.seed, state) && !choosing)
        return gateRequired();
    // Inputs are frozen after execution, which keeps the stored outcome in step with the version
    // that was carried out.
    if (executed(state))
        return actionError(409, "already_executed", "This action has already been carried out.");
    const auto& specs = inputsOf(call.seed->kind);
    // All inputs are checked before any is written, so one bad value rejects the whole request,
    // and the client gets every message at once.
    std::map<std::string, std::string> problems;
    for (const auto& [key, value] : call.body["inputs"].items()) {
        const auto input = inputNamed(specs, key);
        // "account" is not in any input list, so it has to be handled before the unknown-key test.
        // For an action without a choice gate it falls to that test and is refused, which is why
        // the loop below can take it without asking again.
        if (isChoiceGate(*call.seed) && key == "account") {
            if (!isChosenAccount(value))
                problems[key] = "Choose one of the accounts.";
        } else if (input == specs.end())
            problems[key] = "This input is not part of the action.";
        else if (const auto problem = invalidValue(*input, value))
            problems[key] = *problem;
    }
    if (!problems.empty())
        return actionError(422, "invalid_inputs", "Some inputs need attention.", problems);
    if (!applyOverride(call, state, changed))
        return actionError(422, "invalid_override", "This action cannot take that route.");
    bool inputsChanged = false;
    for (const auto& [key, value] : call.body["inputs"].items()) {
        if (key == "account") {
            inputsChanged = inputsChanged || state["inputs"].value("account", ordered_json()) != value;
            state["inputs"][key] = value;
            continue;
        }
        const auto input = inputNamed(specs, key);
        const auto before = currentValue(state, *input);
        // Compares effective values, not stored ones. Saving 30 over a suggested duration of 30
        // leaves the version alone, while removing it with null counts as a change. The raw null
        // is still stored, since it is what keeps the suggestion from coming back.
        const auto after = value.is_null() ? std::nullopt : std::optional<ordered_json>(value);
        state["inputs"][key] = value;
        inputsChanged = inputsChanged || before != after;
    }
    // One step per request, however many inputs changed. Going from 1 to 2 makes a confirmation of
    // version 1 stale and causes "v1" to be refused from then on.
    if (inputsChanged)
        state["version"] = state["version"].get<long long>() + 1;
    // Set even when no value differs, because a saved suggestion must still be recorded as the
    // user's own.
    changed = true;
    return jsonReply(200, viewOf(*call.seed, state));
}

// The version the body names, when it is the current one; else the reply that refuses it.
std::optional<Reply> refuseVersion(const ActionCall& call, const ordered_json& state)
{
    const auto version = bodyText(call.body, "inputVersion");
    if (!version)
        return actionError(400, "invalid_body", "The request could not be read.");
    // The client sends back the "inputVersion" it got in the view's confirmation. If another save
    // came in between, say "v1" against a current "v2", it has to look at the inputs again.
    if (*version != versionText(state))
        return actionError(409, "stale_version", "The inputs changed since you saw them. Review them again.");
    return std::nullopt;
}

// The checks shared by confirming and executing. The gate is tested first, so a waiting action
// asks for the account before it complains about missing inputs.
std::optional<Reply> refuseUnfinished(const ActionCall& call, const ordered_json& state)
{
    if (gated(*call.seed, state))
        return gateRequired();
    if (call.seed->kind != ActionKind::email && call.seed->kind != ActionKind::event
        && call.seed->kind != ActionKind::invitation)
        return actionError(409, "not_executable", "This action is not carried out here.");
    if (const auto missing = missingInputs(state, call.seed->kind); !missing.empty())
        return actionError(422, "missing_inputs", "Fill in the required inputs first.", missing);
    return std::nullopt;
}

Reply confirmAction(SQLite::Database&, const ActionCall& call, ordered_json& state, bool& changed)
{
    if (auto refused = refuseVersion(call, state))
        return std::move(*refused);
    if (auto refused = refuseUnfinished(call, state))
        return std::move(*refused);
    // Confirming the same version twice gives the same answer without a second write.
    if (state.value("confirmedVersion", ordered_json()) != state["version"]) {
        state["confirmedVersion"] = state["version"];
        changed = true;
    }
    return jsonReply(200, viewOf(*call.seed, state));
}

// Carries the action out, or ends as the script says: a gate step, a failure with or without the
// provider's words, or an outcome still being reconciled.
Reply executeAction(const ActionCall& call, ordered_json& state, bool& changed, ExecuteScript& script)
{
    if (auto refused = refuseVersion(call, state))
        return std::move(*refused);
    // Comes before the other checks and before the script is asked, so a repeated request returns
    // the first outcome, marked as a duplicate, and uses up no scripted result.
    if (executed(state))
        return jsonReply(200, {{"status", "succeeded"}, {"outcome", state["outcome"]}, {"duplicate", true}});
    if (auto refused = refuseUnfinished(call, state))
        return std::move(*refused);
    if (call.seed->requiresConfirmation && state.value("confirmedVersion", ordered_json()) != state["version"])
        return actionError(409, "not_confirmed", "Confirm the preview before it is carried out.");
    // Taken only once the request has passed every check, so a refused request leaves the next
    // scripted outcome for the next valid one. The gate and failed cases return without touching
    // the state, so the same version can be tried again.
    const ExecuteOutcome scripted = script.take();
    switch (scripted) {
    case ExecuteOutcome::gate:
        return jsonReply(200, {{"status", "gate"}, {"availability", "needs_connection"}});
    case ExecuteOutcome::failed:
        return jsonReply(200, {{"status", "failed"},
            {"error", {{"code", "provider_rejected"}, {"message", "The provider turned it down. Try again later."},
                       {"retryable", true}}}});
    case ExecuteOutcome::failedWithoutError:
        return jsonReply(200, {{"status", "failed"}});
    case ExecuteOutcome::succeeded:
    case ExecuteOutcome::reconciliationPending:
        break;
    }
    const bool email = call.seed->kind == ActionKind::email;
    const bool pending = scripted == ExecuteOutcome::reconciliationPending;
    const std::string objectId = crypto::newId(email ? "msg-" : "evt-");
    // Storing the outcome is what marks the action executed; the pending case is stored as well
    // and differs only in its status.
    state["outcome"] = {{"status", pending ? "reconciliation_pending" : "completed"},
        {"capabilityId", email ? "gmail.send" : "calendar.create_event"},
        {"providerObject", {{"kind", email ? "gmail_draft" : "google_calendar_event"}, {"objectId", objectId},
                            {"url", (email ? "https://mail.example.com/message/" : "https://calendar.example.com/event/")
                                        + objectId}}}};
    state["executedVersion"] = state["version"];
    changed = true;
    return jsonReply(200, {{"status", pending ? "reconciliation_pending" : "succeeded"}, {"outcome", state["outcome"]},
                           {"duplicate", false}});
}

// Returns the guidance saved earlier, or fixed sample steps and tips with "saved" false. Nothing
// is stored here; only saveActionGuidance does that.
Reply askGuidance(SQLite::Database&, const ActionCall& call, ordered_json& state, bool&)
{
    const bool saved = state.contains("guidance");
    const ordered_json steps = saved ? state["guidance"]["steps"]
                                     : ordered_json{"Find the form on the official site.", "Fill it in and sign it."};
    const ordered_json tips = saved ? state["guidance"]["tips"] : ordered_json{"Keep a copy for yourself."};
    return jsonReply(200, {{"statement", "Here is how to do " + std::string(call.seed->title) + " yourself."},
                           {"steps", steps}, {"tips", tips}, {"saved", saved}});
}

// Replaces steps and tips together, so a client changing one has to send both. The input version
// does not move, and a confirmation is unaffected.
Reply saveActionGuidance(SQLite::Database&, const ActionCall& call, ordered_json& state, bool& changed)
{
    if (!call.body.contains("steps") || !isStringList(call.body["steps"]) || !call.body.contains("tips")
        || !isStringList(call.body["tips"]))
        return actionError(422, "invalid_guidance", "Guidance needs its steps and tips.");
    state["guidance"] = {{"steps", call.body["steps"]}, {"tips", call.body["tips"]}};
    changed = true;
    return jsonReply(200, {{"ok", true}});
}

// Falls back when the kind has no such input, when it was removed, or when the value is empty or
// not text. Suggestions count, so a fresh email yields its suggested subject, not the fallback.
std::string inputText(const ordered_json& state, const ActionSpec& seed, const char* key, const std::string& fallback)
{
    for (const InputSpec& input : inputsOf(seed.kind)) {
        if (std::string(input.key) != key)
            continue;
        const auto value = currentValue(state, input);
        if (value && value->is_string() && !value->get<std::string>().empty())
            return value->get<std::string>();
    }
    return fallback;
}

// The text depends only on the subject and the note, so the same request yields the same email. A
// note becomes a paragraph of its own ahead of the closing; an empty one adds nothing.
std::string writtenEmail(const ordered_json& state, const ActionSpec& seed, const std::optional<std::string>& note)
{
    std::string text = "Hi,\n\nAbout \"" + inputText(state, seed, "subject", seed.title)
        + "\": Thursday works for me. Could you send the latest numbers before then?";
    if (note && !note->empty())
        text += "\n\n" + *note;
    return text + "\n\nBest,\nDemo";
}

// Only returns the text. It becomes the email's "body" input when the client saves it through
// saveActionInputs.
Reply writeEmailBody(SQLite::Database&, const ActionCall& call, ordered_json& state, bool&)
{
    if (call.seed->kind != ActionKind::email)
        return actionError(409, "not_email", "This action does not write an email.");
    return jsonReply(200, {{"body", writtenEmail(state, *call.seed, std::nullopt)}});
}

ordered_json actionMetricsBody(const RouteRequest& request, bool& valid)
{
    const auto body = objectBody(request);
    valid = body && body->contains("events") && (*body)["events"].is_array() && !(*body)["events"].empty();
    if (!valid)
        return {};
    for (const ordered_json& event : (*body)["events"]) {
        // The object test has to come first, because value() throws on anything that is not an
        // object. One unfit event makes the whole batch invalid, so nothing of it is stored.
        valid = valid && event.is_object() && event.value("event", ordered_json()) == "client"
            && event.contains("platform") && event["platform"].is_string();
    }
    return (*body)["events"];
}

Reply actionMetrics(Store& store, const RouteRequest& request)
{
    bool valid = false;
    const ordered_json events = actionMetricsBody(request, valid);
    if (!valid)
        return actionError(422, "invalid_metrics", "Metrics need client events.");
    // Each event becomes a row of its own, holding its full JSON text. The table is created when
    // the routes are added.
    store.withDatabase([&](SQLite::Database& db) {
        for (const ordered_json& event : events) {
            SQLite::Statement insert(db, "INSERT INTO action_metrics (user_id, event) VALUES (?, ?)");
            insert.bind(1, request.userId);
            insert.bind(2, event.dump());
            insert.exec();
        }
    });
    return jsonReply(200, {{"ok", true}});
}

// An email draft: the document appears in the asset shape while it is written, and a later step
// turns it "done" with its text or "failed", or it stays "processing" for ever, as scripted. A draft already written is answered
// with its body unless a new one is asked for.
class EmailDrafts {
public:
    EmailDrafts(ShapeLog& shapes, EmailDraftScript& script) : shapes_(shapes), script_(script) {}

    // The step only notes the asset rows; they go to the shape log and the script after onAction
    // has returned and the state is stored. A refused request, or one answered with a finished
    // draft, leaves both empty and touches neither.
    Reply request(Store& store, const RouteRequest& request) const
    {
        std::optional<ShapeLog::Row> writing;
        std::optional<ShapeLog::Row> finished;
        Reply reply = onAction(store, request, [&](SQLite::Database&, const ActionCall& call, ordered_json& state, bool& changed) {
            if (call.seed->kind != ActionKind::email)
                return actionError(409, "not_email", "This action does not write an email.");
            // Only a literal true asks for a new draft. After a failed or unfinished one, any
            // further request starts over with a new asset id and takes the next scripted outcome.
            const bool regenerate = call.body.value("regenerate", ordered_json()) == true;
            if (!regenerate && state.value("draftStatus", ordered_json()) == "done")
                return jsonReply(200, {{"assetId", state["draftAssetId"]}, {"status", "done"}, {"body", state["draftBody"]}});
            const std::string assetId = crypto::newId("asset-");
            const std::string now = internetNow();
            const auto note = bodyText(call.body, "note");
            writing = ShapeLog::Row{{"id", assetId}, {"assetType", "email"}, {"title", call.seed->title},
                {"content", std::nullopt}, {"taskId", call.seed->taskId}, {"actionId", call.seed->actionId},
                {"isFavorite", "false"}, {"processingStatus", "processing"}, {"createdAt", now}, {"updatedAt", now},
                {"deletedAt", std::nullopt}};
            const EmailDraftOutcome outcome = script_.take();
            state["draftAssetId"] = assetId;
            state["draftStatus"] = "processing";
            if (outcome == EmailDraftOutcome::done) {
                const std::string text = writtenEmail(state, *call.seed, note);
                // Holds just the columns that change, since it is applied as an update to the row
                // first written as "processing". The state is marked done at once, so a second
                // request gets the body even if the asset row has not been finished yet.
                finished = ShapeLog::Row{{"id", assetId}, {"content", text}, {"processingStatus", "done"}, {"updatedAt", now}};
                state["draftStatus"] = "done";
                state["draftBody"] = text;
            } else if (outcome == EmailDraftOutcome::failed) {
                finished = ShapeLog::Row{{"id", assetId}, {"processingStatus", "failed"}, {"updatedAt", now}};
                state["draftStatus"] = "failed";
            }
            changed = true;
            return jsonReply(200, {{"assetId", assetId}, {"status", "pending"}});
        });
        // The row has to exist before its finishing update can run, so it is written before that
        // update is handed to the script.
        if (writing)
            shapes_.upsert(request.userId, "Asset", *writing);
        if (finished)
            script_.hold(request.userId, std::move(*finished));
        return reply;
    }

private:
    // Kept by reference, and the route handler holds a copy of this object, so the shape log and
    // the script have to outlive the router.
    ShapeLog& shapes_;
    EmailDraftScript& script_;
};

// One or two ":"-separated pieces of 1 to 64 letters, digits or "-".
bool isResumeToken(const std::string& text)
{
    std::size_t pieces = 0;
    std::size_t start = 0;
    while (true) {
        // Without a further ":" find returns npos, and min turns that into the end of the text.
        // "task-1:act-2" gives two pieces and passes; "a:" fails on its empty second piece, and
        // "a:b:c" fails on the count of three.
        const std::size_t end = std::min(text.find(':', start), text.size());
        const std::string piece = text.substr(start, end - start);
        if (piece.empty() || piece.size() > 64
            || !std::all_of(piece.begin(), piece.end(), [](unsigned char c) { return std::isalnum(c) || c == '-'; }))
            return false;
        ++pieces;
        if (end == text.size())
            return pieces <= 2;
        start = end + 1;
    }
}

std::string queryEscaped(const std::string& text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string escaped;
    // The bytes must be unsigned: isalnum is undefined for negative values, and the shift below
    // would give a negative index. A ":" is 0x3A and comes out as "%3A".
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            escaped += char(c);
        } else {
            escaped += '%';
            escaped += hex[c >> 4];
            escaped += hex[c & 15];
        }
    }
    return escaped;
}

std::vector<std::string> splitScopes(const std::string& joined)
{
    std::vector<std::string> scopes;
    std::size_t start = 0;
    // Empty pieces are dropped, so "a,,b" gives two scopes and an empty text gives none. The last
    // piece ends at the text's size, which puts start one past it and ends the loop.
    while (start <= joined.size()) {
        const std::size_t end = std::min(joined.find(',', start), joined.size());
        if (end > start)
            scopes.push_back(joined.substr(start, end - start));
        start = end + 1;
    }
    return scopes;
}

} // namespace

// Stands in for the provider's consent page: it checks the request, lets the script decide the
// result and redirects back to the app. The result travels in the redirect's status, so a declined
// or failed connection is a 302 as well.
Reply actionGateConnectPage(Store& store, const RouteRequest& request, ConnectScript& script)
{
    const httplib::Request& http = request.http;
    const auto user = store.userForToken(http.get_param_value("access_token"));
    if (!user)
        return actionError(401, "unauthorized", "Sign in to continue.");
    const std::vector<std::string> scopes = splitScopes(http.get_param_value("scopes"));
    const std::string resume = http.get_param_value("resume");
    const std::string scheme = http.get_param_value("scheme");
    if (scopes.empty() || !isResumeToken(resume) || scheme.empty() || http.get_param_value("mobile") != "1")
        return actionError(400, "invalid_request", "The connect request is incomplete.");
    // Taken after the request is found complete, so a malformed one does not use up a scripted
    // outcome.
    const ConnectOutcome outcome = script.take();
    // Indexed by the number of the ConnectOutcome, so this order has to match the order of its
    // enumerators; a new one needs its word here too.
    static const char* statuses[] = {"success", "declined", "failed", "stale"};
    const std::string status = statuses[int(outcome)];
    if (outcome == ConnectOutcome::success) {
        store.withDatabase([&](SQLite::Database& db) {
            // One connection opens every seeded connect gate its scopes cover, not just the one
            // the user came from. The calendar scope opens both invitations, and the mail scope
            // opens "act-gate".
            for (const ActionSpec& seed : actionSpecs()) {
                if (!seed.gate || std::string(seed.gate) != "connect"
                    || std::find(scopes.begin(), scopes.end(), gateScope(seed)) == scopes.end())
                    continue;
                ordered_json state = loadState(db, *user, seed);
                state["connected"] = true;
                storeState(db, *user, seed, state);
            }
        });
    }
    Reply reply;
    reply.status = 302;
    // The resume token is handed back unchanged in meaning, so the app can find where it left off:
    // "task-1:act-2" goes out as "task-1%3Aact-2".
    reply.headers.emplace_back("Location", scheme + "://oauth/complete?provider=google&status=" + status
                                               + "&resume=" + queryEscaped(resume));
    reply.headers.emplace_back("Cache-Control", "no-store");
    return reply;
}


void ConnectScript::push(ConnectOutcome outcome)
{
    std::lock_guard lock(mutex_);
    outcomes_.push_back(outcome);
}

// Outcomes are used once each, in the order they were pushed. With none left the connection
// succeeds, so a server without a script behaves normally.
ConnectOutcome ConnectScript::take()
{
    std::lock_guard lock(mutex_);
    if (outcomes_.empty())
        return ConnectOutcome::success;
    const ConnectOutcome outcome = outcomes_.front();
    outcomes_.pop_front();
    return outcome;
}

void EmailDraftScript::push(EmailDraftOutcome outcome)
{
    std::lock_guard lock(mutex_);
    outcomes_.push_back(outcome);
}

// An empty queue means the draft gets written. Holding the lock over both the test and the pop
// keeps two requests from taking the same outcome.
EmailDraftOutcome EmailDraftScript::take()
{
    std::lock_guard lock(mutex_);
    if (outcomes_.empty())
        return EmailDraftOutcome::done;
    const EmailDraftOutcome outcome = outcomes_.front();
    outcomes_.pop_front();
    return outcome;
}

// Keeps the finishing update aside, with the user it belongs to, until finish is called; until
// then the asset stays "processing".
void EmailDraftScript::hold(std::string userId, ShapeLog::Row finish)
{
    std::lock_guard lock(mutex_);
    held_.emplace_back(std::move(userId), std::move(finish));
}

// Applies every held update and returns how many there were, so a second call straight after gives
// 0.
std::size_t EmailDraftScript::finish(ShapeLog& shapes)
{
    std::vector<std::pair<std::string, ShapeLog::Row>> due;
    {
        std::lock_guard lock(mutex_);
        // Swapping the list out under the lock means the shape log is called without holding it,
        // and an update held meanwhile waits for the next call.
        due.swap(held_);
    }
    for (const auto& [userId, row] : due)
        shapes.update(userId, "Asset", row);
    return due.size();
}

void ExecuteScript::push(ExecuteOutcome outcome)
{
    std::lock_guard lock(mutex_);
    outcomes_.push_back(outcome);
}

// With nothing scripted the execution succeeds. Only executeAction's final step calls this, so the
// queue advances once per attempt that got through all the checks.
ExecuteOutcome ExecuteScript::take()
{
    std::lock_guard lock(mutex_);
    if (outcomes_.empty())
        return ExecuteOutcome::succeeded;
    const ExecuteOutcome outcome = outcomes_.front();
    outcomes_.pop_front();
    return outcome;
}

// Records the title from which ownWordsAction later derives the action's kind.
void addOwnAction(Store& store, const std::string& userId, const std::string& taskId, const std::string& title)
{
    store.withDatabase([&](SQLite::Database& db) {
        // Creates the tables here as well, so this works whether or not the routes were added
        // first; IF NOT EXISTS makes the repeat do nothing.
        db.exec(operationalizationSchema);
        // A second call for the same user and task is ignored, so the first title stays.
        SQLite::Statement insert(db, "INSERT OR IGNORE INTO own_actions (user_id, task_id, title) VALUES (?, ?, ?)");
        insert.bind(1, userId);
        insert.bind(2, taskId);
        insert.bind(3, title);
        insert.exec();
    });
}

void addOperationalizationRoutes(Router& router, Store& store, ShapeLog& shapes, EmailDraftScript& drafts,
                                 ExecuteScript& executions)
{
    // The tables have to exist before the first request, because the steps read and write them
    // without creating them.
    store.withDatabase([](SQLite::Database& db) { db.exec(operationalizationSchema); });
    const std::string path = operationalizationPath;
    // Turns a step into a route handler that runs it through onAction. The store is captured by
    // reference and must live as long as the router; the step is moved into the handler.
    const auto on = [&store](ActionStep step) {
        return [&store, step = std::move(step)](const RouteRequest& request) { return onAction(store, request, step); };
    };
    router.add("POST", path, true, on(decideAction));
    router.add("PATCH", path, true, on(saveActionInputs));
    router.add("POST", path + "/confirm", true, on(confirmAction));
    router.add("POST", path + "/execute", true,
        on([&executions](SQLite::Database&, const ActionCall& call, ordered_json& state, bool& changed) {
            return executeAction(call, state, changed, executions);
        }));
    router.add("POST", path + "/guidance", true, on(askGuidance));
    router.add("PUT", path + "/guidance", true, on(saveActionGuidance));
    router.add("POST", path + "/email-body", true, on(writeEmailBody));
    // Does not go through the wrapper above, because EmailDrafts calls onAction itself and still
    // has asset rows to write after it returns.
    router.add("POST", path + "/email-draft", true,
        [&store, emailDrafts = EmailDrafts(shapes, drafts)](const RouteRequest& request) {
            return emailDrafts.request(store, request);
        });
    router.add("POST", "/api/private/mobile/actions/metrics", true,
        [&store](const RouteRequest& request) { return actionMetrics(store, request); });
}

} // namespace keldra::devserver
