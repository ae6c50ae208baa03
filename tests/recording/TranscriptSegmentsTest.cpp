/*
 * Checks how a live transcript turns into text and back: raw text parsed into segments, clock
 * times read and written, and lines saved and sorted. Each table row pairs an input with its whole
 * expected result, so any differing text, start or end fails it under the row's own name or input.
 * The last test builds lines by hand, and their saved times have the same form that the time test
 * checks.
 */
#include "recording/RecordingViewModel.h"
#include "recording/TranscriptSegments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace keldra::test {
namespace {

using Line = RecordingViewModel::LiveTranscriptLine;

struct ParseCase {
    const char* name;
    QString text;
    double chunkStart;
    std::vector<TranscriptSegment> expected;
};

TEST(TranscriptSegmentsTest, ParsesTimedAndPlainLines)
{
    // A line that doesn't fit the timed form stays whole, brackets included. It starts at
    // chunkStart and has no end: the one-digit-hour line in a chunk at 4 gives a segment at 4.
    // Plain lines of one chunk share its start.
    const std::vector<ParseCase> cases = {
        {"timed", QStringLiteral("[00:00:01.2 - 00:00:03] Hi there"), 0, {{QStringLiteral("Hi there"), 1.2, 3.0}}},
        {"plain at chunk start", QStringLiteral("hello world"), 20, {{QStringLiteral("hello world"), 20, std::nullopt}}},
        {"blank line between", QStringLiteral("one\n\n  two\t"), 5,
         {{QStringLiteral("one"), 5, std::nullopt}, {QStringLiteral("two"), 5, std::nullopt}}},
        {"all blank", QStringLiteral(" \n\t\n"), 0, {}},
        {"times without text", QStringLiteral("[00:00:01 - 00:00:02]"), 4,
         {{QStringLiteral("[00:00:01 - 00:00:02]"), 4, std::nullopt}}},
        {"one-digit hours", QStringLiteral("[0:00:01 - 0:00:02] x"), 4,
         {{QStringLiteral("[0:00:01 - 0:00:02] x"), 4, std::nullopt}}},
        {"timed lines in text order", QStringLiteral("[00:00:05 - 00:00:06] b\n[00:00:01-00:00:02]a"), 0,
         {{QStringLiteral("b"), 5, 6.0}, {QStringLiteral("a"), 1, 2.0}}},
        {"carriage return is kept", QStringLiteral("[00:00:01 - 00:00:02] x\r"), 0,
         {{QStringLiteral("[00:00:01 - 00:00:02] x\r"), 0, std::nullopt}}},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(parseTranscriptSegments(c.text, c.chunkStart), c.expected) << c.name;
}

TEST(TranscriptSegmentsTest, TimeTextsBothWays)
{
    EXPECT_DOUBLE_EQ(parseTimestamp(QStringLiteral("00:01:02.5")), 62.5);
    // Malformed text reads as 0, so the result alone can't tell it from a real zero time.
    for (const char* odd : {"01:02", "a:00:01", "1:2:3:4", ""})
        EXPECT_EQ(parseTimestamp(QString::fromLatin1(odd)), 0) << odd;

    // Milliseconds are cut, not rounded: 59.9999 stays at 59.999 and never shows a 60th second.
    // Hours grow past two digits.
    const std::vector<std::pair<double, const char*>> texts = {
        {3725.5, "01:02:05.500"},
        {0.0999, "00:00:00.099"},
        {360000, "100:00:00.000"},
        {59.9999, "00:00:59.999"},
        {-4, "00:00:00.000"},
        {std::numeric_limits<double>::quiet_NaN(), "00:00:00.000"},
    };
    for (const auto& [seconds, text] : texts)
        EXPECT_EQ(transcriptTimestampText(seconds).toStdString(), text) << seconds;
    // Far past any recording, the text stays well formed instead of overflowing.
    EXPECT_TRUE(transcriptTimestampText(1e300).endsWith(QStringLiteral(".000")));

    // The expected text is in UTC, so it must not vary with the machine's time zone.
    const Timestamp instant{std::chrono::milliseconds(1'750'000'000'123)};
    EXPECT_EQ(databaseTimestampText(instant).toStdString(), "2025-06-15 15:06:40.123");
}

TEST(TranscriptSegmentsTest, SavedLinesAndTheirOrder)
{
    const Line timed{{}, QStringLiteral("Hello"), 61.25, 64.0, 0, 0, std::nullopt};
    // With no end time, the saved text ends three seconds after the start: 10 gives 13.
    const Line open{{}, QStringLiteral("Open"), 10, std::nullopt, 0, 1, std::nullopt};
    EXPECT_EQ(timed.savedText().toStdString(), "[00:01:01.250 --> 00:01:04.000] Hello");
    EXPECT_EQ(open.savedText().toStdString(), "[00:00:10.000 --> 00:00:13.000] Open");

    const auto line = [](std::int64_t chunk, std::int64_t segment, const char* text) {
        return Line{{}, QString::fromLatin1(text), 0, std::nullopt, chunk, segment, std::nullopt};
    };
    // Lines sort by chunk, then by segment. b and b2 share both numbers and must keep the order
    // they were given in.
    const auto ordered = RecordingViewModel::orderedLines(
        {line(3, 0, "c"), line(1, 2, "b"), line(1, 0, "a"), line(1, 2, "b2")});
    QStringList texts;
    for (const Line& l : ordered)
        texts.append(l.text);
    EXPECT_EQ(texts.join(u' ').toStdString(), "a b b2 c");
}

} // namespace
} // namespace keldra::test
