#include "speech/ChatVoiceInputViewModel.h"

namespace keldra {

ChatVoiceInputViewModel::ChatVoiceInputViewModel(QObject* parent)
    : QObject(parent)
{
}

void ChatVoiceInputViewModel::setState(State state)
{
    if (state == state_)
        return;
    state_ = std::move(state);
    emit stateChanged();
}

void ChatVoiceInputViewModel::setAudioLevel(float level)
{
    if (level == audioLevel_)
        return;
    audioLevel_ = level;
    emit audioLevelChanged();
}

void ChatVoiceInputViewModel::setDuration(double seconds)
{
    if (seconds == duration_)
        return;
    duration_ = seconds;
    emit durationChanged();
}

void ChatVoiceInputViewModel::cancel()
{
    setState(State::idle());
}

} // namespace keldra
