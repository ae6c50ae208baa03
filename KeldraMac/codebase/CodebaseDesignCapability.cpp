/*
 * Answers for a host without chats or coding-agent sessions, so callers need not ask what it
 * supports: callbacks are dropped uncalled, tasks finish without work and questions get none or an
 * empty list.
 */
#include "codebase/CodebaseDesignCapability.h"

namespace keldra {

void CodebaseDesignCapability::whenStepsChange(QObject*, std::function<void()>) {}

void CodebaseDesignCapability::refreshCodingAgent(const QString&, const std::optional<QString>&) {}

void CodebaseDesignCapability::closeCodingAgent(const QString&) {}

void CodebaseDesignCapability::refreshAsk(const QString&) {}

void CodebaseDesignCapability::leaveAsk(const QString&) {}

std::optional<CodingAgentSessionReport> CodebaseDesignCapability::askContext(const QString&) const
{
    return std::nullopt;
}

QCoro::Task<void> CodebaseDesignCapability::completeAsk(CodingAgentSessionReply, QString)
{
    // The co_return makes this body a coroutine; without it the function would run off its end
    // with no Task to hand back, which is undefined behaviour.
    co_return;
}

void CodebaseDesignCapability::whenCodingStatusChanges(QObject*, std::function<void()>) {}

std::optional<LocalCodingStatus> CodebaseDesignCapability::localCodingStatus(const QString&) const
{
    return std::nullopt;
}

std::vector<CodebaseChoice> CodebaseDesignCapability::codebaseChoices() const
{
    return {};
}

QCoro::Task<void> CodebaseDesignCapability::chooseCodebase(QUuid, QString)
{
    co_return;
}

QCoro::Task<void> CodebaseDesignCapability::retryAsk(std::optional<QString>)
{
    co_return;
}

std::vector<CodexLogLine> CodebaseDesignCapability::codexLines(const std::vector<QString>&, Timestamp) const
{
    return {};
}

} // namespace keldra
