#pragma once

#include "support/StepHostStub.h"

#include <QAction>
#include <QObject>

#include <optional>
#include <utility>
#include <vector>

namespace keldra::test {

// A codebase host that answers with what the test set and notes what the chat asked of it.
class RecordingCodebase : public QObject, public StepHostStub {
public:
    std::optional<LocalCodingStatus> status;
    std::vector<CodebaseChoice> choices;

    std::vector<QString> statusAskedFor;
    std::vector<QString> refreshed;
    std::vector<QString> left;
    std::vector<std::pair<QUuid, QString>> chosen;
    std::vector<std::optional<QString>> retried;

    void refreshAsk(const QString& conversationID) override { refreshed.push_back(conversationID); }
    // Leaving changes the status, as the host's focus moves off the chat.
    void leaveAsk(const QString& conversationID) override
    {
        left.push_back(conversationID);
        statusRelay.trigger();
    }
    std::optional<LocalCodingStatus> localCodingStatus(const QString& conversationID) const override
    {
        const_cast<RecordingCodebase*>(this)->statusAskedFor.push_back(conversationID);
        return status;
    }
    std::vector<CodebaseChoice> codebaseChoices() const override { return choices; }
    void whenCodingStatusChanges(QObject* context, std::function<void()> changed) override
    {
        QObject::connect(&statusRelay, &QAction::triggered, context, std::move(changed));
    }
    // As the host would after an ask session attached or a folder was checked.
    void changeStatus(std::optional<LocalCodingStatus> next)
    {
        status = std::move(next);
        statusRelay.trigger();
    }
    // Carries the status changes to their listeners as a real signal would, context and all.
    QAction statusRelay;
    QCoro::Task<void> chooseCodebase(QUuid connectionID, QString conversationID) override
    {
        chosen.emplace_back(connectionID, conversationID);
        co_return;
    }
    QCoro::Task<void> retryAsk(std::optional<QString> conversationID) override
    {
        retried.push_back(conversationID);
        co_return;
    }
};

} // namespace keldra::test
