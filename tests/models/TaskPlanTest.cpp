/*
 * Decodes plans, prompts, step edits and stance records from literal JSON, then checks both the
 * values and the diagnostics written on the way. A test that looks at diagnostics opens an
 * OutputCapture before decoding and reads the lines back through safeDecodeReports, so the capture
 * has to exist first. The decodePlan helpers supply a valid header, which lets a case spell out
 * just the member it is about. One test also installs a collecting remote log, to compare what the
 * console shows with what is shipped. Encoding is covered by comparing the written bytes.
 */
#include "RecordDecoding.h"

#include "api/models/PlanEditsBody.h"
#include "api/models/StanceProposal.h"
#include "api/models/StanceRequest.h"
#include "api/models/TaskPlan.h"
#include "logging/RemoteLog.h"
#include "support/SplitRemoteLog.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <mutex>

using namespace keldra;
using namespace keldra::test;

namespace {

// What reaches the remote log, collected on its worker threads.
class RemoteEntries final : public SplitRemoteLog {
public:
    // Keeps the message text and drops the level and the other arguments. It can run while a test
    // thread reads the list, so the append takes the lock.
    void logged(Level, const QString& message, const QString&, const std::optional<QString>&) override
    {
        const std::lock_guard lock(mutex_);
        messages_.push_back(message);
    }

    // Returns copies in arrival order, so the result stays usable after the lock is released, and
    // an empty list when nothing matches. Wait for the thread pool before calling it, or an entry
    // still on its way is missed.
    QStringList startingWith(const QString& lead) const
    {
        const std::lock_guard lock(mutex_);
        QStringList found;
        for (const QString& message : messages_) {
            if (message.startsWith(lead))
                found.push_back(message);
        }
        return found;
    }

private:
    // Mutable because startingWith is const and still has to lock.
    mutable std::mutex mutex_;
    QStringList messages_;
};

// A bare member without outer braces; decodePlan adds those and pastes further members behind it.
constexpr char header[] = R"("header":{"title":"T","context":"C","importance":"I"})";

// The text is pasted straight after the header, so it must be empty or begin with a comma:
// `,"actions":[]` gives `{"header":{...},"actions":[]}`.
TaskPlan decodePlan(const std::string& members)
{
    // The temporary string lives until the end of the full expression, so the pointer from c_str()
    // holds for the whole decode.
    return decodeRecord<TaskPlan>(("{" + std::string(header) + members + "}").c_str());
}

// A plan with an empty action list, so that only the given members can report.
TaskPlan decodePlanWithoutActions(const std::string& members)
{
    // A missing list would add its own "is not an array" line to the capture and throw off the
    // exact line counts in the tests that use this helper.
    return decodePlan(R"(,"actions":[])" + members);
}

// Two members are there to show tolerance: generatedAt holds "yesterday" and comes back as that
// same text, not parsed as a date, and the key "unknown" is ignored. Neither may leave a report.
TEST(TaskPlanTest, ReadsAWholePlan)
{
    OutputCapture output;
    const auto plan = decodeRecord<TaskPlan>(R"({"taskId":"t1","generatedAt":"yesterday",
        "header":{"title":"T","context":"C","importance":"I","costOfInaction":"K"},
        "actions":[{"id":"a1","type":"email","title":"Reply","description":"D","isRecommended":true}],
        "actionPrompts":{"a1":{"actionId":"a1","agentTarget":"writer","rawPromptText":"R",
            "prompt":{"instruction":"Do","contextPoints":[{"label":"L","content":"X","sourceQuote":"Q"}],
                      "delegates":["d"],"outputRequirements":["o"]},
            "mentions":{"people":[{"name":"Dana"}],"documents":[{"display":"Brief"}]}}},
        "actionAssets":{"a1":"asset-1"},
        "stepEdits":{"a1":{"type":"brief","instruction":"I","stance":{"option":"O","text":"T"},"requirements":["r"]}},
        "unknown":1})");
    EXPECT_TRUE(safeDecodeReports(output).isEmpty());
    EXPECT_EQ(plan.taskId, "t1");
    EXPECT_EQ(plan.generatedAt, "yesterday");
    EXPECT_EQ(plan.header, (TaskPlanHeader{"T", "C", "I", "K"}));
    // An ASSERT, because the next check indexes the first element and must not run on an empty
    // list.
    ASSERT_EQ(plan.actions.size(), 1u);
    EXPECT_EQ(plan.actions[0], (TaskPlanAction{"a1", TaskActionType::email, "Reply", "D", true}));
    const TaskActionPrompt& prompt = plan.actionPrompts->at("a1");
    EXPECT_EQ(prompt.prompt->contextPoints->at(0), (ContextPoint{"L", "X", "Q"}));
    EXPECT_EQ(prompt.mentions->people->at(0).name, "Dana");
    EXPECT_EQ(prompt.rawPromptText, "R");
    EXPECT_EQ(plan.actionAssets->at("a1"), "asset-1");
    const PlanStepEdits& edits = plan.stepEdits->at("a1");
    EXPECT_EQ(edits.stance, (StepStance{"O", "T"}));
    EXPECT_EQ(edits.requirements, std::vector<QString>{"r"});
}

// A plan fails when the header is missing, when the header lacks its importance, or when the JSON
// is not an object. Trouble in other members is repaired instead.
TEST(TaskPlanTest, OnlyTheHeaderFailsAPlan)
{
    OutputCapture output;
    for (const char* text : {R"({"taskId":"t"})", R"({"header":{"title":"T","context":"C"}})", "[]"})
        EXPECT_FALSE(tryDecodeRecord<TaskPlan>(text)) << text;
    const QStringList lines = safeDecodeReports(output);
    // Two lines for three failures: at least one of these inputs is rejected without a report of
    // its own.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("[SafeDecode] TaskPlan — REQUIRED field \"header\" failed to decode as TaskPlanHeader: "));

    // A null taskId and an absent generatedAt both read as an empty string, so callers cannot tell
    // the two apart.
    const auto plan = decodeRecord<TaskPlan>(R"({"taskId":null,"header":{"title":"T","context":"C","importance":"I"}})");
    EXPECT_EQ(plan.taskId, "");
    EXPECT_EQ(plan.generatedAt, "");
}

// Covers three levels of repair: the list as a whole, a single element, and a single field within
// an element.
TEST(TaskPlanTest, ActionsSkipWhatTheyCannotReadWithDefaults)
{
    struct Case {
        const char* actions;
        std::size_t count;
        QStringList reports;
    };
    // A missing list and a list of the wrong type give the same result and the same line. In the
    // third case the element 7 at index 2 is dropped, leaving a, b and d; the report gives the
    // index in the incoming array, not in the result.
    const std::vector<Case> cases = {
        {"", 0, {"[SafeDecode] TaskPlan — Field \"actions\" is not an array, returning []"}},
        {R"(,"actions":"x")", 0, {"[SafeDecode] TaskPlan — Field \"actions\" is not an array, returning []"}},
        {R"(,"actions":[{"id":"a"},{"id":"b"},7,{"id":"d"}])", 3,
         {"[SafeDecode] TaskPlan — Array[2] in \"actions\" failed to decode as TaskPlanAction, skipping"}},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case, since the reports are compared as a complete list and
        // lines of an earlier case would break that.
        OutputCapture output;
        const auto plan = decodePlan(c.actions);
        EXPECT_EQ(plan.actions.size(), c.count) << c.actions;
        EXPECT_EQ(safeDecodeReports(output), c.reports) << c.actions;
    }

    OutputCapture output;
    // Four ways to arrive at a type: the number 5 falls back to brief and is reported, the unknown
    // word "Memo" falls back to brief silently, "SLIDES" is accepted despite its capitals, and the
    // empty object shows the default title and id.
    const auto plan = decodePlan(R"(,"actions":[{"type":5},{"type":"Memo"},{"type":"SLIDES"},{}])");
    ASSERT_EQ(plan.actions.size(), 4u);
    EXPECT_EQ(plan.actions[0].type, TaskActionType::brief);
    EXPECT_EQ(plan.actions[1].type, TaskActionType::brief);
    EXPECT_EQ(plan.actions[2].type, TaskActionType::slides);
    EXPECT_EQ(plan.actions[3].title, "Untitled action");
    // An absent id is replaced by a generated one of 36 characters without lower-case letters.
    EXPECT_NE(plan.actions[3].id, plan.actions[2].id);
    EXPECT_EQ(plan.actions[3].id, plan.actions[3].id.toUpper());
    EXPECT_EQ(plan.actions[3].id.size(), 36);
    // Two decodes of the same JSON yield different ids, so plans with actions that lack an id do
    // not compare equal. These decodes write to the same capture as the one above, so the single
    // line expected below also proves that filling in defaults is silent.
    EXPECT_NE(decodePlan(R"(,"actions":[{}])").actions[0].id, decodePlan(R"(,"actions":[{}])").actions[0].id);
    const QStringList lines = safeDecodeReports(output);
    ASSERT_EQ(lines.size(), 1) << "only the mistyped type is reported";
    EXPECT_TRUE(lines[0].startsWith("[SafeDecode] TaskPlanAction — Field \"type\" failed to decode as TaskActionType: "));
}

// The map is first decoded in one go. If that fails, its entries are tried one at a time and the
// readable ones kept; if none is left, the field is absent rather than an empty map.
TEST(TaskPlanTest, PromptsAreRetriedEntryByEntry)
{
    struct Case {
        const char* prompts;
        // No value means the plan has no map at all, which is different from a map without keys.
        std::optional<std::vector<QString>> keys;
        bool retried;
    };
    // With a good "a" and a bad "b" the retry keeps a. With two bad entries nothing survives, so
    // the map is absent. An array also goes through the retry line although it has no keyed
    // entries, while a missing or null member is plain absence and starts no retry.
    const std::vector<Case> cases = {
        {"", std::nullopt, false},
        {R"(,"actionPrompts":null)", std::nullopt, false},
        {R"(,"actionPrompts":{"a":{"actionId":"a"},"b":"x"})", std::vector<QString>{"a"}, true},
        {R"(,"actionPrompts":{"a":"x","b":3})", std::nullopt, true},
        {R"(,"actionPrompts":["x"])", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prompts);
        OutputCapture output;
        const auto plan = decodePlanWithoutActions(c.prompts);
        std::optional<std::vector<QString>> keys;
        if (plan.actionPrompts) {
            keys.emplace();
            for (const auto& [key, prompt] : *plan.actionPrompts)
                keys->push_back(key);
        }
        EXPECT_EQ(keys, c.keys);
        const QStringList retries = output.linesStartingWith("[TaskPlan] actionPrompts whole-dict decode failed, "
                                                             "trying entry-by-entry: ");
        // The retry line appears once per decode, however many entries turn out bad: the case with
        // two bad entries still expects one.
        EXPECT_EQ(retries.size(), c.retried ? 1 : 0);
    }

    OutputCapture output;
    auto remote = std::make_shared<RemoteEntries>();
    // Installed just for the next decode; the local shared pointer keeps the collected entries
    // readable after the log is taken out again.
    RemoteLog::install(remote);
    decodePlanWithoutActions(R"(,"actionPrompts":{"a":{"actionId":"a"},"b":"dana@example.com"})");
    // Entries are delivered on pool threads, so the check on shipped messages would race with them
    // without this wait.
    QThreadPool::globalInstance()->waitForDone();
    // The installed log is global state; leaving it in place would send the output of later tests
    // to this object.
    RemoteLog::install(nullptr);
    const QStringList lines = safeDecodeReports(output);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("[SafeDecode] TaskPlan.actionPrompts[b] — Failed to decode TaskActionPrompt: "));
    EXPECT_TRUE(lines[0].endsWith("\nJSON preview: \"dana@example.com\"")) << "the console shows what failed";
    const QStringList shipped = remote->startingWith("[SafeDecode] TaskPlan.actionPrompts[b]");
    ASSERT_EQ(shipped.size(), 1);
    // The count covers the JSON text: 16 characters of the value plus its two quotes make 18.
    EXPECT_TRUE(shipped[0].endsWith("\nJSON preview: (withheld, 18 bytes)")) << "an address never leaves the machine";
}

// How far a fault spreads depends on where it sits. A bad context point removes the whole prompt
// detail, and a bad person removes the people list but not the documents beside it. The asset and
// edit maps have no entry-by-entry retry, so a single bad value costs the good entry "a" in
// stepEdits as well.
TEST(TaskPlanTest, BadPartsOfAPromptOrAnEditLeaveOnlyThatPartAbsent)
{
    OutputCapture output;
    const auto plan = decodePlanWithoutActions(R"(,"actionPrompts":{"a":{"actionId":"a","prompt":{"contextPoints":[{"content":"x"}]},
        "mentions":{"people":[{"name":1}],"documents":[{"display":"D"}]}}},
        "actionAssets":{"a":5},
        "stepEdits":{"a":{"instruction":"ok"},"b":{"requirements":"not a list"}})");
    const TaskActionPrompt& prompt = plan.actionPrompts->at("a");
    EXPECT_FALSE(prompt.prompt);
    EXPECT_FALSE(prompt.mentions->people);
    EXPECT_EQ(prompt.mentions->documents->size(), 1u);
    EXPECT_FALSE(plan.actionAssets);
    EXPECT_FALSE(plan.stepEdits) << "one bad entry drops the whole map";

    const QStringList lines = safeDecodeReports(output);
    // One line per lost part, checked by index, so the order in which the decoders visit their
    // fields is part of what is tested.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("[SafeDecode] TaskActionPrompt — Field \"prompt\" failed to decode as ActionPromptDetail: "));
    EXPECT_TRUE(lines[1].startsWith("[SafeDecode] ActionMentions — Field \"people\" failed to decode as Array<PersonMention>: "));
    EXPECT_TRUE(lines[2].startsWith("[SafeDecode] TaskPlan — Field \"actionAssets\" failed to decode as Dictionary<String, String>: "));
    EXPECT_TRUE(lines[3].startsWith("[SafeDecode] TaskPlan — Field \"stepEdits\" failed to decode as Dictionary<String, PlanStepEdits>: "));
}

// Absent members are left out and never written as null. The texts are compared byte for byte, so
// key order counts too.
TEST(TaskPlanTest, EditsAndRequestsWriteOnlyWhatIsPresent)
{
    PlanStepEdits instructionOnly;
    instructionOnly.instruction = "Do";
    PlanStepEdits stanceText;
    stanceText.stance = StepStance{std::nullopt, "Warm"};

    // An absent steps map writes nothing, but a present and empty one writes `"steps":{}`, so the
    // two stay distinct for the receiver. The regenerate flag is not optional and is written even
    // when false.
    const std::vector<std::pair<QByteArray, QByteArray>> cases = {
        {encodeRecord(PlanEditsBody{}), "{}"},
        {encodeRecord(PlanEditsBody{PlanHeaderEdits{std::nullopt, "High", std::nullopt}, std::nullopt}),
         R"({"header":{"importance":"High"}})"},
        {encodeRecord(PlanEditsBody{std::nullopt, std::map<QString, PlanStepEdits>{}}), R"({"steps":{}})"},
        {encodeRecord(PlanEditsBody{PlanHeaderEdits{"C", "I", "K"},
                                    std::map<QString, PlanStepEdits>{{"a1", instructionOnly}, {"a2", stanceText}}}),
         R"({"header":{"context":"C","importance":"I","costOfInaction":"K"},"steps":{"a1":{"instruction":"Do"},"a2":{"stance":{"text":"Warm"}}}})"},
        {encodeRecord(instructionOnly), R"({"instruction":"Do"})"},
        {encodeRecord(StanceRequest{}), R"({"regenerate":false})"},
        {encodeRecord(StanceRequest{"a1", "email", true}), R"({"actionId":"a1","documentType":"email","regenerate":true})"},
    };
    for (const auto& [encoded, expected] : cases)
        EXPECT_EQ(encoded, expected);
}

// Unlike a plan, a proposal is not repaired: a stance without its summary, a missing reused flag,
// or an investigation of the wrong type fails the whole record. An absent investigation is
// accepted.
TEST(TaskPlanTest, StanceProposalsDecodeStrictly)
{
    const auto proposal = decodeRecord<StanceProposal>(
        R"({"stances":[{"label":"Direct","summary":"Short"}],"reused":true,"documentType":"email"})");
    ASSERT_EQ(proposal.stances.size(), 1u);
    EXPECT_EQ(proposal.stances[0], (StanceOption{"Direct", "Short"}));
    EXPECT_FALSE(proposal.investigation);
    for (const char* text : {R"({"stances":[{"label":"L"}],"reused":true,"documentType":"e"})",
                             R"({"stances":[],"documentType":"e"})",
                             R"({"stances":[],"reused":true,"documentType":"e","investigation":"no"})"})
        EXPECT_FALSE(tryDecodeRecord<StanceProposal>(text)) << text;
}

} // namespace
