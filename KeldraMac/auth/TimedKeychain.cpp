#include "TimedKeychain.h"

#include "core/PlatformWords.h"

#include <QTimer>

#include <coroutine>
#include <exception>
#include <variant>

namespace keldra {

namespace {

struct Finished {};

// What the operation or the limit decided first; the later one is dropped.
template <class T>
struct Race {
    using Value = std::conditional_t<std::is_void_v<T>, Finished, T>;

    std::variant<std::monostate, Value, std::exception_ptr> outcome;
    std::coroutine_handle<> waiting;

    void settle(std::variant<std::monostate, Value, std::exception_ptr> result)
    {
        if (!std::holds_alternative<std::monostate>(outcome))
            return;
        outcome = std::move(result);
        if (waiting)
            std::exchange(waiting, {}).resume();
    }
};

template <class T>
struct Decided {
    std::shared_ptr<Race<T>> race;

    bool await_ready() const noexcept { return !std::holds_alternative<std::monostate>(race->outcome); }
    void await_suspend(std::coroutine_handle<> waiting) const { race->waiting = waiting; }
    T await_resume() const
    {
        if (const auto* error = std::get_if<std::exception_ptr>(&race->outcome))
            std::rethrow_exception(*error);
        if constexpr (!std::is_void_v<T>)
            return std::get<T>(std::move(race->outcome));
    }
};

// Runs detached: QCoro frees the frame of a dropped task when it finishes.
template <class T>
QCoro::Task<void> forward(std::shared_ptr<Race<T>> race, QCoro::Task<T> operation)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(operation);
            race->settle(Finished{});
        } else {
            race->settle(co_await std::move(operation));
        }
    } catch (...) {
        race->settle(std::current_exception());
    }
}

template <class T>
QCoro::Task<T> within(std::chrono::milliseconds limit, QCoro::Task<T> operation)
{
    const auto race = std::make_shared<Race<T>>();
    forward(race, std::move(operation));
    // On the heap and released later: the timer may be what resumes this coroutine.
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [race] { race->settle(std::make_exception_ptr(KeychainTimeoutError())); });
    timer->start(limit);
    std::exception_ptr error;
    // Named, not a temporary of the co_await expression: g++ 12 destroys such temporaries twice.
    Decided<T> decided{race};
    if constexpr (std::is_void_v<T>) {
        try {
            co_await decided;
        } catch (...) {
            error = std::current_exception();
        }
        timer->stop();
        timer->deleteLater();
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> value;
        try {
            value = co_await decided;
        } catch (...) {
            error = std::current_exception();
        }
        timer->stop();
        timer->deleteLater();
        if (error)
            std::rethrow_exception(error);
        co_return std::move(*value);
    }
}

} // namespace

QString KeychainTimeoutError::userMessage() const
{
    return PlatformWords::local(QStringLiteral("The keychain did not answer in time. Unlock your keyring and try again."));
}

TimedKeychain::TimedKeychain(std::shared_ptr<Keychain> keychain, std::chrono::milliseconds limit)
    : keychain_(std::move(keychain)), limit_(limit)
{
}

QCoro::Task<std::optional<QString>> TimedKeychain::value(QString service, QString key)
{
    co_return co_await within(limit_, keychain_->value(std::move(service), std::move(key)));
}

QCoro::Task<void> TimedKeychain::setValue(QString service, QString key, QString value)
{
    co_await within(limit_, keychain_->setValue(std::move(service), std::move(key), std::move(value)));
}

QCoro::Task<void> TimedKeychain::remove(QString service, QString key)
{
    co_await within(limit_, keychain_->remove(std::move(service), std::move(key)));
}

QCoro::Task<QStringList> TimedKeychain::services(QString prefix)
{
    co_return co_await within(limit_, keychain_->services(std::move(prefix)));
}

} // namespace keldra
