#include "codebase/ServiceFrameSplitter.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using Item = ServiceFrameSplitter::Item;
constexpr qsizetype frameLimit = ServiceFrameSplitter::limit;

std::vector<Item> splitAll(const std::vector<QByteArray>& chunks, std::vector<std::size_t>* perChunk = nullptr)
{
    ServiceFrameSplitter splitter;
    std::vector<Item> items;
    for (const QByteArray& chunk : chunks) {
        const auto got = splitter.append(chunk);
        if (perChunk)
            perChunk->push_back(got.size());
        items.insert(items.end(), got.begin(), got.end());
    }
    return items;
}

Item frameOf(const QByteArray& bytes)
{
    return Item::frame(bytes);
}

TEST(ServiceFrameSplitterTest, LinesAcrossChunks)
{
    struct Case {
        const char* name;
        std::vector<QByteArray> chunks;
        std::vector<Item> items;
    };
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
    for (qsizetype at = 0; at < line.size(); at += 65536)
        chunks.push_back(line.mid(at, 65536));
    chunks.back() += "\nnext\n{\"a\":1}\nrest";
    std::vector<std::size_t> perChunk;
    EXPECT_EQ(splitAll(chunks, &perChunk), (std::vector<Item>{Item::oversize(), frameOf("next"), frameOf("{\"a\":1}")}));
    perChunk.pop_back();
    for (std::size_t count : perChunk)
        EXPECT_EQ(count, 0u) << "nothing before the line feed";
}

} // namespace
} // namespace keldra
