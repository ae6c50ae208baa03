/*
 * Passes each mixed block straight to the chunk processor, on the thread that calls it, and counts
 * it on the way.
 */
#include "audio/MixedOutputHandler.h"

#include "audio/AudioMixer.h"
#include "core/Console.h"

namespace keldra {

MixedOutputHandler::MixedOutputHandler(
    AudioChunkProcessor& processor, DeliveryCounter& deliveries, AudioChunkProcessor::ProcessCompletion onDelivered)
    : processor_(processor)
    , deliveries_(deliveries)
    , onDelivered_(std::move(onDelivered))
{
}

std::shared_ptr<MixedOutputHandler> MixedOutputHandler::attach(AudioMixer& mixer, AudioChunkProcessor& processor,
    DeliveryCounter& deliveries, AudioChunkProcessor::ProcessCompletion onDelivered)
{
    auto handler = std::make_shared<MixedOutputHandler>(processor, deliveries, std::move(onDelivered));
    // The lambda's copy of the pointer keeps the handler alive even when the caller drops the
    // returned one.
    mixer.setOnMixedAudio([handler](const QByteArray& block) { handler->handle(block); });
    return handler;
}

void MixedOutputHandler::handle(const QByteArray& block)
{
    // Read before the increment below, so the line is printed for the first block only.
    if (mixedOutputs_.count() == 0)
        printLine(lcAudio, QtInfoMsg,
            QStringLiteral("[AudioRecorder] First mixed audio output: %1 bytes").arg(block.size()));
    mixedOutputs_.increment();
    deliveries_.increment();
    processor_.process(block, onDelivered_);
}

} // namespace keldra
