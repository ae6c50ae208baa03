#include "speech/ChatVoiceInputViewModel.h"

#include "audio/FakeAudioHardware.h"
#include "devserver/DevServer.h"
#include "support/RunTask.h"
#include "support/SettingsProgramStandIns.h"
#include "support/TestBackend.h"
#include "support/TestClock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using namespace std::chrono_literals;
using test::runTask;
using VoiceKind = ChatVoiceInputViewModel::State::Kind;

constexpr char transcribe[] = "/api/private/transcribe";

// A desk microphone, the stand-in backend and a model recording from them.
class ChatVoiceInputViewModelTest : public ::testing::Test {
protected:
    // Runs after the members are built, so the model already exists when the microphone appears.
    ChatVoiceInputViewModelTest() { hardware.addDesk(); }

    // The engine made most recently. Call it only after a start has created one, as the list may
    // be empty before that.
    test::FakeMicEngineState& engine() { return *hardware.engines.back(); }

    // Starts recording and feeds `seconds` of a 48 kHz tone in 4096-frame buffers.
    void record(double seconds)
    {
        runTask(model.startRecording());
        ASSERT_EQ(model.state().kind, VoiceKind::recording);
        // A buffer lasts 4096 / 48000, about 0.085 seconds, so record(1.0) feeds 12 of them, or
        // 1.024 seconds.
        for (double fed = 0; fed < seconds; fed += 4096 / 48000.0)
            ASSERT_TRUE(engine().pushConstant(0.5f, 4096));
    }

    // Stops the recording and waits for the whole round trip to the backend. An empty result means
    // that there is no text for the draft.
    std::optional<QString> stop() { return runTask(model.stopAndTranscribe(backend.sharedClient())); }

    test::FakeAudioHardware hardware;
    test::TestClock clock;
    test::TestBackend backend;
    // Declared last and so destroyed first, while the hardware and clock it was given still exist.
    ChatVoiceInputViewModel model{hardware, clock};
};

TEST_F(ChatVoiceInputViewModelTest, RecordsSixteenKilohertzAndPostsOneChunkForTheDraft)
{
    record(1.0);
    // Moves the clock apart from the audio: 1.5 seconds pass for about 1 second of samples. The
    // duration and X-Chunk-End follow the clock, the body size follows the samples.
    clock.advance(1500ms);
    QCoreApplication::processEvents();
    EXPECT_GT(model.audioLevel(), 0.5f);
    runTask(model.startRecording()); // ignored while recording
    EXPECT_EQ(hardware.engines.size(), 1u);
    // The ticker reads the clock on its next beat.
    QEventLoop beat;
    QObject::connect(&model, &ChatVoiceInputViewModel::durationChanged, &beat, &QEventLoop::quit);
    // A real-time limit. If no beat comes, the loop still ends and the duration check below fails
    // instead of hanging.
    QTimer::singleShot(10s, &beat, &QEventLoop::quit);
    beat.exec();
    EXPECT_DOUBLE_EQ(model.duration(), 1.5);

    EXPECT_EQ(stop(), QString::fromLatin1(devserver::TranscriptScript::defaultText));
    EXPECT_EQ(model.state().kind, VoiceKind::idle);
    EXPECT_FALSE(engine().hasTap());

    const auto requests = backend.server().requests("POST", transcribe);
    ASSERT_EQ(requests.size(), 1u);
    const devserver::RecordedRequest& sent = requests[0];
    // The session id is new for a recording, so its form is checked instead of its value: 36
    // characters without lower-case letters, and repeated inside X-Memory-Id.
    const std::string session = sent.header("X-Session-Id").value_or("");
    EXPECT_EQ(QString::fromStdString(session), QString::fromStdString(session).toUpper());
    EXPECT_EQ(session.size(), 36u);
    const std::pair<const char*, std::string> headers[] = {
        {"Content-Type", "audio/wav"}, {"X-Chunk-Id", "chunk-0"}, {"X-Memory-Id", "chat-voice-" + session},
        {"X-Chunk-Start", "0.0"}, {"X-Chunk-End", "1.5"}, {"X-Sample-Rate", "16000"},
        {"X-Audio-Channels", "1"}, {"X-Model", "whisper-large-v3-turbo"},
    };
    for (const auto& [name, value] : headers)
        EXPECT_EQ(sent.header(name), value) << name;
    // About a second of 16-bit samples at 16 kHz behind the 44-byte header.
    EXPECT_NEAR(double(sent.body.size() - 44), 32000.0, 32000.0 * 0.1);
    EXPECT_EQ(sent.body.substr(0, 4), "RIFF");
}

TEST_F(ChatVoiceInputViewModelTest, ARenewedTokenSendsTheSameAudioAgain)
{
    record(0.5);
    // Fails one request with 401. The model's caller must not notice: the text still arrives, and
    // the server sees two posts with the same body and session id.
    backend.server().failNext("POST", transcribe, devserver::Fault{.status = 401, .body = R"({"error":"expired"})"});
    EXPECT_EQ(stop(), QString::fromLatin1(devserver::TranscriptScript::defaultText));
    const auto requests = backend.server().requests("POST", transcribe);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].body, requests[0].body);
    EXPECT_EQ(requests[1].header("X-Session-Id"), requests[0].header("X-Session-Id"));
}

TEST_F(ChatVoiceInputViewModelTest, FailedOrEmptyTranscriptionsGiveNoText)
{
    record(0.5);
    backend.server().failNext("POST", transcribe, devserver::Fault{.status = 500, .body = "{}"});
    EXPECT_EQ(stop(), std::nullopt);
    EXPECT_EQ(model.state(), ChatVoiceInputViewModel::State::error("Transcription failed"));

    // Blank text counts as no speech: no result, but the state returns to idle instead of an
    // error. The recording after it also shows that a new start is accepted from the error state.
    backend.server().setTranscriptText(" \n  ");
    record(0.5);
    EXPECT_EQ(stop(), std::nullopt);
    EXPECT_EQ(model.state().kind, VoiceKind::idle);

    // Stopped before any audio was converted: no request at all.
    backend.server().clearRequests();
    // Calls the model directly instead of record(), which would feed audio.
    runTask(model.startRecording());
    EXPECT_EQ(stop(), std::nullopt);
    EXPECT_EQ(model.state().kind, VoiceKind::idle);
    EXPECT_TRUE(backend.server().requests("POST", transcribe).empty());
    EXPECT_EQ(stop(), std::nullopt) << "not recording";
}

TEST_F(ChatVoiceInputViewModelTest, StartFailuresEndInTheirMessages)
{
    {
        test::SettingsProgramStandIns programs;
        ASSERT_TRUE(programs.install(QStringLiteral("pavucontrol")));
        // No addDesk() here, so this hardware offers no microphone.
        test::FakeAudioHardware none;
        ChatVoiceInputViewModel noMicrophone(none, clock);
        runTask(noMicrophone.startRecording());
        EXPECT_EQ(noMicrophone.state(), ChatVoiceInputViewModel::State::error(ChatVoiceInputViewModel::accessDeniedMessage));
        // The program is started in a process of its own, so its record may appear a little later.
        EXPECT_TRUE(test::waitUntil([&] { return !programs.started().isEmpty(); })) << "the sound settings open by themselves";
        EXPECT_TRUE(programs.started().startsWith(QStringLiteral("pavucontrol"))) << programs.started().toStdString();
    }
    hardware.engineInputFormat = std::nullopt;
    runTask(model.startRecording());
    EXPECT_EQ(model.state().kind, VoiceKind::recording) << "the output format stands in";
    EXPECT_EQ(engine().tapFormat, (InputFormat{48000, 2}));
    model.cancel();
    EXPECT_EQ(model.state().kind, VoiceKind::idle);

    // The input format is still missing, and a rate of 0 makes the output format unusable as its
    // replacement.
    hardware.engineOutputFormat = InputFormat{0, 2};
    runTask(model.startRecording());
    EXPECT_EQ(model.state(), ChatVoiceInputViewModel::State::error("Microphone unavailable"));

    // Gives a usable format again, so that the attempt gets as far as starting the engine, which
    // then fails once.
    hardware.engineInputFormat = InputFormat{48000, 1};
    hardware.engineStartFailures = 1;
    runTask(model.startRecording());
    EXPECT_TRUE(model.state().message.startsWith("Could not start recording: ")) << model.state().message.toStdString();
    // A failed start must not leave its tap on the engine.
    EXPECT_FALSE(engine().hasTap());
}

TEST(ChatVoiceInputWavTest, HeaderSizesAndLevel)
{
    const QByteArray wav = ChatVoiceInputViewModel::wavData(QByteArray(48000, '\1'));
    ASSERT_EQ(wav.size(), 48044);
    // Reads four bytes, lowest first. The uint8 casts keep a byte above 127 from being
    // sign-extended into the higher bits.
    const auto u32 = [&](int at) {
        return std::uint32_t(std::uint8_t(wav[at])) | std::uint32_t(std::uint8_t(wav[at + 1])) << 8
               | std::uint32_t(std::uint8_t(wav[at + 2])) << 16 | std::uint32_t(std::uint8_t(wav[at + 3])) << 24;
    };
    // 36 + 48000, the whole file of 48044 bytes less the first 8.
    EXPECT_EQ(u32(4), 48036u);
    EXPECT_EQ(u32(24), 16000u);
    EXPECT_EQ(u32(28), 32000u);
    EXPECT_EQ(u32(40), 48000u);
    EXPECT_EQ(wav.mid(0, 4), "RIFF");
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(wav.mid(36, 4), "data");

    // Channel 0 only, every 64th frame of 4096, times three, capped at 1.
    std::vector<float> frames(4096 * 2, 0.9f);
    // The samples are interleaved, so the even places are channel 0. It gets 0.1 while channel 1
    // keeps 0.9, and mixing the two would miss the expected 0.3.
    for (std::size_t i = 0; i < frames.size(); i += 2)
        frames[i] = 0.1f;
    EXPECT_NEAR(ChatVoiceInputViewModel::level(frames.data(), 4096, 2), 0.3f, 1e-6);
    // Starting one sample later makes the 0.9 channel the first: 2.7 is capped at 1. The last
    // frame read is 4032, sample 8065 of 8192, so the shift stays within the buffer.
    EXPECT_EQ(ChatVoiceInputViewModel::level(frames.data() + 1, 4096, 2), 1.0f);
    // No frames must give 0, without reading the null pointer or dividing by zero.
    EXPECT_EQ(ChatVoiceInputViewModel::level(nullptr, 0, 1), 0.0f);
}

} // namespace
} // namespace keldra
