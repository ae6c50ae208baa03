/*
 * Checks how Codex replies are decoded and folded into groups under the questions they belong to,
 * using records built by hand and no service. Decoding drives the grouping: text that parses as an
 * answer becomes the group's answer, a JSON object without an answer is kept as the raw final
 * text, and other text stays among the progress lines. Status labels and notes are derived
 * separately, from the state and detail of the question's row.
 */
#include "codebase/CodexQuestionGroup.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using Kind = CodexQuestionGroup::Status::Kind;

// A null investigation leaves the record's investigation id unset, which is how a reply that
// belongs to no question is made. The id is optional and serves to order replies that share the
// same time.
CodexReplyRecord reply(const char* investigation, std::int64_t atMs, const QString& text, std::optional<std::int64_t> id = {})
{
    CodexReplyRecord record;
    record.id = id;
    record.investigationId = investigation ? std::optional(QString::fromLatin1(investigation)) : std::nullopt;
    record.text = text;
    record.atMs = atMs;
    return record;
}

// Fills the record by position, so a change in the order of its fields must be followed here.
CodexQuestionRecord question(const char* investigation, const char* state, std::optional<std::int64_t> askedAtMs,
                             std::optional<QString> detail = {})
{
    return {QString::fromLatin1(investigation), QStringLiteral("run-1"), QStringLiteral("Where is it?"),
            QString::fromLatin1(state), detail,
            askedAtMs, std::nullopt};
}

TEST(CodexAnswerTest, DecodesLenientlyAndTakesOnlyLinesThatFit64Bits)
{
    // Each citation tries one rule for the line number. 12 is kept, 12.5 is not whole, 1e300 is
    // far too large, and 9223372036854775808 is 2^63, one more than a signed 64-bit integer holds.
    // 12.0 is whole and becomes 12. The sixth citation has no path and is dropped, which leaves
    // five.
    const auto answer = CodexAnswer::parse(QStringLiteral(
        R"({"answer":"In the planner.","findings":[{"kind":"observed","citations":[{"path":"a.c","line":12,"symbol":"main"},)"
        R"({"path":"b.c","line":12.5},{"path":"c.c","line":1e300},{"path":"d.c","line":9223372036854775808},)"
        R"({"path":"e.c","line":12.0},{"line":3}]}],"unknowns":["u",1],"questionsForKeldra":["q1",2,"q2"]})"));
    ASSERT_TRUE(answer);
    // A missing status decodes as an empty string and does not make the answer fail.
    EXPECT_EQ(answer->status, QString());
    ASSERT_EQ(answer->findings.size(), 1u);
    const auto& cited = answer->findings[0].citations;
    ASSERT_EQ(cited.size(), 5u);
    EXPECT_EQ(cited[0].label(), QStringLiteral("a.c:12 main"));
    EXPECT_EQ(cited[1].line, std::nullopt);
    EXPECT_EQ(cited[2].line, std::nullopt);
    EXPECT_EQ(cited[3].line, std::nullopt);
    EXPECT_EQ(cited[4].line, 12);
    // The two lists treat a stray number differently: ["u",1] is given up as a whole, while
    // ["q1",2,"q2"] loses only the number.
    EXPECT_TRUE(answer->unknowns.isEmpty());
    EXPECT_EQ(answer->questions, (QStringList{QStringLiteral("q1"), QStringLiteral("q2")}));

    // Rejected in turn: text that does not begin with the brace, an answer that is not a string,
    // broken JSON, and JSON whose top level is an array.
    for (const char* notAnswer : {R"( {"answer":"x"})", R"({"answer":1})", "{nope", "[1]"})
        EXPECT_EQ(CodexAnswer::parse(QString::fromLatin1(notAnswer)), std::nullopt) << notAnswer;
    // Unusable findings do not spoil the answer itself; the list just comes out empty.
    EXPECT_TRUE(CodexAnswer::parse(QStringLiteral(R"({"answer":"x","findings":[{},1]})"))->findings.empty());
}

TEST(CodexQuestionGroupTest, GroupsRepliesUnderTheirQuestionsNewestFirst)
{
    const std::vector<CodexQuestionRecord> questions{question("inv-old", "answered", 1000),
                                                     question("inv-new", "not_delivered", 5000),
                                                     question("inv-none", "working", std::nullopt)};
    // The two replies at 1200 are given with id 2 before id 1, so only sorting by id within the
    // same time can put them right.
    const std::vector<CodexReplyRecord> replies{
        reply("inv-old", 1200, QStringLiteral("Reading the planner."), 2),
        reply("inv-old", 1200, QStringLiteral("Looking at steps."), 1),
        reply("inv-old", 1300, QStringLiteral(R"({"answer":"In the planner."})")),
        reply("inv-old", 1400, QStringLiteral("{broken")),
        reply("inv-new", 5100, QStringLiteral(R"({"status":"answered"})")),
        reply("inv-orphan", 3000, QStringLiteral("Earlier work.")),
        reply(nullptr, 9000, QStringLiteral("Nobody's.")),
    };
    // Groups come newest first: inv-new at 5000, inv-orphan at 3000 from its reply as it has no
    // question, inv-old at 1000, and inv-none last because it has no time. The reply without an
    // investigation makes no group despite its time of 9000.
    const std::vector<CodexQuestionGroup> groups = CodexQuestionGroup::build(questions, replies);
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].id, QStringLiteral("inv-new"));
    EXPECT_EQ(groups[1].id, QStringLiteral("inv-orphan"));
    EXPECT_EQ(groups[2].id, QStringLiteral("inv-old"));
    EXPECT_EQ(groups[3].id, QStringLiteral("inv-none"));

    // The text is a JSON object but holds no answer, so it is shown raw and does not count as
    // progress.
    EXPECT_EQ(groups[0].rawFinal->text, QStringLiteral(R"({"status":"answered"})"));
    EXPECT_TRUE(groups[0].progress.empty());
    EXPECT_EQ(groups[0].status.note(), QStringLiteral("Keldra did not accept this answer, so the draft never saw it."));
    EXPECT_EQ(groups[1].status.label(), QStringLiteral("Earlier"));
    EXPECT_EQ(groups[1].askedAt, QDateTime::fromMSecsSinceEpoch(3000, Qt::UTC));
    EXPECT_EQ(groups[2].answer->answer, QStringLiteral("In the planner."));
    // The decoded answer is left out of the progress. What remains is id 1, id 2 and the broken
    // text, in order of time.
    ASSERT_EQ(groups[2].progress.size(), 3u);
    EXPECT_EQ(groups[2].progress[0].text, QStringLiteral("Looking at steps."));
    EXPECT_EQ(groups[2].progress[2].text, QStringLiteral("{broken"));
    EXPECT_EQ(groups[3].askedAt, std::nullopt);
}

TEST(CodexQuestionGroupTest, StatusComesFromTheRowsStateExactly)
{
    // States match by exact spelling, so "Working" with a capital is unknown and falls to failed.
    // Without a detail the state itself fills the note, and with one the detail does. For
    // not_delivered the detail follows a colon; for partial there is no note at all.
    const struct {
        const char* state;
        std::optional<QString> detail;
        Kind kind;
        std::optional<QString> note;
    } cases[] = {
        {"needs_context", {}, Kind::needsContext, QStringLiteral("Codex needs a decision from you before it can answer.")},
        {"not_delivered", QStringLiteral("Keldra could not be reached."), Kind::notDelivered,
         QStringLiteral("Keldra did not accept this answer, so the draft never saw it: Keldra could not be reached.")},
        {"Working", {}, Kind::failed, QStringLiteral("Codex could not answer: Working")},
        {"failed", QStringLiteral("Codex quit."), Kind::failed, QStringLiteral("Codex could not answer: Codex quit.")},
        {"late", {}, Kind::late,
         QStringLiteral("Codex answered after the draft had stopped waiting, so this answer is not in the draft.")},
        {"partial", {}, Kind::partial, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto status = CodexQuestionGroup::Status::of(QString::fromLatin1(c.state), c.detail);
        EXPECT_EQ(status.kind, c.kind) << c.state;
        EXPECT_EQ(status.note(), c.note) << c.state;
    }
}

} // namespace
} // namespace keldra
