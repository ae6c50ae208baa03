/*
 * Tests the C interface of the local speech engine with a real model written to a temporary
 * folder. Calls report failure by returning null and leaving a message for the calling thread, so
 * tests that read messages do it on threads of their own. Returned strings belong to the caller
 * and go through takeString, which copies and frees them. Transcription is judged by how many of
 * the spoken words come back, not by exact text.
 */
#include "SpeechFixture.h"

#include <keldra_whisper.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <memory>
#include <thread>

namespace keldra {
namespace {

struct EngineDeleter {
    void operator()(LocalWhisperEngine* engine) const { local_whisper_free(engine); }
};
using Engine = std::unique_ptr<LocalWhisperEngine, EngineDeleter>;

std::string takeString(char* text)
{
    // A null result becomes an empty string, and freeing null is allowed, so a failed call needs
    // no branch of its own here.
    std::string copy = text ? text : "";
    local_whisper_free_string(text);
    return copy;
}

std::string lastErrorOnFreshThread()
{
    // Three outcomes stay distinct: unset if the thread never wrote, null if it has no message,
    // and otherwise the message itself.
    std::string message = "unset";
    std::thread([&] { message = local_whisper_last_error() ? local_whisper_last_error() : "null"; }).join();
    return message;
}

class LocalWhisperInterfaceTest : public testing::Test {
protected:
    // Has to stay above the engine: members are built in order and destroyed in reverse, so the
    // folder exists before the model is written and outlasts the engine.
    QTemporaryDir dir;
    Engine engine{local_whisper_create(test::writeSphinxModel(dir.path()).toUtf8().constData())};
};

TEST_F(LocalWhisperInterfaceTest, FailedCreatesReturnNullAndLeaveTheirMessageOnTheirThread)
{
    struct Case {
        const char* path;
        std::string message;
    };
    // These strings are named variables because the cases keep only pointers into them.
    const std::string missing = dir.filePath(QStringLiteral("absent.bin")).toStdString();
    const std::string badManifest = dir.filePath(QStringLiteral("bad.bin")).toStdString();
    {
        // The inner block closes the file, so its contents are on disk before the engine reads
        // them.
        QFile file(QString::fromStdString(badManifest));
        file.open(QIODevice::WriteOnly);
        file.write("hmm /nonexistent/acoustic\n");
    }
    // In the second case /tmp/ takes up indexes 0 to 4, which puts the first invalid byte at index
    // 5.
    const Case cases[] = {
        {nullptr, "model_path is null"},
        {"/tmp/\xff\xfe.bin", "invalid model_path UTF-8: invalid sequence of 1 byte(s) at index 5"},
        {missing.c_str(), "model not found: " + missing},
        {badManifest.c_str(), "context init failed: acoustic model missing: /nonexistent/acoustic"},
    };
    std::thread([&] {
        for (const Case& c : cases) {
            EXPECT_EQ(local_whisper_create(c.path), nullptr);
            // An ASSERT inside the lambda leaves only the lambda; the check after join still runs.
            ASSERT_NE(local_whisper_last_error(), nullptr);
            EXPECT_EQ(std::string(local_whisper_last_error()), c.message);
        }
    }).join();
    EXPECT_EQ(lastErrorOnFreshThread(), "null");
}

TEST_F(LocalWhisperInterfaceTest, NullArgumentsAreRefusedOrIgnored)
{
    ASSERT_NE(engine, nullptr);
    // Gives the first call a valid sample pointer, so the null handle is the only thing wrong with
    // it.
    const float sample = 0.0F;
    std::thread([&] {
        EXPECT_EQ(local_whisper_transcribe(nullptr, &sample, 1, "en", ""), nullptr);
        EXPECT_EQ(std::string(local_whisper_last_error()), "null handle or samples");
        EXPECT_EQ(local_whisper_transcribe_words(engine.get(), nullptr, 1, "en", ""), nullptr);
        EXPECT_EQ(std::string(local_whisper_last_error()), "null handle or samples");
    }).join();
    // Releasing or cancelling null must do nothing; the test passes if these calls return.
    local_whisper_free(nullptr);
    local_whisper_free_string(nullptr);
    local_whisper_cancel(nullptr);
}

TEST_F(LocalWhisperInterfaceTest, MessageOutlivesLaterSuccessOnTheSameThread)
{
    ASSERT_NE(engine, nullptr);
    std::thread([&] {
        EXPECT_EQ(local_whisper_create(nullptr), nullptr);
        const std::vector<float> silence(8000, 0.0F);
        EXPECT_NE(takeString(local_whisper_transcribe(engine.get(), silence.data(), silence.size(), nullptr, nullptr)),
                  "unset");
        // A successful call does not clear the message, so it says something about a call only
        // when that call returned null.
        EXPECT_EQ(std::string(local_whisper_last_error()), "model_path is null");
    }).join();
}

TEST_F(LocalWhisperInterfaceTest, SpeechGivesItsWordsWithOrderedTimesInsideTheSamples)
{
    ASSERT_NE(engine, nullptr);
    const std::vector<float> samples = test::samplesOf(test::spokenWav());
    // Bytes that are not UTF-8 as the language mean "detect it", not a failure.
    const std::string json =
        takeString(local_whisper_transcribe_words(engine.get(), samples.data(), samples.size(), "\xff", nullptr));
    const nlohmann::json result = nlohmann::json::parse(json);

    EXPECT_GE(test::recalled(result.at("text").get<std::string>()), test::minimumRecall) << json;
    const auto& words = result.at("words");
    ASSERT_FALSE(words.empty());
    // The engine takes 16 samples per millisecond, so 16000 samples make 1000 ms.
    const std::int64_t audioMs = static_cast<std::int64_t>(samples.size()) / 16;
    std::int64_t previousEnd = 0;
    for (const auto& word : words) {
        const auto start = word.at("start_ms").get<std::int64_t>();
        const auto end = word.at("end_ms").get<std::int64_t>();
        // A word may begin exactly where the one before ended, but may not overlap it.
        EXPECT_GE(start, previousEnd) << word;
        EXPECT_GE(end, start) << word;
        // The last word may run up to 100 ms past the audio.
        EXPECT_LE(end, audioMs + 100) << word;
        EXPECT_EQ(word.at("seg"), 0);
        previousEnd = end;
    }
    const std::string plain =
        takeString(local_whisper_transcribe(engine.get(), samples.data(), samples.size(), "en", ""));
    // Both calls must agree on the text, although one was told the language and the other had to
    // detect it.
    EXPECT_EQ(plain, result.at("text").get<std::string>());
}

TEST_F(LocalWhisperInterfaceTest, CancelBeforeARunIsForgottenByThatRun)
{
    ASSERT_NE(engine, nullptr);
    const std::vector<float> samples = test::samplesOf(test::spokenWav());
    // No run is active yet. If the request were remembered, the run below would be cut short and
    // too few words would come back.
    local_whisper_cancel(engine.get());
    const std::string text = takeString(local_whisper_transcribe(engine.get(), samples.data(), samples.size(), "en", ""));
    EXPECT_GE(test::recalled(text), test::minimumRecall) << text;
}

} // namespace
} // namespace keldra
