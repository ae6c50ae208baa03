#include "recording/NoSpeechTracker.h"

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

TEST(NoSpeechTrackerTest, SpeechIsThreeDistinctWords)
{
    const std::vector<std::pair<const char*, bool>> cases = {
        {"hello there friend", true},
        {"hello hello hello", false},
        {"Hello HELLO there", false},
        {"[00:00:01 - 00:00:02] one two\n[00:00:02 - 00:00:03] three", true},
        {"[music playing loudly now] ok", false},
        {"  [no closing bracket here", true},
        {"one,two;three", true},
        {"über straße café", true},
        {"", false},
        // Every kind of line end starts a line whose bracketed times are dropped.
        {"[00:00:01 - 00:00:02] one\r[00:00:02 - 00:00:03] two", false},
        {"[00:00:01 - 00:00:02] one\r\n[00:00:02 - 00:00:03] two", false},
        {"[00:00:01 - 00:00:02] one\u2028[00:00:02 - 00:00:03] two", false},
        {"[00:00:01 - 00:00:02] one\v[00:00:02 - 00:00:03] two\f[x] three", true},
        // Words are made of whole characters: a letter keeps its combining mark, a letter outside
        // the basic plane counts, and canonically equal spellings are one word.
        {"cafe\u0301 cafe bar", true},
        {"caf\u00e9 cafe\u0301 bar", false},
        {"\U00020000 \U00020001 \U00020002", true},
    };
    for (const auto& [text, speech] : cases)
        EXPECT_EQ(NoSpeechTracker::hasSpeech(QString::fromUtf8(text)), speech) << text;
}

TEST(NoSpeechTrackerTest, SilenceCountsFromTheLaterOfKeepAndLastSpeech)
{
    NoSpeechTracker tracker;
    EXPECT_EQ(tracker.lastSpeechEnd(), std::nullopt);
    tracker.chunks[0] = {0, 10, true};
    tracker.chunks[1] = {10, 20, false};
    tracker.chunks[3] = {30, 40, false};
    EXPECT_EQ(tracker.lastSpeechEnd(), 10.0);
    EXPECT_DOUBLE_EQ(tracker.silentSeconds(0), 20);
    // A keep in the middle of a silent chunk counts only what follows it.
    EXPECT_DOUBLE_EQ(tracker.silentSeconds(15), 15);

    // A later result for a chunk replaces the earlier one.
    tracker.chunks[3] = {30, 40, true};
    EXPECT_EQ(tracker.lastSpeechEnd(), 40.0);
    EXPECT_DOUBLE_EQ(tracker.silentSeconds(0), 0);

    tracker.keep(50);
    tracker.keep(20);
    EXPECT_DOUBLE_EQ(tracker.keptAt, 50);
}

} // namespace
} // namespace keldra::test
