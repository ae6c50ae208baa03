#pragma once

#include <QObject>
#include <QString>

#include <optional>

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

    // Ignored when the text is blank or an answer is running; otherwise the answer starts.
    void sendMessage(const QString& text, std::optional<QString> model = std::nullopt,
                     std::optional<QString> command = std::nullopt);
    // Stops a running answer locally. Asking the server to stop as well comes with the request that
    // starts answers: until then there is no conversation on the server to stop.
    void stopStreaming(bool notifyServer);
    // Stops following the conversation's stored messages; the messages stay.
    void stopObserving() {}
    // Back to a new, empty conversation.
    void reset();

signals:
    void isStreamingChanged();
    void transcriptIdChanged();
    void messageSent(const keldra::ChatViewModel::OutgoingMessage& message);

private:
    bool isStreaming_ = false;
    std::optional<QString> transcriptId_;
};

} // namespace keldra
