/*
 * Holds a fixed catalogue of context packs and answers lookups from it. The catalogue is built on
 * first use and then stays unchanged; the index by id and the two recording lists are derived from
 * it once each and hold pointers into it. These pointers stay valid because the vector is static
 * and handed out only as const. The rest turns the family and input kind enums into stored texts
 * and back, and hashes packs field by field, down to their inputs and options.
 */
#include "app/ContextPackDefinition.h"

#include <QHash>

#include <map>

namespace keldra {

namespace {

using Kind = ContextPackInputKind;
using Family = ContextPackFamily;

std::vector<ContextPackDefinition> makeCatalogue()
{
    // Inputs are filled by position: key, kind, label, required, fallback, options, default
    // option. Swapping two neighbours of the same type would still compile.
    const ContextPackInput counterpart{QStringLiteral("counterpart"), Kind::person, QStringLiteral("With"), true,
                                       QStringLiteral("the other person"), {}, std::nullopt};
    const std::vector<ContextPackInput> userInterview{
        {QStringLiteral("interviewee"), Kind::person, QStringLiteral("Interviewee"), true,
         QStringLiteral("the interviewee"), {}, std::nullopt},
        {QStringLiteral("company"), Kind::text, QStringLiteral("Company or role"), false,
         QStringLiteral("their company"), {}, std::nullopt},
        {QStringLiteral("researchQuestion"), Kind::text, QStringLiteral("What you want to learn"), false,
         QStringLiteral("their needs"), {}, std::nullopt}};
    // The choice has no fallback text but a default, which has to be the id of one of its options.
    // Its key is also the variant input named by the job interview pack below, so the two must
    // change together.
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

    // Texts are read as Latin-1, so a character outside that set would come out garbled. Only a
    // pack whose variant depends on an input passes the last argument.
    auto pack = [](const char* id, int version, Family family, const char* label, const char* plural,
                   const char* symbol, bool offered, std::vector<ContextPackInput> inputs,
                   std::vector<QString> fields, std::optional<QString> variantInput = std::nullopt) {
        return ContextPackDefinition{QString::fromLatin1(id), version,     family,
                                     QString::fromLatin1(label), QString::fromLatin1(plural),
                                     QString::fromLatin1(symbol), offered, std::move(inputs),
                                     std::move(fields), std::move(variantInput)};
    };
    // Field keys used by several packs are named once, so that their spelling cannot drift apart.
    // The first three occur in every recording pack, the fourth only in some.
    const QString title = QStringLiteral("title");
    const QString summary = QStringLiteral("summary");
    const QString actionItems = QStringLiteral("actionItems");
    const QString followUp = QStringLiteral("followUp");
    // The lists derived from the catalogue keep this order. Ids must be unique, since byId() would
    // find only the first of two equal ones. Document packs carry neither inputs nor fields.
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

// Returns pointers, not copies, so a pack found here is the same object that byId() returns.
std::vector<const ContextPackDefinition*> recordingPacksWhere(bool onlyOffered)
{
    std::vector<const ContextPackDefinition*> packs;
    for (const ContextPackDefinition& pack : ContextPackDefinition::catalogue()) {
        // With onlyOffered set, five of the twelve recording packs pass; without it all twelve do.
        // Document packs never pass, offered or not.
        if (pack.family == Family::recording && (pack.offered || !onlyOffered))
            packs.push_back(&pack);
    }
    return packs;
}

// Optional texts hash their presence too, so that none and "" differ.
size_t hashOptional(const std::optional<QString>& value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}

} // namespace

namespace context_pack_family {

QString toRaw(ContextPackFamily family)
{
    return family == ContextPackFamily::document ? QStringLiteral("document") : QStringLiteral("recording");
}

// Tries each family against toRaw(), so both directions share one spelling. The match is exact:
// "document" is found, "Document" gives none.
std::optional<ContextPackFamily> fromRaw(const QString& raw)
{
    for (const auto family : {ContextPackFamily::recording, ContextPackFamily::document}) {
        if (raw == toRaw(family))
            return family;
    }
    return std::nullopt;
}

} // namespace context_pack_family

namespace context_pack_input_kind {

QString toRaw(ContextPackInputKind kind)
{
    switch (kind) {
    case ContextPackInputKind::person:
        return QStringLiteral("person");
    case ContextPackInputKind::text:
        return QStringLiteral("text");
    case ContextPackInputKind::choice:
        return QStringLiteral("choice");
    }
    // Reached only by a value outside the enum, which gives a null string. Without a default case,
    // compilers can warn when a new kind is not handled above.
    return {};
}

std::optional<ContextPackInputKind> fromRaw(const QString& raw)
{
    // A new kind has to be added to this list too, or its text would be written by toRaw() and not
    // read back.
    for (const auto kind : {ContextPackInputKind::person, ContextPackInputKind::text, ContextPackInputKind::choice}) {
        if (raw == toRaw(kind))
            return kind;
    }
    return std::nullopt;
}

} // namespace context_pack_input_kind

const std::vector<ContextPackDefinition>& ContextPackDefinition::catalogue()
{
    // Initialised once, even when several threads ask first at the same time, and kept until the
    // program ends.
    static const std::vector<ContextPackDefinition> packs = makeCatalogue();
    return packs;
}

const ContextPackDefinition* ContextPackDefinition::byId(const QString& id)
{
    // The keys are copies of the ids, while the values point into the catalogue. Asking for the
    // catalogue here builds it first if need be.
    static const std::map<QString, const ContextPackDefinition*> index = [] {
        std::map<QString, const ContextPackDefinition*> packs;
        // emplace() keeps the entry already there, so the first pack with an id wins.
        for (const ContextPackDefinition& pack : catalogue())
            packs.emplace(pack.id, &pack);
        return packs;
    }();
    const auto found = index.find(id);
    // An unknown id gives null, so callers must check before they use the pack. The comparison is
    // case-sensitive: "prd" is found, "PRD" is not.
    return found == index.end() ? nullptr : found->second;
}

const std::vector<const ContextPackDefinition*>& ContextPackDefinition::offeredRecordingPacks()
{
    // Built once from the constant catalogue, so repeated calls return the same vector and the
    // caller may keep the reference.
    static const std::vector<const ContextPackDefinition*> packs = recordingPacksWhere(true);
    return packs;
}

const std::vector<const ContextPackDefinition*>& ContextPackDefinition::recordingPacks()
{
    static const std::vector<const ContextPackDefinition*> packs = recordingPacksWhere(false);
    return packs;
}

size_t qHash(const ContextPackInputOption& option, size_t seed) noexcept
{
    return qHashMulti(seed, option.id, option.label);
}

size_t qHash(const ContextPackInput& input, size_t seed) noexcept
{
    // Each step feeds its result into the next as the seed, so the hash depends on all fields and
    // on their order. The enum is hashed as its integer value.
    seed = qHashMulti(seed, input.key, int(input.kind), input.label, input.required);
    seed = hashOptional(input.fallback, seed);
    // Runs the options through their own qHash() in sequence, so the same options in another order
    // hash differently.
    seed = qHashRange(input.options.begin(), input.options.end(), seed);
    return hashOptional(input.defaultOption, seed);
}

size_t qHash(const ContextPackDefinition& pack, size_t seed) noexcept
{
    seed = qHashMulti(seed, pack.id, pack.version, int(pack.family), pack.label, pack.plural, pack.symbol, pack.offered);
    // Reaches the hash of every input and, through it, of every option, so a changed option label
    // changes the hash of the pack. The results are computed anew on each call, not stored.
    seed = qHashRange(pack.inputs.begin(), pack.inputs.end(), seed);
    seed = qHashRange(pack.fields.begin(), pack.fields.end(), seed);
    return hashOptional(pack.variantInput, seed);
}

} // namespace keldra
