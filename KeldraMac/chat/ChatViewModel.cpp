#include "chat/ChatViewModel.h"

#include <QDateTime>
#include <QUuid>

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

void ChatViewModel::setSections(std::vector<DisplaySection> sections)
{
    if (sections == sections_)
        return;
    sections_ = std::move(sections);
    emit sectionsChanged();
    ++scrollRevision_;
    emit scrollRevisionChanged();
}

void ChatViewModel::setError(std::optional<QString> error)
{
    if (error == error_)
        return;
    error_ = std::move(error);
    emit errorChanged();
}

void ChatViewModel::sendMessage(const QString& text, std::optional<QString> model, std::optional<QString> command)
{
    if (text.trimmed().isEmpty() || isStreaming_)
        return;
    std::vector<DisplaySection> sections = sections_;
    sections.push_back(DisplaySection::UserQuery{QUuid::createUuid().toString(QUuid::WithoutBraces), text,
                                                 timestamp::fromQDateTime(QDateTime::currentDateTimeUtc())});
    setSections(std::move(sections));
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
    setSections({});
    setError(std::nullopt);
}

} // namespace keldra
