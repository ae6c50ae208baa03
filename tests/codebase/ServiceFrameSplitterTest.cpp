/*
 * Checks that ServiceFrameSplitter finds the same lines however the bytes are divided into chunks.
 * splitAll() feeds the chunks to one splitter, which carries an unfinished line from one to the
 * next, and copies out each item for comparison. The last test calls the splitter directly,
 * because its consumer has to answer false to stop the delivery.
 */
#include "codebase/ServiceFrameSplitter.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using Kind = ServiceFrameSplitter::Item::Kind;
constexpr qsizetype frameLimit = ServiceFrameSplitter::limit;

// An item as handed out, kept beyond the call that handed it.
struct Item {
    Kind kind = Kind::frame;
    QByteArray bytes;

    static Item oversize() { return {Kind::oversize, {}}; }
    bool operator==(const Item&) const = default;
};

std::vector<Item> splitAll(const std::vector<QByteArray>& chunks, std::vector<std::size_t>* perChunk = nullptr)
{
    ServiceFrameSplitter splitter;
    std::vector<Item> items;
    for (const QByteArray& chunk : chunks) {
        const std::size_t before = items.size();
        // The bytes are copied because the item need not outlive the call; returning true asks for
        // the next one.
        splitter.append(chunk, [&items](const ServiceFrameSplitter::Item& item) {
            items.push_back({item.kind, item.bytes.toByteArray()});
            return true;
        });
        if (perChunk)
            perChunk->push_back(items.size() - before);
    }
    return items;
}

Item frameOf(const QByteArray& bytes)
{
    return {Kind::frame, bytes};
}

TEST(ServiceFrameSplitterTest, LinesAcrossChunks)
{
    struct Case {
        const char* name;
        std::vector<QByteArray> chunks;
        std::vector<Item> items;
    };
    // One carriage return before the line feed belongs to the line ending, so "\r\n" counts as an
    // empty line and gives nothing, while "a\r\r\n" keeps its first return.
    const Case cases[] = {
        {"two frames in one chunk", {"a\nb\n"}, {frameOf("a"), frameOf("b")}},
        {"one frame in three chunks", {"{\"v\"", ":1", "}\n"}, {frameOf("{\"v\":1}")}},
        {"empty lines", {"\n\n\r\n"}, {}},
        {"one carriage return removed", {"a\r\r\n"}, {frameOf("a\r")}},
        {"inner carriage return kept", {"a\rb\n"}, {frameOf("a\rb")}},
        {"empty chunk", {"", "x", "", "\n"}, {frameOf("x")}},
        {"unfinished frame never returned", {"a\nb"}, {frameOf("a")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitAll(c.chunks), c.items) << c.name;
}

TEST(ServiceFrameSplitterTest, TheLimitCountsTheBytesBeforeTheLineFeed)
{
    const QByteArray full(frameLimit, 'x');
    struct Case {
        const char* name;
        QByteArray line;
        std::vector<Item> items;
    };
    // A carriage return is counted before it is removed: limit - 1 bytes and "\r" just fit, while
    // limit bytes and "\r" are one too many, although the frame alone would fit.
    const Case cases[] = {
        {"exactly the limit", full + '\n', {frameOf(full)}},
        {"one over", full + "x\n", {Item::oversize()}},
        {"one under with a carriage return", full.left(frameLimit - 1) + "\r\n", {frameOf(full.left(frameLimit - 1))}},
        {"the limit with a carriage return", full + "\r\n", {Item::oversize()}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitAll({c.line}), c.items) << c.name << " in one chunk";
        EXPECT_EQ(splitAll({c.line.left(1000), c.line.mid(1000)}), c.items) << c.name << " in two chunks";
    }
}

TEST(ServiceFrameSplitterTest, AnOverLongLineIsDroppedAsItArrivesAndReportedOnceAtItsEnd)
{
    const QByteArray line(600000, 'y');
    std::vector<QByteArray> chunks;
    // 600000 bytes make nine chunks of 65536 and a tenth of 10176, which also gets the line feed
    // and the lines after it.
    for (qsizetype at = 0; at < line.size(); at += 65536)
        chunks.push_back(line.mid(at, 65536));
    chunks.back() += "\nnext\n{\"a\":1}\nrest";
    std::vector<std::size_t> perChunk;
    EXPECT_EQ(splitAll(chunks, &perChunk), (std::vector<Item>{Item::oversize(), frameOf("next"), frameOf("{\"a\":1}")}));
    // The tenth chunk is where all three items appear; the nine before it must report none.
    perChunk.pop_back();
    for (std::size_t count : perChunk)
        EXPECT_EQ(count, 0u) << "nothing before the line feed";
}

// The consumer stops at a frame that ends the connection: nothing after it in that chunk is handed
// out, the frame that stops it being one that spans chunks.
TEST(ServiceFrameSplitterTest, NothingIsHandedOutAfterTheConsumerStops)
{
    ServiceFrameSplitter splitter;
    std::vector<QByteArray> frames;
    const auto takeUntilStop = [&frames](const ServiceFrameSplitter::Item& item) {
        frames.push_back(item.bytes.toByteArray());
        return item.bytes != "stop";
    };
    // "a" is handed out and "st" is held back. The next chunk completes "stop", for which the
    // consumer returns false, so "b" and "c" are dropped.
    splitter.append("a\nst", takeUntilStop);
    splitter.append("op\nb\nc\n", takeUntilStop);
    EXPECT_EQ(frames, (std::vector<QByteArray>{"a", "stop"}));
}

} // namespace
} // namespace keldra
