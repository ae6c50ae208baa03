#pragma once

#include "audio/AudioChunkProcessor.h"
#include "audio/DeliveryCounter.h"

#include <QByteArray>

#include <cstdint>
#include <memory>

namespace keldra {

class AudioMixer;

// Carries the mixer's mono output into the chunk processor on a recording that captures system
// audio. Each block raises the recorder's delivery counter before it is handed on, so the stop's
// wait sees it from the moment it leaves the mixer; the delivery handler lowers it once the
// block's result has been delivered. Runs on the mixer's worker only.
class MixedOutputHandler {
public:
    MixedOutputHandler(AudioChunkProcessor& processor, DeliveryCounter& deliveries,
        AudioChunkProcessor::ProcessCompletion onDelivered);

    // Makes a handler and sets it as the mixer's mono output, which keeps it alive. The processor
    // and the counter must outlive the mixer.
    static std::shared_ptr<MixedOutputHandler> attach(AudioMixer& mixer, AudioChunkProcessor& processor,
        DeliveryCounter& deliveries, AudioChunkProcessor::ProcessCompletion onDelivered);

    void handle(const QByteArray& block);
    // Blocks the mixer has handed over so far.
    std::int64_t mixedOutputs() const { return mixedOutputs_.count(); }

private:
    AudioChunkProcessor& processor_;
    DeliveryCounter& deliveries_;
    AudioChunkProcessor::ProcessCompletion onDelivered_;
    DeliveryCounter mixedOutputs_;
};

} // namespace keldra
