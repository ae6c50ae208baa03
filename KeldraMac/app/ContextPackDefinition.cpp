#include "app/ContextPackDefinition.h"

namespace keldra {

namespace {

using Kind = ContextPackInputKind;
using Family = ContextPackFamily;

std::vector<ContextPackDefinition> makeCatalogue()
{
    const ContextPackInput counterpart{QStringLiteral("counterpart"), Kind::person, QStringLiteral("With"), true,
                                       QStringLiteral("the other person"), {}, std::nullopt};
    const std::vector<ContextPackInput> userInterview{
        {QStringLiteral("interviewee"), Kind::person, QStringLiteral("Interviewee"), true,
         QStringLiteral("the interviewee"), {}, std::nullopt},
        {QStringLiteral("company"), Kind::text, QStringLiteral("Company or role"), false,
         QStringLiteral("their company"), {}, std::nullopt},
        {QStringLiteral("researchQuestion"), Kind::text, QStringLiteral("What you want to learn"), false,
         QStringLiteral("their needs"), {}, std::nullopt}};
    const std::vector<ContextPackInput> jobInterview{
        {QStringLiteral("side"), Kind::choice, QStringLiteral("I'm the"), true, std::nullopt,
         {{QStringLiteral("candidate"), QStringLiteral("Candidate")},
          {QStringLiteral("interviewer"), QStringLiteral("Interviewer")}},
         QStringLiteral("candidate")},
        {QStringLiteral("company"), Kind::text, QStringLiteral("Company"), true, QStringLiteral("the company"), {},
         std::nullopt},
        {QStringLiteral("role"), Kind::text, QStringLiteral("Role"), true, QStringLiteral("the role"), {}, std::nullopt},
        {QStringLiteral("counterpart"), Kind::person, QStringLiteral("Interviewer or candidate"), false,
         QStringLiteral("the other person"), {}, std::nullopt}};

    auto pack = [](const char* id, int version, Family family, const char* label, const char* plural,
                   const char* symbol, bool offered, std::vector<ContextPackInput> inputs,
                   std::vector<QString> fields, std::optional<QString> variantInput = std::nullopt) {
        return ContextPackDefinition{QString::fromLatin1(id), version,     family,
                                     QString::fromLatin1(label), QString::fromLatin1(plural),
                                     QString::fromLatin1(symbol), offered, std::move(inputs),
                                     std::move(fields), std::move(variantInput)};
    };
    const QString title = QStringLiteral("title");
    const QString summary = QStringLiteral("summary");
    const QString actionItems = QStringLiteral("actionItems");
    const QString followUp = QStringLiteral("followUp");
    return {
        pack("meeting-notes", 1, Family::recording, "Meeting", "Meetings", "person.2.fill", true, {},
             {title, summary, "decisions", "discussion", actionItems, "openQuestions"}),
        pack("1-1-notes", 1, Family::recording, "1:1", "1:1s", "person.fill", true, {counterpart},
             {title, summary, "updates", "feedback", "concerns", actionItems, "nextTime"}),
        pack("standup", 1, Family::recording, "Stand-up", "Stand-ups", "list.bullet.rectangle.fill", true, {},
             {title, summary, "updates", "blockers", actionItems}),
        pack("user-interview", 1, Family::recording, "User interview", "User interviews",
             "bubble.left.and.text.bubble.right.fill", true, userInterview,
             {title, summary, "context", "problems", "currentWorkaround", "wouldValue", "surprises", "quotes",
              actionItems}),
        pack("job-interview", 2, Family::recording, "Job interview", "Job interviews", "briefcase.fill", true,
             jobInterview,
             {title, summary, "questionsAndAnswers", "roleInsights", actionItems, "theirNextSteps", "nextRoundPrep",
              "roleNeeds", "strengths", "concerns", "openQuestions", "recommendation"},
             QStringLiteral("side")),
        pack("quick-capture", 1, Family::recording, "Quick capture", "Quick captures", "bolt.fill", false, {},
             {title, summary, "mainPoints", actionItems, followUp}),
        pack("qa-session", 1, Family::recording, "QA session", "QA sessions", "bubble.left.and.bubble.right.fill",
             false, {}, {title, summary, "questions", "answers", actionItems, followUp}),
        pack("action-plan", 1, Family::recording, "Action plan", "Action plans", "checklist", false, {},
             {title, "goal", "successCriteria", summary, "steps", "timeline", "risks", actionItems, followUp}),
        pack("decision-record", 1, Family::recording, "Decision record", "Decision records",
             "point.topleft.down.to.point.bottomright.curvepath.fill", false, {},
             {title, "decision", summary, "context", "optionsConsidered", "rationale", "tradeoffs", actionItems,
              followUp}),
        pack("research-notes", 1, Family::recording, "Research notes", "Research notes", "book.fill", false, {},
             {title, summary, "keyFindings", "sources", "openQuestions", actionItems}),
        pack("idea-brainstorm", 1, Family::recording, "Brainstorm", "Brainstorms", "lightbulb.fill", false, {},
             {title, summary, "ideas", "variations", "risks", actionItems}),
        pack("interview-notes", 1, Family::recording, "Interview", "Interviews", "mic.fill", false, {},
             {title, summary, "keyTakeaways", "quotes", "painPoints", actionItems, followUp}),
        pack("design-doc", 1, Family::document, "Technical Design Document", "Technical Design Documents",
             "pencil.and.ruler", true, {}, {}),
        pack("prd", 1, Family::document, "Product Requirements Document", "Product Requirements Documents",
             "list.bullet.clipboard", true, {}, {}),
    };
}

} // namespace

const std::vector<ContextPackDefinition>& ContextPackDefinition::catalogue()
{
    static const std::vector<ContextPackDefinition> packs = makeCatalogue();
    return packs;
}

const ContextPackDefinition* ContextPackDefinition::byId(const QString& id)
{
    static const std::map<QString, const ContextPackDefinition*> index = [] {
        std::map<QString, const ContextPackDefinition*> packs;
        for (const ContextPackDefinition& pack : catalogue())
            packs.emplace(pack.id, &pack);
        return packs;
    }();
    const auto found = index.find(id);
    return found == index.end() ? nullptr : found->second;
}

} // namespace keldra
