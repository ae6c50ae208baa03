/*
 * Checks the decoding of a thread's work, made of linked items and snapshots, and the progress
 * label derived from an item. Reporting depends on the level: inside a linked item bad optional
 * members fall back silently, while the two outer lists report what they skip. decodeLinked
 * supplies the required id and title so that the tests can vary the rest of an item.
 */
#include "RecordDecoding.h"

#include "api/models/APIThreadWork.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

using Linked = APIThreadWork::Linked;

// As the fragment follows the title directly, it must be empty or start with a comma.
Linked decodeLinked(const char* members)
{
    const QByteArray text = QByteArray(R"({"id":"w1","title":"Slides")") + members + "}";
    return json::JsonCoder<Linked>::decode(json::parse(text));
}

TEST(APIThreadWorkTest, DecodesLinkedWorkAndSnapshots)
{
    OutputCapture output;
    const auto work = decodeRecord<APIThreadWork>(R"({
        "linked":[{"id":"w1","title":"Slides","source":"checklist","progress":{"done":2,"total":5},"state":"active",
                   "action":{"id":"t1","title":"Draft"},"devices":[{"label":"Laptop","lastSeenAt":"2025-01-03 11:05:00.000"},
                   {"label":"Desktop"}],"looksDone":true}],
        "snapshots":[{"id":"s1","title":"Outline","kind":"shipped","createdAt":"2025-01-03T11:10:00Z"},
                     {"id":"s2","title":"Draft","kind":"draft","createdAt":"last week"}]})");
    Linked linked;
    linked.id = "w1";
    linked.title = "Slides";
    linked.source = "checklist";
    linked.done = 2;
    linked.total = 5;
    linked.action = APIThreadWork::Action{"t1", "Draft"};
    linked.devices = {{"Laptop", json::decodeDate("2025-01-03T11:05:00Z")}, {"Desktop", std::nullopt}};
    linked.looksDone = true;
    // The boolean in a snapshot is true for the kind "shipped" and false for "draft". A createdAt
    // of "last week" leaves the time empty, and the check below shows that this is not reported.
    const APIThreadWork expected{{linked},
                                 {{"s1", "Outline", true, json::decodeDate("2025-01-03T11:10:00Z")}, {"s2", "Draft", false, std::nullopt}}};
    EXPECT_EQ(work, expected);
    EXPECT_EQ(work.linked[0].progressLabel(), "2 of 5 tasks");
    EXPECT_TRUE(safeDecodeReports(output).isEmpty());
}

TEST(APIThreadWorkTest, LinkedMembersFallBackSilently)
{
    struct Case {
        const char* members;
        std::optional<qint64> done;
        std::optional<qint64> total;
        bool isFinished;
        const char* progressLabel;
    };
    // The counts are taken together or not at all: a done of 3 with no total, or with "5" as text,
    // leaves both empty and the label at "In progress". Counts are not checked against each other,
    // so 7 of 5 is shown as it is. The exact state "shipped" marks the item finished, and its
    // label then ignores the counts; "Shipped" does not match.
    const Case cases[] = {
        {R"(,"state":"shipped","progress":{"done":2,"total":9})", 2, 9, true, "Finished"},
        {R"(,"state":"Shipped","progress":{"done":0,"total":0})", 0, 0, false, "0 of 0 tasks"},
        {R"(,"progress":{"done":3})", std::nullopt, std::nullopt, false, "In progress"},
        {R"(,"progress":{"done":3,"total":"5"},"state":7)", std::nullopt, std::nullopt, false, "In progress"},
        {R"(,"progress":{"done":7,"total":5})", 7, 5, false, "7 of 5 tasks"},
        {R"(,"progress":[2,5],"state":null)", std::nullopt, std::nullopt, false, "In progress"},
    };
    // One capture spans the loop and the broken item after it, so the check for no output covers
    // them all.
    OutputCapture output;
    for (const Case& c : cases) {
        const auto linked = decodeLinked(c.members);
        EXPECT_EQ(linked.done, c.done) << c.members;
        EXPECT_EQ(linked.total, c.total) << c.members;
        EXPECT_EQ(linked.isFinished, c.isFinished) << c.members;
        EXPECT_EQ(linked.progressLabel(), c.progressLabel) << c.members;
    }

    // An action without a title is dropped as a whole. The device list is all or nothing: its
    // first entry is valid, yet the second has no label and the list ends up empty, unlike the
    // outer lists, which skip just the bad entry.
    const auto broken = decodeLinked(R"(,"source":1,"action":{"id":"t1"},"looksDone":"yes",
        "devices":[{"label":"Laptop"},{"lastSeenAt":"2025-01-03 11:05:00"}])");
    EXPECT_EQ(broken.source, "");
    EXPECT_FALSE(broken.action);
    EXPECT_FALSE(broken.looksDone);
    EXPECT_TRUE(broken.devices.empty()) << "one device without a label empties the list";
    EXPECT_TRUE(output.lines().isEmpty());

    // Each record lacks one required member: the title of a linked item, the id of a snapshot and,
    // through null, the label of a device.
    EXPECT_FALSE(tryDecodeRecord<Linked>(R"({"id":"w1"})"));
    EXPECT_FALSE(tryDecodeRecord<APIThreadWork::Snapshot>(R"({"title":"Outline"})"));
    EXPECT_FALSE(tryDecodeRecord<APIThreadWork::Device>(R"({"label":null})"));
}

TEST(APIThreadWorkTest, ListsShrinkWithReports)
{
    struct Case {
        const char* text;
        std::size_t linked;
        std::size_t snapshots;
        QStringList reports;
    };
    // A missing list counts as empty but is reported. In the last row item b has no title and the
    // second snapshot is a string, so one entry is skipped from each list, leaving two and one.
    // The snapshot with a numeric kind stays, without a report. Reports for linked come before
    // those for snapshots.
    const Case cases[] = {
        {R"({"linked":[],"snapshots":[]})", 0, 0, {}},
        {"{}", 0, 0,
         {"[SafeDecode] APIThreadWork — Field \"linked\" is not an array, returning []",
          "[SafeDecode] APIThreadWork — Field \"snapshots\" is not an array, returning []"}},
        {R"({"linked":[{"id":"a","title":"A"},{"id":"b"},{"id":"c","title":"C"}],"snapshots":[{"id":"s","title":"S","kind":1},"x"]})",
         2, 1,
         {"[SafeDecode] APIThreadWork — Array[1] in \"linked\" failed to decode as Linked, skipping",
          "[SafeDecode] APIThreadWork — Array[1] in \"snapshots\" failed to decode as Snapshot, skipping"}},
    };
    for (const Case& c : cases) {
        OutputCapture output;
        const auto work = decodeRecord<APIThreadWork>(c.text);
        EXPECT_EQ(work.linked.size(), c.linked) << c.text;
        EXPECT_EQ(work.snapshots.size(), c.snapshots) << c.text;
        EXPECT_EQ(safeDecodeReports(output), c.reports) << c.text;
    }
    EXPECT_FALSE(tryDecodeRecord<APIThreadWork>(R"([{"linked":[]}])")) << "a work value that is no object fails";
}

} // namespace
