#include "settings/InboxDepthSetting.h"

namespace keldra {

void InboxDepthSetting::setDepth(int depth)
{
    if (depth == depth_)
        return;
    depth_ = depth;
    emit depthChanged();
}

void InboxDepthSetting::setIsLoaded(bool loaded)
{
    if (loaded == isLoaded_)
        return;
    isLoaded_ = loaded;
    emit isLoadedChanged();
}

void InboxDepthSetting::setErrorMessage(std::optional<QString> message)
{
    if (message == errorMessage_)
        return;
    errorMessage_ = std::move(message);
    emit errorMessageChanged();
}

} // namespace keldra
