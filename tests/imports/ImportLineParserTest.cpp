/*
 * Checks the reading of timed transcript text with tables of small inputs, where each row fixes
 * one rule of the format. The cue tables go through parseImportLines and compare whole lists of
 * lines, so a wrong time, speaker or text fails the row. An empty expected list means that the
 * text yields no timed line; it is not an error. The timestamp table calls parseCueTimestamp
 * directly, because that accepts forms which a cue's timing line does not.
 */
#include "imports/ImportLineParser.h"

#include <gtest/gtest.h>

using namespace keldra;

namespace {

// Without a speaker argument the expected line has no speaker at all, which differs from an empty
// name.
ImportLine line(double start, double end, const char* text, std::optional<const char*> speaker = std::nullopt)
{
    return {start, end, speaker ? std::optional(QString::fromUtf8(*speaker)) : std::nullopt, QString::fromUtf8(text)};
}

std::vector<ImportLine> parse(const char* text)
{
    return parseImportLines(QString::fromUtf8(text));
}

TEST(ImportLineParserTest, CuesOfSubtitleFiles)
{
    // Times come from their parts: 1:02:03,5 is 3600 + 120 + 3.5 = 3723.5. A cue needs a fraction
    // of at most three digits, and its text must follow directly. A bare number before the next
    // timing is dropped as a counter, while a word such as "intro" stays text of the cue above it.
    // CR, LF and CRLF each end a line, so CR CR LF makes a blank line and the first cue there ends
    // empty.
    const std::vector<std::pair<const char*, std::vector<ImportLine>>> cases{
        {"00:01.000 --> 00:04.000\nHello", {line(1, 4, "Hello")}},
        {"1:02:03,5 --> 1:02:04,25\nHi", {line(3723.5, 3724.25, "Hi")}},
        {"1\n00:00:01,000 --> 00:00:02,000\nAlice: Hi\nthere\n\n", {line(1, 2, "Hi there", "Alice")}},
        {"00:00:01.000 --> 00:00:02.000 align:start\nHi", {line(1, 2, "Hi")}},
        {"00:00:01 --> 00:00:02\nHi", {}},
        {"00:00:01.0000 --> 00:00:02.000\nHi", {}},
        {"100:00:01.000 --> 100:00:02.000\nHi", {}},
        {"00:00:01.000 --> 00:00:02.000\n\nHi", {}},
        {"Hi\n00:00:01.000 --> 00:00:02.000", {}},
        {"00:00:01.000 --> 00:00:02.000\nOne\n2\n00:00:03.000 --> 00:00:04.000\nTwo",
            {line(1, 2, "One"), line(3, 4, "Two")}},
        {"00:01.000 --> 00:02.000\r\r\nOne\n\r00:03.000 --> 00:04.000\rTwo\r\n", {line(3, 4, "Two")}},
        {"00:00:01.000 --> 00:00:02.000\nOne\nintro\n00:00:03.000 --> 00:00:04.000\nTwo",
            {line(1, 2, "One intro"), line(3, 4, "Two")}},
        {"00:00:01.000 --> 00:00:02.000\na --> b\nHi", {}},
        {"00:00:01.000 --> 00:00:02.000\rOne\r\r00:00:03.000 --> 00:00:04.000\r\nTwo",
            {line(1, 2, "One"), line(3, 4, "Two")}},
        {"\xEF\xBB\xBFWEBVTT\n\nNOTE a note\n\n00:05.000 --> 00:01.000\n<v Ana>Hi</v>", {line(5, 1, "<v Ana>Hi</v>")}},
        {"Alice: hello\nBob: hi", {}},
        // A timestamp in other than ASCII digits matches the pattern but does not convert.
        {"\xD9\xA0\xD9\xA0:\xD9\xA0\xD9\xA1.000 --> 00:02.000\nHi", {}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parse(text), expected) << text;
}

TEST(ImportLineParserTest, SpeakersFromTheFirstMatchingLineOfACue)
{
    // The first line that has a label gives the speaker, and later labels stay text: "Alice: no"
    // and "Bob: yes" become "no Bob: yes" by Alice. A label with nothing after it is text too.
    const std::vector<std::pair<const char*, ImportLine>> cases{
        {"Speaker 1: Good morning", line(0, 1, "Good morning", "Speaker 1")},
        {"Dr Smith - hello", line(0, 1, "hello", "Dr Smith")},
        {"well-known fact", line(0, 1, "known fact", "well")},
        {"- Hello", line(0, 1, "- Hello")},
        {"10:30 start", line(0, 1, "10:30 start")},
        {"Alice:", line(0, 1, "Alice:")},
        {"Alice: no\nBob: yes", line(0, 1, "no Bob: yes", "Alice")},
        {"Hi\nBob: there", line(0, 1, "Hi there", "Bob")},
        {"\t Ana :  spaced\t", line(0, 1, "spaced", "Ana")},
    };
    for (const auto& [cueText, expected] : cases) {
        const QString text = QStringLiteral("00:00.000 --> 00:01.000\n") + QString::fromUtf8(cueText);
        EXPECT_EQ(parseImportLines(text), std::vector<ImportLine>{expected}) << cueText;
    }
}

TEST(ImportLineParserTest, TimestampsInSeconds)
{
    // The fraction is optional here, so 02:03 is 2 * 60 + 3 = 123, though a cue with such times is
    // refused. Empty parts in front are skipped, and results are compared exactly, without a
    // tolerance.
    const std::vector<std::pair<const char*, std::optional<double>>> cases{{"00:01,5", 1.5}, {"00:01.050", 1.05},
        {"1:02:03.5", 3723.5}, {"02:03", 123}, {"3", std::nullopt}, {"1:2:3:4", std::nullopt},
        {"00:0x.5", std::nullopt}, {"00:1e1", std::nullopt}, {" 00:01", std::nullopt}, {"::00:01", 1},
        {"00:.", std::nullopt}, {"00:,", std::nullopt}, {"00:1,2.3", std::nullopt}, {"00:,5", 0.5}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseCueTimestamp(QString::fromUtf8(text)), expected) << text;
}

} // namespace
