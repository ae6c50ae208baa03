#include "audio/AudioMixer.h"

#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <random>
#include <semaphore>
#include <thread>

using namespace keldra;

namespace {

// One sample at 16 kHz is 62 500 ns of host time.
constexpr std::uint64_t mixerTestBaseHost = 5'000'000'000'000;
std::uint64_t hostAt(std::int64_t sample)
{
    return std::uint64_t(std::int64_t(mixerTestBaseHost) + sample * 62'500);
}

QByteArray pcm(const std::vector<std::int16_t>& samples)
{
    return QByteArray(reinterpret_cast<const char*>(samples.data()), qsizetype(samples.size() * 2));
}

QByteArray constantPcm(std::int16_t value, std::size_t count)
{
    return pcm(std::vector<std::int16_t>(count, value));
}

void appendSamples(std::vector<std::int16_t>& to, const QByteArray& block)
{
    const auto* samples = reinterpret_cast<const std::int16_t*>(block.constData());
    to.insert(to.end(), samples, samples + block.size() / 2);
}

// A mixer that keeps what it emits.
struct MixerWithOutput {
    explicit MixerWithOutput(const Clock& clock) : mixer(AudioMixer::machHostTicksPerSecond(), clock)
    {
        mixer.setOnMixedAudio([this](const QByteArray& block) { appendSamples(mixed, block); });
    }

    // Everything appended so far, after the worker has placed it.
    const std::vector<std::int16_t>& output()
    {
        mixer.stats();
        return mixed;
    }

    AudioMixer mixer;
    std::vector<std::int16_t> mixed; // written on the worker, read after a waiting call
};

// The clock is moved only between waiting calls, never while the worker may read it.
class AudioMixerTest : public ::testing::Test {
protected:
    test::TestClock clock;
    MixerWithOutput subject{clock};
    AudioMixer& mixer = subject.mixer;
    std::vector<std::int16_t>& mixed = subject.mixed;
};

TEST_F(AudioMixerTest, MixesCapturedSamplesAndPassesALoneSourceUnchanged)
{
    struct Case {
        std::vector<std::int16_t> mic, sys, expected;
    };
    const std::vector<Case> cases = {
        {{1000, -1, 32767, -32768, 7}, {-3000, 0, 32767, -32768}, {-1000, 0, 32767, -32768, 7}},
        {{3, -3}, {9, 10, -9}, {6, 3, -9}},
        {{-5}, {0}, {-2}},
    };
    for (const Case& c : cases) {
        MixerWithOutput fresh(clock);
        std::vector<std::int16_t> sides;
        fresh.mixer.setOnSourceAudio([&](const QByteArray& block) { appendSamples(sides, block); });
        fresh.mixer.appendMic(pcm(c.mic), hostAt(0));
        fresh.mixer.appendSystem(pcm(c.sys), hostAt(0));
        fresh.mixer.flush();
        EXPECT_EQ(fresh.mixed, c.expected);
        EXPECT_EQ(fresh.mixer.stats(), AudioMixer::Stats{});

        // Side by side, the microphone left, each source as it stands (silence where it had none).
        std::vector<std::int16_t> expectedSides;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            expectedSides.push_back(i < c.mic.size() ? c.mic[i] : 0);
            expectedSides.push_back(i < c.sys.size() ? c.sys[i] : 0);
        }
        EXPECT_EQ(sides, expectedSides);
    }
}

TEST_F(AudioMixerTest, PlacesOffsetBlocksByTheirHostTime)
{
    struct Case {
        const char* name;
        std::int64_t offset; // of the second block's time from the track's end, in samples
        std::int64_t gap, skipped;
        AudioMixer::Stats stats;
    };
    const std::vector<Case> cases = {
        {"10 ms after", 160, 0, 0, {}},
        {"20 ms after", 320, 0, 0, {}},
        {"30 ms after", 480, 480, 0, {1, 480, 0, 0, 0}},
        {"20 ms before", -320, 0, 0, {}},
        {"40 ms before", -640, 0, 640, {0, 0, 1, 640, 0}},
        {"100 ms before", -1600, 0, 1024, {0, 0, 1, 1024, 0}},
    };
    std::vector<std::int16_t> ramp(1024);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = std::int16_t(i + 1);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MixerWithOutput fresh(clock);
        fresh.mixer.appendMic(constantPcm(0, 1600), hostAt(0));
        fresh.mixer.appendMic(pcm(ramp), hostAt(1600 + c.offset));
        fresh.mixer.flush();

        EXPECT_EQ(fresh.mixer.stats(), c.stats);
        const std::vector<std::int16_t>& out = fresh.mixed;
        ASSERT_EQ(std::int64_t(out.size()), 1600 + c.gap + 1024 - c.skipped);
        if (c.skipped < 1024) {
            EXPECT_EQ(out[std::size_t(1600 + c.gap)], c.skipped + 1);
        }
    }
}

TEST_F(AudioMixerTest, PlacesHeldSystemAudioAgainstTheMicrophonesStart)
{
    struct Case {
        std::int64_t micStart; // in samples after the held system block began
        std::int64_t dropped;
    };
    for (const Case c : {Case{300, 0}, Case{320, 0}, Case{500, 500}}) {
        SCOPED_TRACE(c.micStart);
        MixerWithOutput fresh(clock);
        fresh.mixer.appendSystem(constantPcm(100, 1000), hostAt(0));
        fresh.mixer.appendMic(constantPcm(0, 2000), hostAt(c.micStart));
        fresh.mixer.flush();
        const AudioMixer::Stats stats = fresh.mixer.stats();
        EXPECT_EQ(stats.lateDropSamples, c.dropped);
        EXPECT_EQ(stats.lateDropEvents, c.dropped > 0 ? 1 : 0);
        // What is kept of the system's block starts the timeline with the microphone's first sample.
        std::vector<std::int16_t> expected(std::size_t(1000 - c.dropped), 50);
        expected.resize(2000, 0);
        EXPECT_EQ(fresh.mixed, expected);
    }
}

TEST_F(AudioMixerTest, AbsorbsJitterWithinTheToleranceSampleForSample)
{
    std::mt19937 random(22);
    std::uniform_int_distribution<std::int64_t> jitter(-240, 240); // up to 15 ms either way
    constexpr std::int64_t block = 160;
    constexpr std::int64_t blocks = 200;
    auto micSample = [](std::int64_t i) { return std::int16_t((i % 200) * 37 - 3000); };
    auto sysSample = [](std::int64_t i) { return std::int16_t(2000 - (i % 300) * 23); };

    for (std::int64_t b = 0; b < blocks; ++b) {
        std::vector<std::int16_t> mic(block), sys(block);
        for (std::int64_t i = 0; i < block; ++i) {
            mic[std::size_t(i)] = micSample(b * block + i);
            sys[std::size_t(i)] = sysSample(b * block + i);
        }
        // The first block sets the timeline's epoch: every later time is taken against it.
        mixer.appendMic(pcm(mic), hostAt(b * block + (b == 0 ? 0 : jitter(random))));
        mixer.appendSystem(pcm(sys), hostAt(b * block + jitter(random)));
    }
    mixer.flush();

    EXPECT_EQ(mixer.stats(), AudioMixer::Stats{});
    ASSERT_EQ(std::int64_t(mixed.size()), blocks * block);
    for (std::int64_t i = 0; i < blocks * block; ++i)
        ASSERT_EQ(mixed[std::size_t(i)], (micSample(i) + sysSample(i)) / 2) << "sample " << i;
}

TEST_F(AudioMixerTest, TrailsALoneSourceByHalfASecond)
{
    // System audio alone is held until more than half a second has come, then trails by it.
    for (std::int64_t b = 0; b < 12; ++b) {
        mixer.appendSystem(constantPcm(std::int16_t(b + 1), 1000), hostAt(b * 1000));
        const std::int64_t held = (b + 1) * 1000;
        const std::size_t expected = held > 8000 ? std::size_t(held - 8000) : 0;
        ASSERT_EQ(subject.output().size(), expected) << "after block " << b;
        EXPECT_EQ(mixer.stats().lagFallbackSamples, std::int64_t(expected));
    }
    mixer.flush();
    ASSERT_EQ(mixed.size(), 12000u);
    EXPECT_EQ(mixed.front(), 1);
    EXPECT_EQ(mixed.back(), 12);

    // The microphone alone likewise, and the flush hands over the rest unchanged.
    MixerWithOutput micOnly(clock);
    micOnly.mixer.appendMic(constantPcm(-7, 20000), hostAt(0));
    EXPECT_EQ(micOnly.output().size(), 12000u);
    micOnly.mixer.flush();
    EXPECT_EQ(micOnly.mixed, std::vector<std::int16_t>(20000, -7));
}

TEST_F(AudioMixerTest, ResumesWithoutAGapAndRecordsThePause)
{
    mixer.appendMic(constantPcm(1, 4000), hostAt(0));
    mixer.appendSystem(constantPcm(3, 3000), hostAt(0));
    mixer.pause();
    const Timestamp pausedAt = clock.now();
    mixer.pause(); // a second pause records nothing
    mixer.appendMic(constantPcm(50, 1000), hostAt(4000));
    mixer.appendSystem(constantPcm(50, 1000), hostAt(3000));
    mixer.stats();

    clock.advance(std::chrono::seconds(10));
    const Timestamp resumedAt = clock.now();
    mixer.resume();
    clock.advance(std::chrono::seconds(1));
    mixer.resume(); // no pause to end
    // Ten seconds later on the host clock, the stream goes on where it stopped.
    mixer.appendMic(constantPcm(5, 2000), hostAt(4000 + 160'000));
    mixer.appendSystem(constantPcm(7, 2000), hostAt(4000 + 160'000));
    mixer.flush();

    std::vector<std::int16_t> expected(3000, 2);
    expected.insert(expected.end(), 1000, 1);
    expected.insert(expected.end(), 2000, 6);
    EXPECT_EQ(mixed, expected);
    EXPECT_EQ(mixer.stats(), AudioMixer::Stats{});
    EXPECT_EQ(mixer.recordedPauses(), (std::vector<AudioMixer::Pause>{{4000, pausedAt, resumedAt}}));
}

TEST_F(AudioMixerTest, DatesTheStartByTheFirstBlocksCaptureTime)
{
    const auto hostNow = std::uint64_t(clock.monotonicNow().time_since_epoch().count());
    const Timestamp now = clock.now();
    mixer.appendMic(constantPcm(0, 160), hostNow - 250'000'000);
    EXPECT_EQ(mixer.startedAt(), now - std::chrono::milliseconds(250));

    mixer.pause();
    mixer.resume();
    clock.advance(std::chrono::seconds(30));
    mixer.appendMic(constantPcm(0, 160), 0);
    EXPECT_EQ(mixer.startedAt(), now - std::chrono::milliseconds(250));
}

TEST_F(AudioMixerTest, MeasuresEachSourceInFiftyMillisecondFrames)
{
    struct Case {
        const char* name;
        std::size_t micSamples;
        std::int16_t micValue;
        std::size_t sysSamples;
        std::int16_t sysValue;
        std::uint8_t micCode, sysCode;
    };
    const std::vector<Case> cases = {
        {"full scale, no system", 800, 32767, 0, 0, 0, 255},
        {"captured zeros", 800, 0, 800, 0, 180, 180},
        {"one per cent", 800, 328, 800, -32768, 80, 0},
        {"half the frame captured", 400, 328, 800, 0, 86, 180},
        {"a partial frame at flush", 400, 328, 0, 0, 80, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioMixer fresh(AudioMixer::machHostTicksPerSecond(), clock);
        fresh.appendMic(constantPcm(c.micValue, c.micSamples), hostAt(0));
        if (c.sysSamples > 0)
            fresh.appendSystem(constantPcm(c.sysValue, c.sysSamples), hostAt(0));
        fresh.flush();
        EXPECT_EQ(fresh.frameCount(), 1);
        EXPECT_EQ(fresh.frames(0, 1), (AudioMixer::FrameLevels{{c.micCode}, {c.sysCode}}));
    }
}

TEST_F(AudioMixerTest, TellsSilentAndQuietSources)
{
    EXPECT_EQ(mixer.sourceQuiet(), (std::pair<AudioMixer::SourceQuiet, AudioMixer::SourceQuiet>{}));

    // Frames [from, to) of both sources, a frame a block, as capture delivers them.
    auto frames = [this](std::int16_t micValue, std::int16_t sysValue, std::int64_t from, std::int64_t to) {
        for (std::int64_t f = from; f < to; ++f) {
            mixer.appendMic(constantPcm(micValue, 800), hostAt(f * 800));
            mixer.appendSystem(constantPcm(sysValue, 800), hostAt(f * 800));
            if (f % 40 == 0)
                mixer.stats(); // the rings hold a few seconds: let the worker keep up
        }
    };

    // Ten loud microphone frames over digitally silent system audio, then 389 quiet ones.
    frames(3000, 0, 0, 10);
    frames(0, 0, 10, 399);
    mixer.flush();
    EXPECT_EQ(mixer.frameCount(), 399);
    EXPECT_FALSE(mixer.systemNeverHadSignal(20));
    frames(0, 0, 399, 400);
    mixer.flush();
    EXPECT_TRUE(mixer.systemNeverHadSignal(20));
    EXPECT_FALSE(mixer.systemZeroRun(15));

    const auto [mic, sys] = mixer.sourceQuiet();
    EXPECT_EQ(mic, (AudioMixer::SourceQuiet{true, 390 * 0.05, 390 * 0.05}));
    EXPECT_EQ(sys, (AudioMixer::SourceQuiet{false, 400 * 0.05, 400 * 0.05}));

    // Once system audio had energy it never counts as never having had a signal; its zero run
    // counts from there.
    frames(0, 1, 400, 401);
    frames(0, 0, 401, 700);
    mixer.flush();
    EXPECT_FALSE(mixer.systemZeroRun(15));
    frames(0, 0, 700, 701);
    mixer.flush();
    EXPECT_TRUE(mixer.systemZeroRun(15));
    EXPECT_FALSE(mixer.systemNeverHadSignal(20));
    EXPECT_EQ(mixer.droppedInputBlocks(), 0);

    const auto [clipped, clippedSys] = mixer.frames(-5, 3);
    EXPECT_EQ(clipped.size(), 3u);
    EXPECT_EQ(clippedSys.size(), 3u);
    EXPECT_EQ(mixer.frames(5000, 6000), AudioMixer::FrameLevels{});
    EXPECT_EQ(mixer.frames(10, 2), AudioMixer::FrameLevels{});
}

TEST_F(AudioMixerTest, TakesBothSourcesFromTheirOwnThreads)
{
    constexpr std::int64_t blocks = 300;
    constexpr std::int64_t block = 160;
    // Neither source runs more than ten blocks ahead of the other, as live capture does not.
    std::atomic<std::int64_t> sent[2] = {0, 0};
    auto feed = [&](bool mic) {
        for (std::int64_t b = 0; b < blocks; ++b) {
            while (b > sent[mic ? 1 : 0].load() + 10)
                std::this_thread::yield();
            const QByteArray samples = constantPcm(mic ? 100 : 300, block);
            if (mic)
                mixer.appendMic(samples, hostAt(b * block));
            else
                mixer.appendSystem(samples, hostAt(b * block));
            sent[mic ? 0 : 1].store(b + 1);
        }
    };
    std::thread micThread(feed, true);
    std::thread sysThread(feed, false);
    micThread.join();
    sysThread.join();
    mixer.flush();

    EXPECT_EQ(mixer.droppedInputBlocks(), 0);
    const std::int64_t total = blocks * block;
    ASSERT_EQ(std::int64_t(mixed.size()), total);
    EXPECT_EQ(mixer.stats(), AudioMixer::Stats{});
    EXPECT_EQ(std::count(mixed.begin(), mixed.end(), 200), total);
}

TEST_F(AudioMixerTest, RefusesBlocksItHasNoRoomForAndCountsThem)
{
    std::binary_semaphore entered(0), release(0);
    bool first = true;
    mixer.setOnMixedAudio([&](const QByteArray& block) {
        if (first) {
            first = false;
            entered.release();
            release.acquire();
        }
        appendSamples(mixed, block);
    });
    mixer.appendMic(constantPcm(1, 160), hostAt(0));
    mixer.appendSystem(constantPcm(1, 160), hostAt(0));
    entered.acquire(); // the worker now waits in the callback

    // The ring holds 65 536 samples.
    for (int b = 0; b < 70; ++b)
        mixer.appendMic(constantPcm(1, 1000), hostAt(160 + b * 1000));
    EXPECT_EQ(mixer.droppedInputBlocks(), 5);
    release.release();
    mixer.flush();
    EXPECT_EQ(mixed.size(), 160u + 65 * 1000);
}

} // namespace
