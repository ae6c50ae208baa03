#include "AudioRecorder.h"

#include "audio/AudioMixer.h"
#include "audio/MixedOutputHandler.h"
#include "audio/SourceAudioWriter.h"
#include "audio/SystemAudioCapturer.h"

namespace keldra {

AudioRecorder::AudioRecorder(AudioHardware& hardware, const Clock& clock, QObject* parent)
    : QObject(parent)
    , hardware_(hardware)
    , clock_(clock)
    , recordingStartDate_(clock.now())
    , chunkProcessor_(channels, sampleRate, 10)
{
}

AudioRecorder::~AudioRecorder() = default;

} // namespace keldra
