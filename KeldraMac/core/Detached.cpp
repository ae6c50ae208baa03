/*
 * Runs coroutines that nobody awaits and ends them once the object they serve is destroyed. A
 * bound await checks its QPointer after the step and throws DetachedOwnerGone when that is null;
 * the exception unwinds the work until runBound, runDetached or whileOwned swallows it. Other
 * errors that escape detached work are logged with its tag.
 */
#include "core/Detached.h"

#include "core/Console.h"
#include "core/Error.h"

namespace keldra {

namespace {

// Thrown by a bound await whose owner is gone: it unwinds the work without running any more of it.
struct DetachedOwnerGone {};

// Reads std::current_exception(), so call it only from inside a catch block.
void logDetachedFailure(const QString& tag)
{
    printLine(lcCore, QtWarningMsg,
              QStringLiteral("[%1] A background task failed: %2").arg(tag, describe(std::current_exception())));
}

// Takes its arguments by value so that the work's closure lives in this frame until the end.
QCoro::Task<void> runDetached(std::function<QCoro::Task<void>()> work, QString tag)
{
    try {
        co_await work();
    } catch (const DetachedOwnerGone&) {
    } catch (...) {
        logDetachedFailure(tag);
    }
}

QCoro::Task<void> runBound(QPointer<QObject> owner, std::function<QCoro::Task<void>(Bound)> work, QString tag,
                           std::function<void()> ended)
{
    try {
        co_await work(Bound(owner.data()));
    } catch (const DetachedOwnerGone&) {
        co_return;
    } catch (...) {
        logDetachedFailure(tag);
    }
    // Work can also finish normally after its owner went, through an await that was not bound,
    // hence this second check.
    if (owner && ended)
        ended();
}

} // namespace

void detach(std::function<QCoro::Task<void>()> work, QString tag)
{
    runDetached(std::move(work), std::move(tag));
}

Bound::Bound(QObject* owner)
    : owner_(owner)
{
}

QCoro::Task<void> Bound::operator()(QCoro::Task<void> step) const
{
    return awaitOwnedVoid(owner_, std::move(step));
}

QCoro::Task<bool> Bound::operator()(QCoro::Task<bool> step) const
{
    return awaitOwned(owner_, std::move(step));
}

QCoro::Task<void> Bound::awaitOwnedVoid(QPointer<QObject> owner, QCoro::Task<void> step)
{
    co_await std::move(step);
    // A step that throws never gets here: its own error goes on, even when the owner is gone.
    endUnless(owner);
}

void Bound::endUnless(const QPointer<QObject>& owner)
{
    if (!owner)
        throw DetachedOwnerGone{};
}

void detach(QObject* owner, std::function<QCoro::Task<void>(Bound)> work, QString tag, std::function<void()> ended)
{
    if (owner)
        runBound(owner, std::move(work), std::move(tag), std::move(ended));
}

QCoro::Task<void> whileOwned(Bound owned, std::function<QCoro::Task<void>(Bound)> step)
{
    if (!owned.owner_)
        co_return;
    try {
        co_await step(owned);
    } catch (const DetachedOwnerGone&) {
    }
}

// On success `failure` stays as it was, so pass it in null; it is a reference and must outlive the
// await.
QCoro::Task<void> keepingFailure(QCoro::Task<void> step, std::exception_ptr& failure)
{
    try {
        co_await std::move(step);
    } catch (...) {
        failure = std::current_exception();
    }
}

QCoro::Task<void> bothToTheirEnds(QCoro::Task<void> first, QCoro::Task<void> second)
{
    std::exception_ptr failure;
    try {
        co_await std::move(first);
    } catch (...) {
        failure = std::current_exception();
    }
    // Should this step throw too, its error leaves here and the one kept from the first is
    // dropped.
    co_await std::move(second);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace keldra
