/*
 * Pins the JSON form of tasks, of the requests that create and update them, of short success
 * replies and of the workspace list. Tasks and workspaces are lenient, with only the id required,
 * and the expected reports also fix the order in which members are read. Missing creation and
 * update dates take the time of the decoding clock, so tests that compare them first install a
 * TestClock through DecodingClockOverride. Success replies are strict and silent. Encoded records
 * are compared as exact text, so key order counts, and so does the difference between an absent
 * key and a null one.
 */
#include "RecordDecoding.h"

#include "api/models/APITaskItem.h"
#include "api/models/AdapterSuccessResponse.h"
#include "api/models/CreateTaskRequest.h"
#include "api/models/MutationResponse.h"
#include "api/models/UpdateTaskRequest.h"
#include "api/models/WireRecord.h"
#include "api/models/WorkspacesResponse.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

// Builds expected instants with json::decodeDate, so checks against decoded members ask for
// agreement with that function. Only the encoded 60.0 in the MutationResponse test ties a date to
// a fixed number.
Timestamp utc(const char* text)
{
    return json::decodeDate(QString::fromLatin1(text));
}

TEST(APITaskItemTest, DecodesEveryMember)
{
    OutputCapture output;
    // The values differ from the members' fallbacks, so a member that was not read would show up.
    // One date carries a fraction of a second, and the unknown key must pass without a report.
    const auto task = decodeRecord<APITaskItem>(R"({"id":"t1","title":"Send the deck","priority":"HIGH",
        "tags":["sales","q3"],"dueDate":"2025-03-01T09:00:00Z","isCompleted":true,"hasProgress":true,
        "isFavorite":true,"status":"done","updatedAt":"2025-02-01T10:00:00.250Z","createdAt":"2025-01-01T08:00:00Z",
        "description":"For Friday","sourceMemoryId":"m1","sourceMemoryTitle":"Standup","unknown":{"x":1}})");
    EXPECT_EQ(task.id, "t1");
    EXPECT_EQ(task.title, "Send the deck");
    EXPECT_EQ(task.priority, "HIGH");
    EXPECT_EQ(task.tags, (std::vector<QString>{"sales", "q3"}));
    EXPECT_EQ(task.dueDate, utc("2025-03-01T09:00:00Z"));
    EXPECT_TRUE(task.isCompleted && task.hasProgress && task.isFavorite);
    EXPECT_EQ(task.status, "done");
    EXPECT_EQ(task.updatedAt, utc("2025-02-01T10:00:00.250Z"));
    EXPECT_EQ(task.createdAt, utc("2025-01-01T08:00:00Z"));
    EXPECT_EQ(task.description, "For Friday");
    EXPECT_EQ(task.sourceMemoryId, "m1");
    EXPECT_EQ(task.sourceMemoryTitle, "Standup");
    EXPECT_TRUE(safeDecodeReports(output).isEmpty());
}

TEST(APITaskItemTest, OnlyIdTakesTheDefaultsAndReencodesWithoutAbsentKeys)
{
    const TestClock clock;
    // The override must be in place before the decode, which is when missing dates take their time
    // from the clock. The clock is declared first and therefore outlives the override.
    const wire_record::DecodingClockOverride pinned(clock);
    OutputCapture output;
    const auto task = decodeRecord<APITaskItem>(R"({"id":"t1"})");
    EXPECT_EQ(task.title, "");
    EXPECT_EQ(task.status, "unknown");
    EXPECT_FALSE(task.isCompleted || task.hasProgress || task.isFavorite);
    EXPECT_FALSE(task.priority || task.dueDate || task.description || task.sourceMemoryId || task.sourceMemoryTitle);
    EXPECT_EQ(task.updatedAt, clock.now());
    EXPECT_EQ(task.createdAt, clock.now());
    // Of the missing members only tags is reported: an absent list counts as not an array, while
    // the other defaults are silent.
    EXPECT_EQ(safeDecodeReports(output),
              QStringList{"[SafeDecode] APITaskItem — Field \"tags\" is not an array, returning []"});

    // Wire order puts "isFavorite" before "status"; dates are seconds since 2001.
    const QByteArray seconds = json::serialize(json::Json(timestamp::secondsSinceReferenceDate(clock.now())));
    // The seconds are serialized by the same writer, so the digits match whatever time the test
    // clock holds. Unset optionals leave no key, but the empty title and the empty tags are
    // written.
    EXPECT_EQ(encodeRecord(task), R"({"id":"t1","title":"","tags":[],"isCompleted":false,"hasProgress":false,)"
                                  R"("isFavorite":false,"status":"unknown","updatedAt":)"
                                      + seconds + R"(,"createdAt":)" + seconds + "}");
}

TEST(APITaskItemTest, MistypedMembersAreReportedInWireOrderAndFallBack)
{
    OutputCapture output;
    // Every known member except the id is unusable, so a single decode must give thirteen reports.
    // The numbers 1 and 0 do not pass for Bool, a whole number does not pass for a date, and
    // createdAt has the shape of a date but names month 13.
    const auto task = decodeRecord<APITaskItem>(R"({"id":"t1","title":3,"priority":[],"tags":"sales",
        "dueDate":"tomorrow","isCompleted":1,"hasProgress":"yes","isFavorite":0,"status":false,"updatedAt":1700000000,
        "createdAt":"2025-13-01T00:00:00Z","description":{},"sourceMemoryId":1.5,"sourceMemoryTitle":[]})");
    EXPECT_EQ(task.title, "");
    EXPECT_EQ(task.status, "unknown");
    EXPECT_TRUE(task.tags.empty());
    EXPECT_FALSE(task.isCompleted || task.hasProgress || task.isFavorite);
    EXPECT_FALSE(task.priority || task.dueDate || task.description || task.sourceMemoryId || task.sourceMemoryTitle);

    // These are compared by index, so reading two members in a different order would fail the
    // test. Only the two dates given as text have their error message spelled out; for the others
    // the start of the line is enough.
    const QStringList expected = {
        "Field \"title\" failed to decode as String",
        "Field \"priority\" failed to decode as String",
        "Field \"tags\" is not an array, returning []",
        "Field \"dueDate\" failed to decode as Date: dataCorrupted at \"dueDate\": Cannot decode date: tomorrow",
        "Field \"isCompleted\" failed to decode as Bool",
        "Field \"hasProgress\" failed to decode as Bool",
        "Field \"isFavorite\" failed to decode as Bool",
        "Field \"status\" failed to decode as String",
        "Field \"updatedAt\" failed to decode as Date",
        "Field \"createdAt\" failed to decode as Date: dataCorrupted at \"createdAt\": Cannot decode date: "
        "2025-13-01T00:00:00Z",
        "Field \"description\" failed to decode as String",
        "Field \"sourceMemoryId\" failed to decode as String",
        "Field \"sourceMemoryTitle\" failed to decode as String",
    };
    const QStringList lines = safeDecodeReports(output);
    ASSERT_EQ(lines.size(), expected.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith("[SafeDecode] APITaskItem — " + expected[i])) << lines[i].toStdString();
}

TEST(APITaskItemTest, TagsKeepTheTextsAndSkipTheRest)
{
    OutputCapture output;
    // A bad element costs only itself, and null counts as one. The reported index is the position
    // in the input, not in the result: 7 stands at 1 and null at 3, while the result holds just
    // "a" and "b".
    EXPECT_EQ(decodeRecord<APITaskItem>(R"({"id":"t1","tags":["a",7,"b",null]})").tags, (std::vector<QString>{"a", "b"}));
    EXPECT_EQ(safeDecodeReports(output),
              (QStringList{"[SafeDecode] APITaskItem — Array[1] in \"tags\" failed to decode as String, skipping",
                           "[SafeDecode] APITaskItem — Array[3] in \"tags\" failed to decode as String, skipping"}));
}

TEST(APITaskItemTest, OnlyTheIdFailsTheTask)
{
    // A missing, a null and a numeric id are treated alike: no fallback, one report and no task.
    for (const char* text : {R"({"title":"x"})", R"({"id":null})", R"({"id":12})"}) {
        OutputCapture output;
        EXPECT_FALSE(tryDecodeRecord<APITaskItem>(text)) << text;
        const QStringList lines = safeDecodeReports(output);
        ASSERT_EQ(lines.size(), 1) << text;
        EXPECT_TRUE(lines[0].startsWith("[SafeDecode] APITaskItem — REQUIRED field \"id\" failed to decode as String: "));
    }
    OutputCapture output;
    EXPECT_FALSE(tryDecodeRecord<APITaskItem>("[]"));
    EXPECT_TRUE(safeDecodeReports(output).isEmpty()) << "a value that is not an object fails before any rule";
}

TEST(APITaskItemTest, RequestsWriteOnlyWhatIsPresent)
{
    // The members not named keep their defaults, and those must not reach the wire, not even as
    // null.
    EXPECT_EQ(encodeRecord(CreateTaskRequest{.title = "Plan"}), R"({"title":"Plan"})");
    // Values are given by position, so this depends on the declaration order of the members as
    // well as on the order of the written keys.
    EXPECT_EQ(encodeRecord(CreateTaskRequest{"Plan", "HIGH", "2025-03-01", "m1", "email", "launcher"}),
              R"({"title":"Plan","priority":"HIGH","dueDate":"2025-03-01","memoryId":"m1","deliverable":"email",)"
              R"("origin":"launcher"})");
    EXPECT_EQ(encodeRecord(UpdateTaskRequest{.status = "done"}), R"({"status":"done"})");
    EXPECT_EQ(encodeRecord(UpdateTaskRequest{}), "{}");
    EXPECT_EQ(encodeRecord(UpdateTaskRequest{"T", "done", "LOW", "2025-03-01"}),
              R"({"title":"T","status":"done","priority":"LOW","dueDate":"2025-03-01"})");
    // For an update, null and absent are different messages. An empty optional handed to priority
    // or dueDate counts as a value that is present and null, so the key is written; a member left
    // alone, as in the empty request above, writes no key.
    const std::optional<QString> cleared;
    EXPECT_EQ(encodeRecord(UpdateTaskRequest{.priority = cleared}), R"({"priority":null})");
    EXPECT_EQ(encodeRecord(UpdateTaskRequest{.dueDate = cleared}), R"({"dueDate":null})");
}

TEST(MutationResponseTest, SuccessIsRequiredAndStrict)
{
    OutputCapture output;
    EXPECT_EQ(decodeRecord<MutationResponse>(R"({"success":true})"), (MutationResponse{true, std::nullopt}));
    EXPECT_EQ(decodeRecord<MutationResponse>(R"({"success":false,"updatedAt":"2025-01-02T03:04:05Z"})").updatedAt,
              utc("2025-01-02T03:04:05Z"));
    // Both reply types must refuse the same four texts: success has to be a real JSON Bool, and
    // leaving it out does not mean false.
    for (const char* text : {R"({"success":"true"})", R"({"updatedAt":"2025-01-02T03:04:05Z"})", R"({"success":null})",
                             R"({"success":1})"}) {
        EXPECT_FALSE(tryDecodeRecord<MutationResponse>(text)) << text;
        EXPECT_FALSE(tryDecodeRecord<AdapterSuccessResponse>(text)) << text;
    }
    // The date may be absent, but once present it must be readable: "yesterday" fails the whole
    // reply, where a task would fall back and report it.
    EXPECT_FALSE(tryDecodeRecord<MutationResponse>(R"({"success":true,"updatedAt":"yesterday"})"));
    EXPECT_TRUE(decodeRecord<AdapterSuccessResponse>(R"({"success":true,"extra":1})").success);
    // The one capture spans all the decodes above, so this covers the failed ones too.
    EXPECT_TRUE(safeDecodeReports(output).isEmpty());

    EXPECT_EQ(encodeRecord(MutationResponse{true, std::nullopt}), R"({"success":true})");
    // One minute after the start of 2001, the reference date, so the encoded value is 60.0.
    const MutationResponse withDate{true, utc("2001-01-01T00:01:00Z")};
    EXPECT_EQ(encodeRecord(withDate), R"({"success":true,"updatedAt":60.0})");
}

TEST(WorkspacesResponseTest, DecodesWorkspacesAndSkipsThoseWithoutId)
{
    const TestClock clock;
    const wire_record::DecodingClockOverride pinned(clock);
    OutputCapture output;
    // The second entry is dropped for want of an id. The third survives with defaults: no name, no
    // dates, and a color that is a number and so stays unset.
    const auto response = decodeRecord<WorkspacesResponse>(R"({"items":[
        {"id":"w1","name":"Work","isFavorite":true,"color":"#fff","icon":"briefcase",
         "createdAt":"2025-01-01T00:00:00Z","updatedAt":"2025-01-02T00:00:00Z"},
        {"name":"No id"},
        {"id":"w3","color":5}]})");
    ASSERT_EQ(response.items.size(), 2u);
    const WorkspaceItem& first = response.items[0];
    EXPECT_EQ(first.name, "Work");
    EXPECT_TRUE(first.isFavorite);
    EXPECT_EQ(first.color, "#fff");
    EXPECT_EQ(first.icon, "briefcase");
    EXPECT_EQ(first.createdAt, utc("2025-01-01T00:00:00Z"));
    EXPECT_EQ(first.updatedAt, utc("2025-01-02T00:00:00Z"));
    const WorkspaceItem& last = response.items[1];
    EXPECT_EQ(last.id, "w3");
    EXPECT_EQ(last.name, "");
    EXPECT_FALSE(last.isFavorite || last.color || last.icon);
    EXPECT_EQ(last.createdAt, clock.now());
    EXPECT_EQ(last.updatedAt, clock.now());

    // The one-pass attempt stops at the entry without id; the walk reads every entry again.
    const QStringList lines = safeDecodeReports(output);
    // Four lines: the missing id once per pass, the skip of entry 1, then the color of entry 2.
    // The color appears only once because the first pass never got that far.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("[SafeDecode] WorkspaceItem — REQUIRED field \"id\" failed to decode as String: "));
    EXPECT_EQ(lines[1], lines[0]);
    EXPECT_EQ(lines[2], "[SafeDecode] WorkspacesResponse — Array[1] in \"items\" failed to decode as WorkspaceItem, skipping");
    EXPECT_TRUE(lines[3].startsWith("[SafeDecode] WorkspaceItem — Field \"color\" failed to decode as String: "));
}

TEST(WorkspacesResponseTest, MissingListGivesNoWorkspaces)
{
    OutputCapture output;
    // An absent list does not fail the page; it gives no items and one report.
    EXPECT_TRUE(decodeRecord<WorkspacesResponse>("{}").items.empty());
    EXPECT_EQ(safeDecodeReports(output),
              QStringList{"[SafeDecode] WorkspacesResponse — Field \"items\" is not an array, returning []"});
}

} // namespace
