/*
 * Keeps the account list as one serialized JSON text and turns it back into a list on demand.
 * Callers of load() get an empty list on failure, while read() keeps "nothing stored" apart from
 * "not readable". Both storage kinds go through the same lock and the same encoding.
 */
#include "AccountIndexStore.h"

#include "core/Console.h"
#include "core/JsonCoder.h"
#include "platform/Keychain.h"

namespace keldra {

AccountIndexStore::AccountIndexStore(std::shared_ptr<Keychain> keychain) : keychain_(std::move(keychain)) {}

QCoro::Task<AccountList> AccountIndexStore::load()
{
    co_return (co_await read()).value_or(AccountList{});
}

QCoro::Task<std::optional<AccountList>> AccountIndexStore::read()
{
    // The inner block ends the guard's life before decoding; the copied bytes are all that is
    // needed after it.
    std::optional<QByteArray> data;
    {
        auto guard = co_await lock_.lock();
        if (!keychain_) {
            data = memory_;
        } else {
            try {
                if (const auto text = co_await keychain_->value(QLatin1String(service), QLatin1String(account)))
                    data = text->toUtf8();
            } catch (const std::exception&) {
                printLine(lcAuth, QtWarningMsg,
                          QStringLiteral("[Auth] The account list could not be read from the keychain; "
                                         "starting without accounts"));
                co_return std::nullopt;
            }
        }
    }
    // Reached without data only when nothing was stored, which is a valid empty list and not a
    // failure.
    if (!data)
        co_return AccountList{};
    try {
        co_return json::JsonCoder<AccountList>::decode(json::parse(*data));
    } catch (const DecodingError&) {
        // Nothing is deleted: the next save replaces the item.
        printLine(lcAuth, QtWarningMsg,
                  QStringLiteral("[Auth] The stored account list is unreadable; starting without accounts"));
        co_return std::nullopt;
    }
}

QCoro::Task<void> AccountIndexStore::save(AccountList list)
{
    // The list is encoded before waiting for the lock, so its content is fixed at this point.
    json::Json encoded;
    json::JsonCoder<AccountList>::encode(encoded, list);
    const QByteArray data = json::serialize(encoded);

    auto guard = co_await lock_.lock();
    if (!keychain_) {
        memory_ = data;
        co_return;
    }
    try {
        co_await keychain_->setValue(QLatin1String(service), QLatin1String(account), QString::fromUtf8(data));
    } catch (const std::exception&) {
        printLine(lcAuth, QtWarningMsg, QStringLiteral("[Auth] The account list could not be saved to the keychain"));
    }
}

} // namespace keldra
