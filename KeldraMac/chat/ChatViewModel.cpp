#include "chat/ChatViewModel.h"

namespace keldra {

void ChatViewModel::setIsStreaming(bool streaming)
{
    if (streaming == isStreaming_)
        return;
    isStreaming_ = streaming;
    emit isStreamingChanged();
}

void ChatViewModel::setTranscriptId(std::optional<QString> id)
{
    if (id == transcriptId_)
        return;
    transcriptId_ = std::move(id);
    emit transcriptIdChanged();
}

void ChatViewModel::sendMessage(const QString& text, std::optional<QString> model, std::optional<QString> command)
{
    if (text.trimmed().isEmpty() || isStreaming_)
        return;
    setIsStreaming(true);
    emit messageSent(OutgoingMessage{text, std::move(model), std::move(command)});
}

void ChatViewModel::stopStreaming(bool)
{
    setIsStreaming(false);
}

void ChatViewModel::reset()
{
    stopStreaming(false);
    stopObserving();
    setTranscriptId(std::nullopt);
}

} // namespace keldra
