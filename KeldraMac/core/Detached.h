#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace keldra {

// Starts work without awaiting it, as a button action or a signal handler must. The work runs on
// to its end on the calling thread's event loop; an error that escapes it is logged under the tag.
// Work that touches an object after a suspension awaits through a Bound of it.
void detach(std::function<QCoro::Task<void>()> work, QString tag);

// Binds awaits to an owner. Awaiting a step through it ends the work right there when the owner
// was destroyed meanwhile: no further line of the work runs, only its destructors. Either detach
// ends such work silently; a caller that awaits it directly sees the ending as an error. So a bound
// await must not sit inside a catch-all. The owner-bound detach hands its work one; a coroutine of
// the owner may make its own.
class Bound {
public:
    explicit Bound(QObject* owner);

    // The await keeps its own copy of the owner, so a Bound that is a temporary, or a parameter of
    // a lambda that returns the await, may be gone by the time the step ends.
    QCoro::Task<void> operator()(QCoro::Task<void> step) const;
    QCoro::Task<bool> operator()(QCoro::Task<bool> step) const;
    template <typename T>
    QCoro::Task<T> operator()(QCoro::Task<T> step) const
    {
        return awaitOwned(owner_, std::move(step));
    }

private:
    friend QCoro::Task<void> whileOwned(Bound owned, std::function<QCoro::Task<void>(Bound)> step);

    template <typename T>
    static QCoro::Task<T> awaitOwned(QPointer<QObject> owner, QCoro::Task<T> step)
    {
        T result = co_await std::move(step);
        endUnless(owner);
        co_return result;
    }
    static QCoro::Task<void> awaitOwnedVoid(QPointer<QObject> owner, QCoro::Task<void> step);
    static void endUnless(const QPointer<QObject>& owner);

    QPointer<QObject> owner_;
};

// Starts work bound to its owner: it does not start without one and does not resume after a bound
// await once the owner is gone. An error is logged as above. `ended`, if given, runs when the work has
// ended, by finishing or by an error, unless the owner is gone by then.
void detach(QObject* owner, std::function<QCoro::Task<void>(Bound)> work, QString tag,
            std::function<void()> ended = {});

// Runs one step of work that goes on without the owner: the step starts only while the owner
// exists, and a bound await of it whose owner went ends the step alone; the work after it runs on.
QCoro::Task<void> whileOwned(Bound owned, std::function<QCoro::Task<void>(Bound)> step);

// Runs a step to its end and keeps its failure instead of throwing it, so that a caller can await
// the step through a Bound and still decide afterwards what the failure means.
QCoro::Task<void> keepingFailure(QCoro::Task<void> step, std::exception_ptr& failure);

// Awaits two steps that were started side by side, each to its end. Awaited through a Bound, the
// work ends at its owner's going only once neither step still fills what the work handed it.
QCoro::Task<void> bothToTheirEnds(QCoro::Task<void> first, QCoro::Task<void> second);

// As above for a step with a result, which is kept in `result` when the step succeeds.
template <typename T>
QCoro::Task<void> keepingFailure(QCoro::Task<T> step, std::optional<T>& result, std::exception_ptr& failure)
{
    try {
        result = co_await std::move(step);
    } catch (...) {
        failure = std::current_exception();
    }
}

} // namespace keldra
