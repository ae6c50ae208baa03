/*
 * Checks the decoding rules of SafeDecode through two small record types, together with the
 * reports that failures leave behind. JSON text goes through JsonCoder into the from_json
 * functions, which apply the required, optional and list rules; an OutputCapture, created before
 * the decode it watches, collects what they print. The last tests also install a recording
 * RemoteLog, a process-wide setting they clear again, and wait for its entries, which may arrive
 * after the call has returned.
 */
#include "api/models/SafeDecode.h"
#include "support/SplitRemoteLog.h"
#include "support/OutputCapture.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace keldra;
using namespace keldra::test;

namespace {

// A bad or missing id fails the whole item, while a bad count only leaves count empty.
struct Item {
    QString id;
    std::optional<qint64> count;
};

void from_json(const json::Json& j, Item& item)
{
    // The last argument names the owner in the report, as in "[SafeDecode] Item — …".
    item.id = SafeDecode::required<QString>(j, "id", "Item");
    item.count = SafeDecode::optional<qint64>(j, "count", "Item");
}

struct Reply {
    Item head;
    std::optional<Timestamp> when;
    std::vector<Item> items;
};

void from_json(const json::Json& j, Reply& reply)
{
    // The order matters: required throws, so a bad head leaves when and items unread and
    // unreported.
    reply.head = SafeDecode::required<Item>(j, "head", "Reply");
    reply.when = SafeDecode::optional<Timestamp>(j, "when", "Reply");
    reply.items = SafeDecode::lossyArray<Item>(j, "items", "Reply");
}

Reply decode(const char* text)
{
    return json::JsonCoder<Reply>::decode(json::parse(QByteArray(text)));
}

// Filtering by the prefix keeps unrelated output out of the counts.
QStringList reports(const OutputCapture& output)
{
    return output.linesStartingWith(QStringLiteral("[SafeDecode] "));
}

TEST(SafeDecodeTest, OptionalRuleReportsOnlyPresentValuesThatFail)
{
    OutputCapture output;
    // An absent member and a null one both count as no value: the field stays empty and nothing is
    // reported.
    EXPECT_FALSE(decode(R"({"head":{"id":"a"},"items":[]})").when);
    EXPECT_FALSE(decode(R"({"head":{"id":"a","count":null},"when":null,"items":[]})").head.count);
    EXPECT_TRUE(reports(output).isEmpty());

    // Both values are present but unusable, a word for a number and a date without a time. Each is
    // reported and leaves its own field empty, and the record still decodes. The reports say Int
    // and Date where the C++ types are qint64 and Timestamp.
    const Reply reply = decode(R"({"head":{"id":"a","count":"seven"},"when":"2025-01-02","items":[]})");
    EXPECT_FALSE(reply.head.count);
    EXPECT_FALSE(reply.when);
    const QStringList lines = reports(output);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("[SafeDecode] Item — Field \"count\" failed to decode as Int: ")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("[SafeDecode] Reply — Field \"when\" failed to decode as Date: ")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(": Cannot decode date: 2025-01-02"))) << "the date rule's own text";
}

TEST(SafeDecodeTest, ListRuleTurnsNonListsIntoEmptyLists)
{
    // Each fragment brings its own comma, so that the last, with no member at all, still gives
    // valid JSON. Unlike the optional rule, the list rule reports null and absence too.
    for (const char* items : {R"("items":null,)", R"("items":17,)", R"("items":{"id":"x"},)", ""}) {
        OutputCapture output;
        const QByteArray text = QByteArray("{") + items + R"("head":{"id":"a"}})";
        EXPECT_TRUE(json::JsonCoder<Reply>::decode(json::parse(text)).items.empty()) << items;
        EXPECT_EQ(reports(output), QStringList{QStringLiteral("[SafeDecode] Reply — Field \"items\" is not an array, returning []")})
            << items;
    }
    OutputCapture output;
    // A real empty list gives the same result, but without a report.
    EXPECT_TRUE(decode(R"({"head":{"id":"a"},"items":[]})").items.empty());
    EXPECT_TRUE(reports(output).isEmpty());
}

TEST(SafeDecodeTest, ListRuleSkipsBadElementsInOrder)
{
    OutputCapture output;
    const Reply reply = decode(R"({"head":{"id":"a"},"items":[{"id":"x"},17,{"id":"y"}]})");
    ASSERT_EQ(reply.items.size(), 2u);
    EXPECT_EQ(reply.items[0].id, "x");
    EXPECT_EQ(reply.items[1].id, "y");
    // The index is the place in the input: 17 stood at 1, which in the result is the place of "y".
    // Not being an object, 17 brings no report about a field of its own.
    EXPECT_EQ(reports(output),
              QStringList{QStringLiteral("[SafeDecode] Reply — Array[1] in \"items\" failed to decode as Item, skipping")});
}

TEST(SafeDecodeTest, ElementsReportTheirOwnFieldsOnEachPass)
{
    OutputCapture output;
    const Reply reply = decode(R"({"head":{"id":"a"},"items":[{"count":1},{"nested":[[null],{}],"count":2}]})");
    EXPECT_TRUE(reply.items.empty());
    const QStringList lines = reports(output);
    // The one-pass attempt stops at element 0; the walk then reads both.
    ASSERT_EQ(lines.size(), 5);
    for (int i : {0, 1, 3})
        EXPECT_TRUE(lines[i].startsWith(QStringLiteral("[SafeDecode] Item — REQUIRED field \"id\" failed to decode as String: ")));
    EXPECT_EQ(lines[2], QStringLiteral("[SafeDecode] Reply — Array[0] in \"items\" failed to decode as Item, skipping"));
    EXPECT_EQ(lines[4], QStringLiteral("[SafeDecode] Reply — Array[1] in \"items\" failed to decode as Item, skipping"));
}

TEST(SafeDecodeTest, RequiredFailureStopsTheRecordAndIsReportedByEachOwner)
{
    OutputCapture output;
    // The missing id throws out of Item and then out of Reply, and each adds its report on the
    // way, the innermost first. The bad when and items would have made more reports had they been
    // read.
    EXPECT_THROW(decode(R"({"head":{"count":1},"when":5,"items":3})"), DecodingError);
    const QStringList lines = reports(output);
    ASSERT_EQ(lines.size(), 2) << qPrintable(lines.join('\n'));
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("[SafeDecode] Item — REQUIRED field \"id\" failed to decode as String: ")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("[SafeDecode] Reply — REQUIRED field \"head\" failed to decode as Item: ")));
}

class RecordingRemoteLog final : public test::SplitRemoteLog {
public:
    void logged(Level level, const QString& message, const QString& category, const std::optional<QString>&) override
    {
        // Entries may be added on another thread while a test is waiting for them, so both sides
        // take the lock.
        std::lock_guard lock(mutex);
        entries.append(category + u'|' + message);
        EXPECT_EQ(level, Level::error);
    }
    void evented(const QString&, const QString&) override {}
    std::mutex mutex;
    QStringList entries;
};

TEST(SafeDecodeTest, ReportsReachTheRemoteLog)
{
    auto remote = std::make_shared<RecordingRemoteLog>();
    RemoteLog::install(remote);
    SafeDecode::report(QStringLiteral("[SafeDecode] X — Field \"y\" is not an array, returning []"));
    // The test's own shared pointer keeps the recorder alive for an entry still on its way.
    RemoteLog::install(nullptr);
    EXPECT_TRUE(waitUntil([&] {
        std::lock_guard lock(remote->mutex);
        return remote->entries.size() == 1;
    }));
    EXPECT_EQ(remote->entries.value(0), QStringLiteral("SafeDecode|[SafeDecode] X — Field \"y\" is not an array, returning []"));
}

// The console names a rejected date; its remote copy gives only the size, as input may carry
// people's words.
TEST(SafeDecodeTest, ARejectedDateReachesTheRemoteLogWithoutItsText)
{
    auto remote = std::make_shared<RecordingRemoteLog>();
    RemoteLog::install(remote);
    OutputCapture output;
    EXPECT_FALSE(decode(R"({"head":{"id":"a"},"when":"Dana's birthday","items":[]})").when);
    RemoteLog::install(nullptr);
    ASSERT_EQ(reports(output).size(), 1);
    EXPECT_TRUE(reports(output)[0].endsWith(QStringLiteral("Cannot decode date: Dana's birthday")));
    EXPECT_TRUE(waitUntil([&] {
        std::lock_guard lock(remote->mutex);
        return remote->entries.size() == 1;
    }));
    // The rejected text is 15 bytes long, counted without its JSON quotes.
    EXPECT_EQ(remote->entries.value(0), QStringLiteral("SafeDecode|[SafeDecode] Reply — Field \"when\" failed to decode as Date: "
                                                       "dataCorrupted at \"when\": Cannot decode date: (withheld, 15 bytes)"));

    // A whole reply that fails on it: the console line and its preview name it, the remote copy
    // ends where it would begin.
    RemoteLog::install(remote);
    // Emptied so that the report at index 0 below is the new one.
    output.clear();
    // The input is a bare JSON string, hence the inner quotes. This entry point returns an empty
    // result where the record decoder would throw.
    EXPECT_FALSE(SafeDecode::decode<Timestamp>(QByteArray("\"Dana's birthday\""), QStringLiteral("Reply")));
    RemoteLog::install(nullptr);
    ASSERT_EQ(reports(output).size(), 1);
    EXPECT_TRUE(reports(output)[0].contains(QStringLiteral("Cannot decode date: Dana's birthday\nJSON preview: ")))
        << qPrintable(reports(output)[0]);
    // The recorder still holds the entry from the first half, so the new one is the second, at
    // index 1.
    EXPECT_TRUE(waitUntil([&] {
        std::lock_guard lock(remote->mutex);
        return remote->entries.size() == 2;
    }));
    EXPECT_TRUE(remote->entries.value(1).endsWith(QStringLiteral("Cannot decode date: (withheld, 15 bytes)")))
        << qPrintable(remote->entries.value(1));
    // Looks through the whole entry, since the ending alone would not show the text slipping in
    // earlier.
    EXPECT_FALSE(remote->entries.value(1).contains(QStringLiteral("Dana")));
}

} // namespace
