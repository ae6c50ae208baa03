#pragma once

#include "audio/AudioBlockRing.h"
#include "core/Clock.h"

#include <QByteArray>
#include <QByteArrayView>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace keldra {

// Joins the microphone and the system's audio, both 16 kHz mono 16-bit PCM stamped with the host
// time of their capture, into one mono stream: each block is placed on its source's track by its
// time, short gaps filled with silence and late audio dropped, and the stretch both tracks cover
// (or, when one source stalls, all but the last half second of the other) is mixed and handed to
// onMixedAudio. It also keeps a level code for every 50 ms frame of each source and records
// pauses.
//
// All state belongs to the mixer's own worker thread. appendMic and appendSystem copy the block
// into a ring allocated up front and return at once, without allocating or locking, so capture
// callbacks may call them (one thread at a time per source). Every other call runs on the worker
// and waits for it, after all blocks appended before it; the callbacks run on the worker and must
// not call back into the mixer.
class AudioMixer {
public:
    struct Stats {
        std::int64_t gapFillEvents = 0;
        std::int64_t gapFillSamples = 0;
        std::int64_t lateDropEvents = 0;
        std::int64_t lateDropSamples = 0;
        std::int64_t lagFallbackSamples = 0;
        bool operator==(const Stats&) const = default;
    };

    struct Pause {
        std::int64_t atSample = 0;
        Timestamp wallStart;
        std::optional<Timestamp> wallEnd;
        bool operator==(const Pause&) const = default;
    };

    struct SourceQuiet {
        bool hadSignal = false;
        double quietSeconds = 0;
        double zeroSeconds = 0;
        bool operator==(const SourceQuiet&) const = default;
    };

    // Level codes of a range of frames: the microphone's and the system's.
    using FrameLevels = std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>>;
    using BlockCallback = std::function<void(const QByteArray&)>;

    static constexpr int sampleRate = 16000;
    static constexpr std::int64_t frameSamples = 800;
    static constexpr std::int64_t alignmentTolerance = 320;
    static constexpr std::int64_t lagLimit = 8000;
    static constexpr std::uint8_t loudFrameCode = 139;

    // Host times are std::chrono::steady_clock (CLOCK_MONOTONIC) ticks.
    static double machHostTicksPerSecond();

    explicit AudioMixer(double hostTicksPerSecond, const Clock& clock = Clock::system());
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;
    ~AudioMixer();

    // Every mono block; and, when set, the two sources side by side (left the microphone) for it.
    void setOnMixedAudio(BlockCallback callback);
    void setOnSourceAudio(BlockCallback callback);

    // hostTime 0: the capture gave none. Safe on a capture callback; a block the worker has no
    // room for (more than about four seconds behind) is refused and counted.
    void appendMic(QByteArrayView block, std::uint64_t hostTime);
    void appendSystem(QByteArrayView block, std::uint64_t hostTime);

    void pause();
    void resume();
    void flush();

    Stats stats();
    std::vector<Pause> recordedPauses();
    std::optional<Timestamp> startedAt();
    std::int64_t frameCount();
    FrameLevels frames(std::int64_t from, std::int64_t to);
    bool systemNeverHadSignal(double forAtLeastSeconds);
    bool systemZeroRun(double forAtLeastSeconds);
    std::pair<SourceQuiet, SourceQuiet> sourceQuiet();

    // Blocks refused because the worker fell so far behind that their ring was full.
    std::int64_t droppedInputBlocks() const { return droppedInputBlocks_.load(std::memory_order_relaxed); }

private:
    // Samples not yet emitted; index 0 is timeline sample `emitted`. captured is 1 where the sample
    // came from the source, 0 where the mixer filled in silence.
    struct Track {
        std::vector<std::int16_t> samples;
        std::vector<std::uint8_t> captured;
        std::int64_t count() const { return std::int64_t(samples.size()); }
    };
    struct HeldBlock {
        std::uint64_t hostTime;
        std::int64_t sampleCount;
    };

    template <class Work>
    auto onQueue(Work work);
    void runOnQueue(const std::function<void()>& work);
    void enqueue(AudioBlockRing& ring, QByteArrayView block, std::uint64_t hostTime);
    void wake();
    void workerLoop();
    void drainInput();

    std::uint64_t currentHostTime() const;
    std::int64_t sampleIndex(std::uint64_t hostTime) const;
    void setEpoch(std::uint64_t hostTime);
    void place(Track& track, const std::int16_t* samples, std::int64_t count, std::uint64_t hostTime);
    void micBlock(const std::int16_t* samples, std::int64_t count, std::uint64_t hostTime);
    void systemBlock(const std::int16_t* samples, std::int64_t count, std::uint64_t hostTime);
    void emitReady();
    void mix(std::int64_t count);
    void mixOutTracks();
    void closeFrame();
    SourceQuiet quietOf(std::optional<std::int64_t> lastLoud, std::optional<std::int64_t> lastNonZero) const;

    BlockCallback onMixedAudio_;
    BlockCallback onSourceAudio_;
    const double hostTicksPerSecond_;
    const Clock& clock_;
    Track mic_;
    Track sys_;
    std::int64_t emitted_ = 0;
    std::optional<std::uint64_t> epochHost_;
    std::int64_t epochSample_ = 0;
    std::vector<HeldBlock> pendingSystem_;
    std::vector<std::int16_t> pendingSystemAudio_; // the held blocks' samples, one after the other
    std::int64_t pendingSystemSamples_ = 0;
    bool isPaused_ = false;
    std::optional<Timestamp> startedAt_;
    Stats stats_;
    std::vector<Pause> recordedPauses_;
    std::vector<std::uint8_t> micFrames_;
    std::vector<std::uint8_t> sysFrames_;
    std::int64_t frameSamplesSeen_ = 0;
    double frameMicSumSquares_ = 0;
    double frameSysSumSquares_ = 0;
    std::int64_t frameMicCaptured_ = 0;
    std::int64_t frameSysCaptured_ = 0;
    std::int64_t sysCapturedFrameCount_ = 0;
    bool sysSignalSeen_ = false;
    std::int64_t sysZeroRunFrames_ = 0;
    std::optional<std::int64_t> micLastLoudFrame_;
    std::optional<std::int64_t> micLastNonZeroFrame_;
    std::optional<std::int64_t> sysLastLoudFrame_;
    std::optional<std::int64_t> sysLastNonZeroFrame_;

    // Worker-side buffers, kept between blocks so that steady work allocates nothing.
    std::vector<std::int16_t> blockScratch_;
    QByteArray monoBlock_;
    QByteArray sourceBlock_;

    AudioBlockRing micRing_;
    AudioBlockRing sysRing_;
    std::atomic<std::uint64_t> arrivals_{0};
    std::atomic<std::int64_t> droppedInputBlocks_{0};
    std::atomic<std::uint32_t> wakeups_{0};

    std::mutex callMutex_; // one waiting call at a time
    std::mutex taskMutex_;
    std::condition_variable taskDone_;
    const std::function<void()>* task_ = nullptr;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace keldra
