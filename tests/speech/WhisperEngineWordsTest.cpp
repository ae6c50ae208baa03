/*
 * Checks the JSON text written for a transcript and the way recognizer tokens turn into timed
 * words. The engine tests hand made-up segments either straight to wordsOf or to a
 * ScriptedBackend, which the engine owns and which answers with those segments whatever audio it
 * gets. Segment and token times count units of ten milliseconds, while the finished words carry
 * milliseconds and the index of their segment.
 */
#include <JsonWriter.h>
#include <WhisperEngine.h>

#include <gtest/gtest.h>

namespace keldra::whisper {
namespace {

TEST(JsonWriterTest, EscapesExactlyTheControlCharactersQuoteAndBackslash)
{
    struct Case {
        std::string text;
        std::string written;
    };
    const Case cases[] = {
        {"say \"hi\"", R"("say \"hi\"")"},
        {"a\\b", R"("a\\b")"},
        {"\n\r\t", R"("\n\r\t")"},
        {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
        {"caf\xC3\xA9 a/b \x7F", "\"caf\xC3\xA9 a/b \x7F\""},
    };
    for (const Case& c : cases) {
        std::string out;
        JsonWriter::appendString(out, c.text);
        EXPECT_EQ(out, c.written) << c.text;
    }
}

TEST(JsonWriterTest, WritesKeysInOrderWithoutWhiteSpace)
{
    EXPECT_EQ(JsonWriter::result("", {}), R"({"text":"","words":[]})");
    EXPECT_EQ(JsonWriter::result(" Hi there", {{"Hi", 0, 120, 0}, {"there", 120, 400, 2}}),
              R"({"text":" Hi there","words":[{"text":"Hi","start_ms":0,"end_ms":120,"seg":0},)"
              R"({"text":"there","start_ms":120,"end_ms":400,"seg":2}]})");
}

TEST(WhisperEngineWordsTest, TokensGroupIntoWordsNamedAfterTheSegmentText)
{
    // The first three tokens join into "Hello,", from the start of " Hel" (10, so 100 ms) to the
    // end of "," (35, so 350 ms). The empty token ending at 36 does not lengthen the word.
    const RecognizerSegment segment{" Hello, world", 0, 100, {{" Hel", 10, 20}, {"lo", 20, 30}, {",", 30, 35}, {"", 35, 36}, {" world", 40, 90}}};
    const std::vector<TimedWord> expected = {{"Hello,", 100, 350, 3}, {"world", 400, 900, 3}};
    EXPECT_EQ(WhisperEngine::wordsOf(segment, 3), expected);
}

TEST(WhisperEngineWordsTest, TimesAreSpreadOverTheSegmentWhenOneIsUnknownAndNeverRunBackwards)
{
    // The start of -1 counts as unknown, so every token time is set aside and the segment's 1500
    // ms are shared equally: 500 ms for each of three words, from 1000 ms on.
    const RecognizerSegment untimed{" a b c", 100, 250, {{" a", -1, 120}, {" b", 130, 150}, {" c", 160, 250}}};
    const std::vector<TimedWord> spread = {{"a", 1000, 1500, 0}, {"b", 1500, 2000, 0}, {"c", 2000, 2500, 0}};
    EXPECT_EQ(WhisperEngine::wordsOf(untimed, 0), spread);

    // The token ends at 40, before its start at 50; the end is raised to the start, which gives
    // 500 ms for both.
    const RecognizerSegment backwards{" x", 0, 10, {{" x", 50, 40}}};
    EXPECT_EQ(WhisperEngine::wordsOf(backwards, 1), (std::vector<TimedWord>{{"x", 500, 500, 1}}));
}

class ScriptedBackend : public RecognizerBackend {
public:
    explicit ScriptedBackend(std::vector<RecognizerSegment> segments) : segments_(std::move(segments)) {}

    std::vector<RecognizerSegment> run(std::span<const float> samples, const std::optional<std::string>&,
                                       const std::string&, const std::atomic<bool>&) override
    {
        lastCount = samples.size();
        return segments_;
    }

    std::size_t lastCount = 0;

private:
    std::vector<RecognizerSegment> segments_;
};

TEST(WhisperEngineWordsTest, ThankYouAndEmptySegmentsAreDroppedKeepingTheirIndexes)
{
    auto backend = std::make_unique<ScriptedBackend>(std::vector<RecognizerSegment>{
        {" Thank you.", 0, 10, {{" Thank", 0, 5}, {" you.", 5, 10}}},
        {"  ", 10, 20, {}},
        {" thank you", 20, 40, {{" thank", 20, 30}, {" you", 30, 40}}},
    });
    // Taken before the move on the next line empties the pointer; the backend object itself stays
    // where it is, so the reference can still be read after the run.
    ScriptedBackend& script = *backend;
    WhisperEngine engine(std::move(backend));
    // Half the 16000 samples that the backend must see: short audio is lengthened before it is
    // recognized.
    const std::vector<float> half(8000, 0.0F);
    ASSERT_TRUE(engine.run(half, "en", ""));
    EXPECT_EQ(script.lastCount, 16000U);

    // The match is exact: " Thank you." is dropped, while the lower-case form without a full stop
    // stays. Its words keep segment index 2, as dropped segments are still counted.
    const WhisperEngine::Transcript transcript = engine.transcript();
    EXPECT_EQ(transcript.text, " thank you");
    EXPECT_EQ(transcript.words, (std::vector<TimedWord>{{"thank", 200, 300, 2}, {"you", 300, 400, 2}}));
}

TEST(WhisperEngineWordsTest, UnreadableSegmentTextFailsTheTranscript)
{
    // One segment has no text at all, the other a lead byte 0xC3 followed by "(", which is not
    // valid UTF-8. The run itself succeeds and the failure appears when the transcript is asked
    // for.
    for (const std::optional<std::string>& text : {std::optional<std::string>(), std::optional<std::string>("\xC3(")}) {
        WhisperEngine engine(std::make_unique<ScriptedBackend>(std::vector<RecognizerSegment>{{text, 0, 10, {}}}));
        ASSERT_TRUE(engine.run(std::vector<float>(16000), std::nullopt, ""));
        EXPECT_THROW(engine.transcript(), std::exception);
    }
}

} // namespace
} // namespace keldra::whisper
