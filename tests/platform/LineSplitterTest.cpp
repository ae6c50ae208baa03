/*
 * Feeds LineSplitter streams cut into chunks at various places and checks the lines it returns.
 * append() gives the lines a chunk completed, without their endings, and finish() gives the
 * unended rest and makes the splitter ready for a new stream. LF, CRLF and a lone CR each end one
 * line, so the splitter has to remember a CR across chunks in case an LF follows.
 */
#include "platform/LineSplitter.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using Lines = QList<QByteArray>;

struct SplitCase {
    const char* name;
    QList<QByteArray> chunks;
    Lines lines;
    // nullopt means that the stream ended right after a line ending, or was empty.
    std::optional<QByteArray> tail;
};

// Feeds the chunks in order; the lines of every append, then what finish() leaves.
Lines feed(LineSplitter& splitter, const QList<QByteArray>& chunks)
{
    Lines lines;
    for (const QByteArray& chunk : chunks)
        lines += splitter.append(chunk);
    return lines;
}

TEST(LineSplitterTest, SplitsOnEveryLineEndingAcrossChunks)
{
    // For "a\r", "\n", "\n" the CR ends a, the first LF is the other half of that ending and adds
    // nothing, and the second LF gives an empty line.
    const SplitCase cases[] = {
        {"LF", {"a\nb\n"}, {"a", "b"}, std::nullopt},
        {"CRLF", {"a\r\nb\r\n"}, {"a", "b"}, std::nullopt},
        {"lone CR", {"a\rb\r"}, {"a", "b"}, std::nullopt},
        {"mixed", {"a\rb\nc\r\nd"}, {"a", "b", "c"}, QByteArray("d")},
        {"CRLF split across chunks", {"a\r", "\nb"}, {"a"}, QByteArray("b")},
        {"CR then LF chunk alone", {"a\r", "\n", "\n"}, {"a", ""}, std::nullopt},
        {"CR CR is an empty line", {"a\r\rb\n"}, {"a", "", "b"}, std::nullopt},
        {"CR CR split", {"a\r", "\rb"}, {"a", ""}, QByteArray("b")},
        {"LF CR", {"a\n\rb"}, {"a", ""}, QByteArray("b")},
        {"LF LF", {"a\n\n"}, {"a", ""}, std::nullopt},
        {"CRLF CRLF", {"a\r\n\r\n"}, {"a", ""}, std::nullopt},
        {"empty chunks change nothing", {"a\r", "", "\nb", ""}, {"a"}, QByteArray("b")},
        {"event stream", {"data: {\"x\":1}\n\n", "event: done\r\ndata: [DONE]\r\n\r\n"},
         {"data: {\"x\":1}", "", "event: done", "data: [DONE]", ""}, std::nullopt},
        {"no ending", {"abc", "def"}, {}, QByteArray("abcdef")},
        {"nothing", {}, {}, std::nullopt},
    };
    for (const SplitCase& c : cases) {
        LineSplitter splitter;
        EXPECT_EQ(feed(splitter, c.chunks), c.lines) << c.name;
        EXPECT_EQ(splitter.finish(), c.tail) << c.name;
    }
}

TEST(LineSplitterTest, GivesTheSameLinesWhateverTheChunking)
{
    // After third and its LF come a CRLF and two lone CRs, which make the three empty lines.
    const QByteArray stream = "first\r\nsecond\rthird\n\r\n\r\rlast line";
    const Lines expected{"first", "second", "third", "", "", ""};
    LineSplitter whole;
    EXPECT_EQ(whole.append(stream), expected);
    EXPECT_EQ(whole.finish(), QByteArray("last line"));

    LineSplitter bytewise;
    Lines lines;
    for (const char byte : stream) {
        lines += bytewise.append(QByteArray(1, byte));
        // The longest line, "last line", has 9 bytes. More pending than that would mean that
        // finished lines or their endings are being kept.
        EXPECT_LE(bytewise.pendingSize(), 9);
    }
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(bytewise.pendingSize(), 9);
    EXPECT_EQ(bytewise.finish(), QByteArray("last line"));
    EXPECT_EQ(bytewise.pendingSize(), 0);
}

TEST(LineSplitterTest, FinishStartsAFreshStream)
{
    LineSplitter splitter;
    // The line is handed out on the CR at once, without waiting to see whether an LF follows.
    EXPECT_EQ(splitter.append("a\r"), Lines{"a"});
    EXPECT_EQ(splitter.finish(), std::nullopt);
    // The CR before finish() does not swallow the next stream's first LF.
    EXPECT_EQ(splitter.append("\nb\n"), (Lines{"", "b"}));
    EXPECT_EQ(splitter.finish(), std::nullopt);
}

} // namespace
} // namespace keldra
