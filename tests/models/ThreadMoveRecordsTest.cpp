/*
 * Checks the small records around moving a thread and starting its actions, mostly as tables of
 * JSON text and expected value. Move and section replies fall back field by field, a started
 * action is all or nothing, and the capability catalogue drops bad elements and reports them. An
 * optional without a value in a table means that the input has to be rejected.
 */
#include "RecordDecoding.h"

#include "api/models/CapabilityCatalogResponse.h"
#include "api/models/StartedThreadAction.h"
#include "api/models/ThreadMove.h"
#include "api/models/ThreadMoveResult.h"
#include "api/models/ThreadSectionResponse.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::decodeRecord;
using test::safeDecodeReports;
using test::tryDecodeRecord;

// The two vocabularies treat unknown words differently. A list section reads unknown text as
// other, whereas a user status yields no value and leaves the choice of a fallback to its caller.
TEST(ThreadMoveRecordsTest, VocabulariesReadAndWriteTheirWireValues)
{
    // Unknown, differently capitalised and empty strings all become other; a number or null is no
    // string and fails the decode.
    const struct {
        const char* json;
        std::optional<ThreadListSection> section;
    } sections[] = {
        {R"("action")", ThreadListSection::action},
        {R"("resolved")", ThreadListSection::resolved},
        {R"("other")", ThreadListSection::other},
        {R"("waiting")", ThreadListSection::other},
        {R"("Action")", ThreadListSection::other},
        {R"("")", ThreadListSection::other},
        {"7", std::nullopt},
        {"null", std::nullopt},
    };
    for (const auto& c : sections)
        EXPECT_EQ(tryDecodeRecord<ThreadListSection>(c.json), c.section) << c.json;
    QStringList raw;
    // Goes through allCases, so adding or reordering a section changes this list and needs a new
    // expectation.
    for (ThreadListSection section : thread_list_section::allCases)
        raw << thread_list_section::toRaw(section);
    EXPECT_EQ(raw, (QStringList{"action", "other", "resolved"}));

    const struct {
        const char* raw;
        std::optional<ThreadUserStatus> status;
    } statuses[] = {
        {"unset", ThreadUserStatus::unset},         {"action", ThreadUserStatus::action},
        {"resolved", ThreadUserStatus::resolved},   {"dismissed", ThreadUserStatus::dismissed},
        {"reported", ThreadUserStatus::reported},   {"Reported", std::nullopt},
        {"later", std::nullopt},                    {"", std::nullopt},
    };
    for (const auto& c : statuses)
        EXPECT_EQ(thread_user_status::fromRaw(QString::fromUtf8(c.raw)), c.status) << c.raw;

    EXPECT_EQ(thread_move::toRaw(ThreadMove::dismissed), "dismissed");
    EXPECT_EQ(thread_move::toRaw(ThreadMove::resolved), "resolved");
    EXPECT_EQ(thread_move::toRaw(ThreadMove::later), "later");
}

// Decodes each text as both reply types, which keeps their reading of listSection in agreement.
TEST(ThreadMoveRecordsTest, MoveAndSectionRepliesFallBackFieldByField)
{
    // What a move reply holds when nothing in it could be read; cases that leave out trailing
    // members rely on the same defaults.
    const ThreadMoveResult defaults;
    const struct {
        const char* json;
        ThreadMoveResult expected;
        ThreadListSection section;
    } cases[] = {
        {"{}", defaults, ThreadListSection::other},
        {R"({"listSection":"resolved","userStatus":"dismissed","note":"done by mail","archived":true})",
         {ThreadListSection::resolved, ThreadUserStatus::dismissed, QStringLiteral("done by mail"), true},
         ThreadListSection::resolved},
        {R"({"listSection":"action","userStatus":"snoozed"})", {ThreadListSection::action}, ThreadListSection::action},
        {R"({"listSection":3,"userStatus":4,"note":5,"archived":"yes"})", defaults, ThreadListSection::other},
        {R"({"listSection":null,"userStatus":null,"note":null,"archived":null})", defaults, ThreadListSection::other},
        {R"({"listSection":"archive","userStatus":"reported","note":""})",
         {ThreadListSection::other, ThreadUserStatus::reported, QString()}, ThreadListSection::other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(decodeRecord<ThreadMoveResult>(c.json), c.expected);
        EXPECT_EQ(decodeRecord<ThreadSectionResponse>(c.json).section, c.section);
    }
    // The fallbacks apply within an object; any of these three values fails outright instead of
    // giving a reply full of defaults.
    for (const char* notAnObject : {"[]", "\"resolved\"", "null"}) {
        EXPECT_FALSE(tryDecodeRecord<ThreadMoveResult>(notAnObject)) << notAnObject;
        EXPECT_FALSE(tryDecodeRecord<ThreadSectionResponse>(notAnObject)) << notAnObject;
    }
}

// Nothing is repaired here: a missing title, a null title or a numeric taskId rejects the record.
// Extra keys are ignored.
TEST(ThreadMoveRecordsTest, AStartedActionNeedsBothStrings)
{
    const struct {
        const char* json;
        std::optional<StartedThreadAction> expected;
    } cases[] = {
        {R"({"taskId":"task-1","title":"Reply to Dana","extra":1})", StartedThreadAction{"task-1", "Reply to Dana"}},
        {R"({"taskId":"task-1"})", std::nullopt},
        {R"({"taskId":12,"title":"Reply"})", std::nullopt},
        {R"({"taskId":"task-1","title":null})", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tryDecodeRecord<StartedThreadAction>(c.json), c.expected) << c.json;
}

// Four elements go in and two come out, in their original order.
TEST(ThreadMoveRecordsTest, TheCatalogueKeepsWhatDecodesAndReportsTheRest)
{
    test::OutputCapture output;
    const auto catalogue = decodeRecord<CapabilityCatalogResponse>(R"({"capabilities":[
        {"id":"email-draft","label":"Draft an email","description":"Writes a reply","availability":"available"},
        {"label":"No id"},
        {"id":"linear-issue","label":null,"description":7},
        "not an object"]})");
    // The second survivor shows the fallbacks: its null label is replaced by the id, the
    // description 7 by an empty string, and the missing availability by "unsupported".
    EXPECT_EQ(catalogue.capabilities,
        (std::vector<APICapability>{{"email-draft", "Draft an email", "Writes a reply", "available"},
            {"linear-issue", "linear-issue", "", "unsupported"}}));
    // The indices 1 and 3 count in the incoming array. The fallbacks used for the element at index
    // 2 leave no line.
    EXPECT_EQ(safeDecodeReports(output),
        (QStringList{
            "[SafeDecode] CapabilityCatalogResponse — Array[1] in \"capabilities\" failed to decode as APICapability, skipping",
            "[SafeDecode] CapabilityCatalogResponse — Array[3] in \"capabilities\" failed to decode as APICapability, skipping"}));

    // Drops the two lines from above, so the count of three below belongs to the loop, with one
    // line for each input.
    output.clear();
    for (const char* json : {"{}", R"({"capabilities":{"id":"x"}})", R"({"capabilities":null})"}) {
        EXPECT_TRUE(decodeRecord<CapabilityCatalogResponse>(json).capabilities.empty()) << json;
    }
    EXPECT_EQ(safeDecodeReports(output).size(), 3);
    EXPECT_EQ(safeDecodeReports(output).first(),
        "[SafeDecode] CapabilityCatalogResponse — Field \"capabilities\" is not an array, returning []");
}

} // namespace
} // namespace keldra
