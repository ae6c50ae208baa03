#pragma once

#include "chat/DisplaySection.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// One chat conversation. Its messages, the request that starts an answer and the streaming of that
// answer arrive with the chat model; until then a send is announced through `messageSent` for the
// sending side to take up, and stopping ends the answer here.
class ChatViewModel : public QObject {
    Q_OBJECT

public:
    // A message as the user sent it; model and command as given, none when not.
    struct OutgoingMessage {
        QString text;
        std::optional<QString> model;
        std::optional<QString> command;
        bool operator==(const OutgoingMessage&) const = default;
    };

    explicit ChatViewModel(QObject* parent = nullptr) : QObject(parent) {}

    // An answer has been asked for and has not yet finished, failed or been stopped.
    bool isStreaming() const { return isStreaming_; }
    void setIsStreaming(bool streaming);
    // The memory the conversation is about; notifies only on a change.
    const std::optional<QString>& transcriptId() const { return transcriptId_; }
    void setTranscriptId(std::optional<QString> id);

    // What the chat views draw, in order.
    const std::vector<DisplaySection>& sections() const { return sections_; }
    // Replaces the sections; a change bumps scrollRevision.
    void setSections(std::vector<DisplaySection> sections);
    // Counts the changes of the section list, so that views can follow the end of the conversation.
    int scrollRevision() const { return scrollRevision_; }
    // The last chat error; none once cleared. Notifies only on a change.
    const std::optional<QString>& error() const { return error_; }
    void setError(std::optional<QString> error);

    // Ignored when the text is blank or an answer is running; otherwise the message joins the
    // conversation and the answer starts.
    void sendMessage(const QString& text, std::optional<QString> model = std::nullopt,
                     std::optional<QString> command = std::nullopt);
    // Stops a running answer locally. Asking the server to stop as well comes with the request that
    // starts answers: until then there is no conversation on the server to stop.
    void stopStreaming(bool notifyServer);
    // Stops following the conversation's stored messages; the messages stay.
    void stopObserving() {}
    // Back to a new, empty conversation: no sections and no error.
    void reset();

signals:
    void isStreamingChanged();
    void transcriptIdChanged();
    void sectionsChanged();
    void scrollRevisionChanged();
    void errorChanged();
    void messageSent(const keldra::ChatViewModel::OutgoingMessage& message);

private:
    bool isStreaming_ = false;
    std::optional<QString> transcriptId_;
    std::vector<DisplaySection> sections_;
    int scrollRevision_ = 0;
    std::optional<QString> error_;
};

} // namespace keldra
