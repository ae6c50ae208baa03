/*
 * Checks the catalogue of context packs: its entries in order, the lookup by id, the recording
 * lists, the inputs packs ask for, and equality and hashing. One test compares the whole catalogue
 * with a literal table by position; the others reach packs through byId or the list functions, so
 * they rest on the same entries. The catalogue is read here and not changed: the edits in the
 * equality test go to copies. Adding, moving or renaming a pack means changing the table and often
 * the literal id lists and the recording count too.
 */
#include "app/ContextPackDefinition.h"

#include <gtest/gtest.h>

#include <QStringList>


using namespace keldra;

namespace {

// Turns a list of packs into their ids, so that order and membership are checked with one
// comparison. The pointers are followed unchecked: a null entry is not allowed.
QStringList idsOf(const std::vector<const ContextPackDefinition*>& packs)
{
    QStringList ids;
    for (const ContextPackDefinition* pack : packs)
        ids << pack->id;
    return ids;
}

TEST(ContextPacksTest, CatalogueInOrderWithVersionsFamiliesAndFields)
{
    const struct {
        const char* id;
        int version;
        ContextPackFamily family;
        const char* label;
        const char* plural;
        bool offered;
        int fieldCount;
        const char* lastField;
    } expected[] = {
        {"meeting-notes", 1, ContextPackFamily::recording, "Meeting", "Meetings", true, 6, "openQuestions"},
        {"1-1-notes", 1, ContextPackFamily::recording, "1:1", "1:1s", true, 7, "nextTime"},
        {"standup", 1, ContextPackFamily::recording, "Stand-up", "Stand-ups", true, 5, "actionItems"},
        {"user-interview", 1, ContextPackFamily::recording, "User interview", "User interviews", true, 9, "actionItems"},
        {"job-interview", 2, ContextPackFamily::recording, "Job interview", "Job interviews", true, 12, "recommendation"},
        {"quick-capture", 1, ContextPackFamily::recording, "Quick capture", "Quick captures", false, 5, "followUp"},
        {"qa-session", 1, ContextPackFamily::recording, "QA session", "QA sessions", false, 6, "followUp"},
        {"action-plan", 1, ContextPackFamily::recording, "Action plan", "Action plans", false, 9, "followUp"},
        {"decision-record", 1, ContextPackFamily::recording, "Decision record", "Decision records", false, 9, "followUp"},
        {"research-notes", 1, ContextPackFamily::recording, "Research notes", "Research notes", false, 6, "actionItems"},
        {"idea-brainstorm", 1, ContextPackFamily::recording, "Brainstorm", "Brainstorms", false, 6, "actionItems"},
        {"interview-notes", 1, ContextPackFamily::recording, "Interview", "Interviews", false, 7, "followUp"},
        {"design-doc", 1, ContextPackFamily::document, "Technical Design Document", "Technical Design Documents", true, 0, ""},
        {"prd", 1, ContextPackFamily::document, "Product Requirements Document", "Product Requirements Documents", true, 0, ""},
    };
    const std::vector<ContextPackDefinition>& catalogue = ContextPackDefinition::catalogue();
    // Fatal, because the loop indexes the table with the catalogue's size: a fifteenth pack would
    // read past the fourteen rows.
    ASSERT_EQ(catalogue.size(), std::size(expected));
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        const ContextPackDefinition& pack = catalogue[i];
        const auto& e = expected[i];
        // Puts the pack's id into failure messages, since the checks below would otherwise look
        // the same for all rows.
        SCOPED_TRACE(e.id);
        EXPECT_EQ(pack.id, QLatin1String(e.id));
        EXPECT_EQ(pack.version, e.version);
        EXPECT_EQ(pack.family, e.family);
        EXPECT_EQ(pack.label, QString::fromUtf8(e.label));
        EXPECT_EQ(pack.plural, QString::fromUtf8(e.plural));
        EXPECT_EQ(pack.offered, e.offered);
        // Fatal, so that front() and back() below are not called on an empty list where the table
        // expects fields.
        ASSERT_EQ(int(pack.fields.size()), e.fieldCount);
        // Documents have no fields, and front() on an empty list is undefined.
        if (e.fieldCount > 0) {
            EXPECT_EQ(pack.fields.front(), QLatin1String("title"));
            EXPECT_EQ(pack.fields.back(), QLatin1String(e.lastField));
        }
        // Just its presence is checked, so a symbol can change without touching the table.
        EXPECT_FALSE(pack.symbol.isEmpty());
        // The catalogue's own entry is what the map hands out.
        EXPECT_EQ(ContextPackDefinition::byId(pack.id), &pack);
        // Works in both directions: job-interview must name a variant input, and a pack with
        // another id must not.
        EXPECT_EQ(pack.variantInput.has_value(), pack.id == QLatin1String("job-interview"));
    }
}

TEST(ContextPacksTest, LookupIsExactAndCollectionsFollowFamilyAndOffer)
{
    // This pack is not offered, yet it is found: the lookup does not depend on the offered flag.
    const ContextPackDefinition* interview = ContextPackDefinition::byId(QStringLiteral("interview-notes"));
    ASSERT_NE(interview, nullptr);
    EXPECT_EQ(interview->label, QLatin1String("Interview"));
    // Near misses of a real id: other letter case, a leading space, nothing at all. The lookup
    // must neither fold case nor trim.
    for (const char* unknown : {"text-note", "Meeting-Notes", "MEETING-NOTES", "", " meeting-notes"})
        EXPECT_EQ(ContextPackDefinition::byId(QString::fromLatin1(unknown)), nullptr) << unknown;

    EXPECT_EQ(idsOf(ContextPackDefinition::offeredRecordingPacks()),
              QStringList({"meeting-notes", "1-1-notes", "standup", "user-interview", "job-interview"}));
    const QStringList recording = idsOf(ContextPackDefinition::recordingPacks());
    // The fourteen catalogue rows less the two documents, offered or not.
    EXPECT_EQ(recording.size(), 12);
    EXPECT_EQ(recording.front(), QLatin1String("meeting-notes"));
    EXPECT_EQ(recording.back(), QLatin1String("interview-notes"));
    EXPECT_TRUE(recording.contains(QLatin1String("quick-capture")));
    // Offered, yet documents are in neither recording list.
    EXPECT_FALSE(recording.contains(QLatin1String("design-doc")));
    EXPECT_FALSE(recording.contains(QLatin1String("prd")));
}

TEST(ContextPacksTest, InputsOfThePacksThatHaveThem)
{
    // Lists a pack's input keys in their declared order. The result of byId is used directly, so
    // the id must exist.
    const auto inputKeys = [](const char* id) {
        QStringList keys;
        for (const ContextPackInput& input : ContextPackDefinition::byId(QString::fromLatin1(id))->inputs)
            keys << input.key;
        return keys;
    };
    EXPECT_EQ(inputKeys("1-1-notes"), QStringList({"counterpart"}));
    EXPECT_EQ(inputKeys("user-interview"), QStringList({"interviewee", "company", "researchQuestion"}));
    EXPECT_EQ(inputKeys("job-interview"), QStringList({"side", "company", "role", "counterpart"}));
    // The remaining packs ask for nothing. A pack that gains inputs fails here until it is named
    // in the condition.
    for (const ContextPackDefinition& pack : ContextPackDefinition::catalogue()) {
        if (pack.id != QLatin1String("1-1-notes") && pack.id != QLatin1String("user-interview")
            && pack.id != QLatin1String("job-interview")) {
            EXPECT_TRUE(pack.inputs.empty()) << pack.id.toStdString();
        }
    }

    const ContextPackDefinition& job = *ContextPackDefinition::byId(QStringLiteral("job-interview"));
    // Positions 0 and 3 follow the key order checked above: side, company, role, counterpart.
    const ContextPackInput& side = job.inputs[0];
    EXPECT_EQ(job.variantInput, side.key);
    EXPECT_EQ(side.kind, ContextPackInputKind::choice);
    EXPECT_TRUE(side.required);
    EXPECT_FALSE(side.fallback.has_value());
    EXPECT_EQ(side.options, (std::vector<ContextPackInputOption>{{"candidate", "Candidate"}, {"interviewer", "Interviewer"}}));
    // The default is an option's stored value, "candidate", not its label, "Candidate".
    EXPECT_EQ(side.defaultOption, QStringLiteral("candidate"));
    const ContextPackInput& counterpart = job.inputs[3];
    EXPECT_EQ(counterpart.kind, ContextPackInputKind::person);
    EXPECT_FALSE(counterpart.required);
    EXPECT_EQ(counterpart.fallback, QStringLiteral("the other person"));
}

TEST(ContextPacksTest, RawValuesEqualityAndHashing)
{
    EXPECT_EQ(context_pack_input_kind::fromRaw(QStringLiteral("person")), ContextPackInputKind::person);
    EXPECT_EQ(context_pack_input_kind::fromRaw(QStringLiteral("choice")), ContextPackInputKind::choice);
    // Unknown text gives an empty optional, not a default kind, and a capital letter is enough to
    // make it unknown.
    EXPECT_EQ(context_pack_input_kind::fromRaw(QStringLiteral("Text")), std::nullopt);
    EXPECT_EQ(context_pack_input_kind::fromRaw(QStringLiteral("date")), std::nullopt);
    EXPECT_EQ(context_pack_family::toRaw(ContextPackFamily::document), QLatin1String("document"));
    EXPECT_EQ(context_pack_family::fromRaw(QStringLiteral("recording")), ContextPackFamily::recording);
    EXPECT_EQ(context_pack_family::fromRaw(QStringLiteral("memo")), std::nullopt);

    // Taken by value, so the edits below stay out of the catalogue that the other tests read.
    const ContextPackDefinition job = *ContextPackDefinition::byId(QStringLiteral("job-interview"));
    ContextPackDefinition copy = job;
    EXPECT_EQ(copy, job);
    // Equal packs must hash alike, or a hash container would miss a key that it holds.
    EXPECT_EQ(qHash(copy), qHash(job));
    // A change deep in an option, or an empty fallback in place of none, is a different pack.
    copy.inputs[0].options[1].label = QStringLiteral("Hiring manager");
    EXPECT_NE(copy, job);
    // Hashes of different values may collide in general; for this pair the difference shows that
    // the nested label feeds the hash.
    EXPECT_NE(qHash(copy), qHash(job));
    ContextPackDefinition noFallback = job;
    // Assigning a null QString still fills the optional, which was empty for this input.
    noFallback.inputs[0].fallback = QString();
    EXPECT_NE(noFallback, job);
    EXPECT_NE(qHash(noFallback), qHash(job));
}

} // namespace
