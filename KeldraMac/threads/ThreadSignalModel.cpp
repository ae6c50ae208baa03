#include "threads/ThreadSignalModel.h"

#include "api/APIError.h"
#include "core/AssignChanged.h"

#include <QPointer>
#include <QUuid>

namespace keldra {

namespace {

QString freshId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

bool isMissingThread(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const APIError& error) {
        return error.kind() == APIError::Kind::serverError && error.statusCode() == 404;
    } catch (...) {
        return false;
    }
}

} // namespace

ThreadSignalModel::ThreadSignalModel(QString threadId, std::shared_ptr<ThreadUpdatesServing> client,
                                     QObject* parent)
    : QObject(parent), threadId_(std::move(threadId)), client_(std::move(client))
{
}

void ThreadSignalModel::apply(bool available)
{
    setIsUnavailable(!available);
}

QCoro::Task<std::optional<QString>> ThreadSignalModel::createUpdate()
{
    if (isCreatingUpdate_)
        co_return std::nullopt;
    setIsCreatingUpdate(true);
    setError(std::nullopt);

    const QPointer<ThreadSignalModel> self(this);
    const std::shared_ptr<ThreadUpdatesServing> client = client_;
    QString threadId = threadId_;
    QString noteId = freshId();
    QString operationId = freshId();
    std::optional<CreatedThreadUpdate> reply;
    std::exception_ptr failure;
    try {
        reply = co_await client->createThreadUpdate(std::move(threadId), std::move(noteId), std::move(operationId));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return std::nullopt;
    setIsCreatingUpdate(false);
    if (reply)
        co_return reply->noteId;
    if (isMissingThread(failure))
        setIsUnavailable(true);
    else if (!isCancellation(failure))
        setError(createFailedText);
    co_return std::nullopt;
}

void ThreadSignalModel::setIsUnavailable(bool unavailable)
{
    assignChanged(*this, isUnavailable_, unavailable, &ThreadSignalModel::changed);
}

void ThreadSignalModel::setIsCreatingUpdate(bool creating)
{
    assignChanged(*this, isCreatingUpdate_, creating, &ThreadSignalModel::changed);
}

void ThreadSignalModel::setError(std::optional<QString> error)
{
    assignChanged(*this, error_, std::move(error), &ThreadSignalModel::changed);
}

} // namespace keldra
