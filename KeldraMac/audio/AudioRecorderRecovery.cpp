#include "AudioRecorder.h"

// Microphone recovery, switching, pause and resume come with their own change; until then a
// recording keeps the microphone it started on.

namespace keldra {

QString AudioRecorder::formatText(const std::optional<InputFormat>& format)
{
    if (!format)
        return QStringLiteral("unknown");
    return QString::number(format->sampleRate, 'f', 1) + QStringLiteral("Hz/") + QString::number(format->channelCount)
        + QStringLiteral("ch");
}

void AudioRecorder::switchMicrophoneWhileRecording(const AudioDevice&) {}

void AudioRecorder::scheduleMicRebind(std::function<void()>) {}

void AudioRecorder::rebindAfterFormatChange() {}

void AudioRecorder::recoverAfterConfigurationChange() {}

} // namespace keldra
