#pragma once

#include "api/models/APIThreadIncomingMessage.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace keldra {

class APIClient;
class ThreadDetailViewModel;

// What the Thread screen does with the new mail of its model: reads a message whole, marks it seen
// when opened, takes a reply out of the Thread and, for six seconds after, offers to put it back.
// Holds the screen's state of that offer. Without a client nothing reaches the backend: reads give
// nothing, removal does nothing and "Undo" only hides the offer. Main thread only.
class NewEmailSectionController : public QObject {
    Q_OBJECT

public:
    // Waits out the undo window; tests pass one that follows their own clock.
    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    static constexpr std::chrono::seconds undoWindow{6};

    NewEmailSectionController(ThreadDetailViewModel& model, std::shared_ptr<APIClient> client, Sleep sleep = {},
                              QObject* parent = nullptr);
    ~NewEmailSectionController() override;

    // The message just taken out, while its "Undo" is offered.
    const std::optional<APIThreadIncomingMessage>& removedIncoming() const { return removedIncoming_; }
    // Whether the undo window's countdown runs.
    bool hasRemovedIncomingTask() const { return removedIncomingTask_ != nullptr; }
    // Whether the section shows at all: new mail, an offer to undo or an error.
    bool isPresent() const;

    // The row's whole-body read of a message, with the client as it is now.
    std::function<QCoro::Task<std::optional<QString>>()> loadBody(const APIThreadIncomingMessage& message) const;
    // A row was opened: its message is marked seen.
    void open(const APIThreadIncomingMessage& message);
    // The row's remove button: a reply leaves the Thread; once the backend agrees, "Undo" is offered.
    void removeIncoming(const APIThreadIncomingMessage& message);
    // The offer's "Undo": the offer goes at once and the message is put back.
    void undoRemoveIncoming();

signals:
    void removedIncomingChanged();

private:
    QCoro::Task<void> remove(APIThreadIncomingMessage message);
    void offerUndo(APIThreadIncomingMessage message);
    void cancelRemovedIncomingTask();
    void setRemovedIncoming(std::optional<APIThreadIncomingMessage> message);

    QPointer<ThreadDetailViewModel> model_;
    std::shared_ptr<APIClient> client_;
    Sleep sleep_;
    std::optional<APIThreadIncomingMessage> removedIncoming_;
    // The running countdown's cancellation flag: a cancelled countdown never clears the offer.
    std::shared_ptr<bool> removedIncomingTask_;
};

} // namespace keldra
