/*
 * Recognises one phrase from the microphone. start() installs a tap that converts each buffer to
 * 16-bit samples and appends them to a shared Recognition, then starts a worker thread whose run()
 * feeds them to the decoder. Partial and final texts return to the main thread as queued calls.
 * The worker ends by itself after a pause or a silent wait, or when stop() sets the flag; stop()
 * is needed in both cases to join it.
 */
#include "speech/SpeechDictationEngine.h"

#include "SphinxDecoder.h"
#include "audio/AudioHardware.h"
#include "audio/LazyConverter.h"
#include "core/PlatformWords.h"
#include "speech/SphinxDecoderPool.h"

#include <QCoreApplication>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace keldra {

namespace {

// Lengths are counted in samples of this rate: the pause is 12800, the silent wait 96000 and a 10
// ms frame 160.
constexpr std::int64_t samplesPerSecond = 16000;
// A phrase ends after this much quiet following speech; one without speech ends after the longer
// wait, and the controller starts the next.
constexpr std::int64_t pauseSamples = samplesPerSecond * 8 / 10;
constexpr std::int64_t silentPhraseSamples = samplesPerSecond * 6;
constexpr std::int64_t frameSamples = samplesPerSecond / 100;
// A 10 ms frame louder than this (about -40 dBFS) is speech.
constexpr double speechRMS = 0.01 * 32768;

// Loading the model takes most of a second, so the decoder is kept between phrases; phrases never
// overlap (the controller stops one engine before it starts the next).
class DecoderShelf {
public:
    static DecoderShelf& shared()
    {
        static DecoderShelf shelf;
        return shelf;
    }
    std::unique_ptr<sphinx::SphinxDecoder> take()
    {
        {
            // The lock covers only the handover, which leaves kept_ null. Loading a new model
            // happens after it is released.
            const std::lock_guard guard(lock_);
            if (kept_)
                return std::move(kept_);
        }
        return std::make_unique<sphinx::SphinxDecoder>(sphinx::SphinxModelSet::debianEnglish());
    }
    void put(std::unique_ptr<sphinx::SphinxDecoder> decoder)
    {
        const std::lock_guard guard(lock_);
        kept_ = std::move(decoder);
    }

private:
    std::mutex lock_;
    std::unique_ptr<sphinx::SphinxDecoder> kept_;
};

bool isSpeech(const std::int16_t* samples, std::int64_t count)
{
    double sum = 0;
    for (std::int64_t i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    // The threshold is 327.68 in sample units: a steady level of 400 counts as speech, 300 does
    // not. An empty frame is quiet, and the count is tested before the division.
    return count > 0 && std::sqrt(sum / double(count)) > speechRMS;
}

} // namespace

// What the tap hands the recogniser, and the recogniser's way back to the main thread.
struct SpeechDictationEngine::Recognition {
    // Covers pending and stopping, which tap, worker and stop() share. onUpdate is set before the
    // worker exists and only read afterwards.
    std::mutex lock;
    std::condition_variable wake;
    std::vector<std::int16_t> pending;
    bool stopping = false;
    DictationEngine::UpdateHandler onUpdate;

    void report(DictationUpdate update) const
    {
        // Queued, not blocking: stop() joins the worker, and a worker waiting for the main thread
        // would then deadlock. The handler is copied, so the call does not need this object to
        // live on.
        QMetaObject::invokeMethod(QCoreApplication::instance(),
                                  [handler = onUpdate, update = std::move(update)] { handler(update); },
                                  Qt::QueuedConnection);
    }

    // Feeds the decoder until the phrase ends or the engine stops.
    void run(sphinx::SphinxDecoder& decoder)
    {
        decoder.begin();
        std::string shown;
        bool heard = false;
        std::int64_t fed = 0;
        std::int64_t quietSince = 0;
        for (;;) {
            std::vector<std::int16_t> samples;
            {
                std::unique_lock guard(lock);
                // A timeout without audio passes through the loop with no samples. Since fed then
                // stays put, pauses are measured in received audio, not in elapsed time.
                wake.wait_for(guard, std::chrono::milliseconds(100), [this] { return stopping || !pending.empty(); });
                // Stopping wins over samples still pending. finish() closes what begin() opened so
                // the decoder can be used again; its words are dropped.
                if (stopping) {
                    guard.unlock();
                    decoder.finish();
                    return;
                }
                // Takes everything at once and leaves pending empty, so the tap is not held up
                // while the decoder works.
                samples.swap(pending);
            }
            decoder.feed(samples);
            for (std::size_t at = 0; at + frameSamples <= samples.size(); at += frameSamples) {
                if (isSpeech(samples.data() + at, frameSamples)) {
                    heard = true;
                    // The end of the last loud frame, counted from the phrase's start. With 32000
                    // samples fed before and speech in the frame at 480, this is 32640, and the
                    // phrase ends once fed reaches 45440.
                    quietSince = fed + std::int64_t(at) + frameSamples;
                }
            }
            fed += std::int64_t(samples.size());
            if (const std::string partial = decoder.partialText(); partial != shown) {
                shown = partial;
                report(DictationUpdate::partial(QString::fromStdString(partial)));
            }
            if ((heard && fed - quietSince >= pauseSamples) || (!heard && fed >= silentPhraseSamples))
                break;
        }
        QString text;
        for (const sphinx::SphinxWord& word : decoder.finish())
            text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + QString::fromStdString(word.text);
        // Noise can count as heard and still yield no words; that too is reported as ended.
        report(text.isEmpty() ? DictationUpdate::ended() : DictationUpdate::final(text));
    }
};

SpeechDictationEngine::SpeechDictationEngine(QLocale locale) : locale_(std::move(locale)), hardware_(nullptr) {}

SpeechDictationEngine::SpeechDictationEngine(QLocale locale, AudioHardware& hardware)
    : locale_(std::move(locale)), hardware_(&hardware)
{
}

SpeechDictationEngine::~SpeechDictationEngine()
{
    stop();
}

void SpeechDictationEngine::start(UpdateHandler onUpdate)
{
    if (!SphinxDecoderPool::recognizes(locale_))
        throw DictationError::unavailable(PlatformWords::local(QStringLiteral("Dictation is not available for this language on this Mac.")));
    AudioHardware& hardware = hardware_ ? *hardware_ : AudioHardware::system();
    std::unique_ptr<MicEngine> audio = hardware.makeMicEngine();
    const std::optional<InputFormat> format = audio->inputFormat();
    // Written as a negated comparison so that a NaN rate is refused as well.
    if (!format || !(format->sampleRate > 0) || format->channelCount == 0)
        throw DictationError::unavailable(QStringLiteral("No microphone is available."));

    auto task = std::make_shared<Recognition>();
    task->onUpdate = std::move(onUpdate);
    auto converter = std::make_shared<LazyConverter>();
    audio->installTap(tapBufferFrames, *format, [task, converter](const MicTapBuffer& buffer) {
        QByteArray pcm;
        // A buffer that cannot be converted is skipped and the phrase goes on.
        if (!converter->convert(buffer, LazyConverter::outputCapacity(buffer), pcm))
            return;
        const auto* samples = reinterpret_cast<const std::int16_t*>(pcm.constData());
        {
            const std::lock_guard guard(task->lock);
            task->pending.insert(task->pending.end(), samples, samples + pcm.size() / 2);
        }
        task->wake.notify_one();
    });
    try {
        // Audio runs before the worker does: what is said while the model loads waits in pending.
        // The members are set only once this has succeeded, so a failed start leaves stop()
        // nothing to undo.
        audio->start();
    } catch (...) {
        audio->removeTap();
        throw DictationError::unavailable(QStringLiteral("The microphone could not be started."));
    }
    audio_ = std::move(audio);
    task_ = task;
    worker_ = std::thread([task] {
        try {
            std::unique_ptr<sphinx::SphinxDecoder> decoder = DecoderShelf::shared().take();
            task->run(*decoder);
            // Reached only when run() returns normally; a decoder that threw is destroyed instead
            // of being kept.
            DecoderShelf::shared().put(std::move(decoder));
        } catch (const std::exception& error) {
            task->report(DictationUpdate::failed(QStringLiteral("Dictation stopped: ") + QString::fromUtf8(error.what())));
        }
    });
}

void SpeechDictationEngine::stop()
{
    if (audio_) {
        // The tap goes first, so no samples arrive during the shutdown.
        audio_->removeTap();
        audio_->stop();
        audio_.reset();
    }
    if (task_) {
        {
            // Set under the lock so that the worker cannot miss it between testing the condition
            // and going to sleep.
            const std::lock_guard guard(task_->lock);
            task_->stopping = true;
        }
        task_->wake.notify_one();
    }
    // A worker that finished its phrase is still joinable, and destroying such a thread would
    // terminate the program. Once joined, a reusable decoder is back on the shelf for the next
    // engine.
    if (worker_.joinable())
        worker_.join();
    task_.reset();
}

} // namespace keldra
