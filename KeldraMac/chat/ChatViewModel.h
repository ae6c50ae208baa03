#pragma once

#include <QObject>

namespace keldra {

// One chat conversation. Its messages, streaming and observation of stored messages arrive with the
// chat model; until then there is nothing running, so stopping and resetting find nothing to end.
class ChatViewModel : public QObject {
    Q_OBJECT

public:
    explicit ChatViewModel(QObject* parent = nullptr) : QObject(parent) {}

    // Stops a running answer locally; with notifyServer the server is asked to stop it as well.
    void stopStreaming(bool notifyServer) { Q_UNUSED(notifyServer); }
    // Stops following the conversation's stored messages; the messages stay.
    void stopObserving() {}
    // Back to a new, empty conversation.
    void reset()
    {
        stopStreaming(false);
        stopObserving();
    }
};

} // namespace keldra
