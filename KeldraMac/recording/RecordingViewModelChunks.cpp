// What the session does with each chunk and level the recorder hands it.

#include "recording/RecordingViewModel.h"

namespace keldra {

void RecordingViewModel::handleMeterUpdate(double duration, float level)
{
    setDuration(duration);
    setAudioLevel(level);
}

void RecordingViewModel::handleChunk(AudioChunkProcessor::AudioChunkPayload)
{
}

void RecordingViewModel::cancelChunkTasks()
{
    for (const auto& [id, task] : uploadTasks_)
        task->request_stop();
    if (uploadTasks_.empty())
        return;
    uploadTasks_.clear();
    emit uploadTasksChanged();
}

} // namespace keldra
