#include "KeychainTokenStore.h"

#include "core/ServerBaseURLText.h"
#include "core/ServerEnvironment.h"
#include "platform/Keychain.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace keldra {

namespace {

const QString idTokenKey = QStringLiteral("id_token");
const QString refreshTokenKey = QStringLiteral("refresh_token");
const QString accessTokenKey = QStringLiteral("access_token");
const QString apiTokenKey = QStringLiteral("api_token");
const QString apiTokenMKey = QStringLiteral("api_token_m");
const QString expiresAtKey = QStringLiteral("expires_at");
const QString apiBaseURLKey = QStringLiteral("api_base_url");

// Every key the store writes; a clear removes them all.
const QString allKeys[] = {idTokenKey, refreshTokenKey, accessTokenKey, apiTokenKey,
                           apiTokenMKey, expiresAtKey, apiBaseURLKey};

// Seconds since 1970 as the shortest text that reads back to the same double, a whole number
// ending in ".0".
QString expiryText(Timestamp expiresAt)
{
    const double seconds = std::chrono::duration<double>(expiresAt.time_since_epoch()).count();
    std::string text = fmt::format("{}", seconds);
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return QString::fromStdString(text);
}

std::optional<Timestamp> parseExpiry(const QString& text)
{
    const std::string bytes = text.toStdString();
    double seconds = 0;
    const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), seconds);
    if (error != std::errc() || end != bytes.data() + bytes.size() || !std::isfinite(seconds))
        return std::nullopt;
    // A Timestamp counts microseconds in 64 bits: about ±292,000 years.
    constexpr double limit = 9.0e12;
    if (std::fabs(seconds) > limit)
        return std::nullopt;
    return Timestamp{std::chrono::microseconds(std::llround(seconds * 1e6))};
}

} // namespace

KeychainTokenStore::KeychainTokenStore(std::shared_ptr<Keychain> keychain, QString service, const Clock& clock)
    : keychain_(std::move(keychain)), inMemory_(!keychain_), service_(std::move(service)), clock_(clock)
{
}

std::shared_ptr<KeychainTokenStore> KeychainTokenStore::inMemoryStore(QString service, const Clock& clock)
{
    return std::make_shared<KeychainTokenStore>(nullptr, std::move(service), clock);
}

const std::optional<QString>* KeychainTokenStore::knownItem(const QString& service, const QString& key) const
{
    if (service != service_)
        return nullptr;
    const auto item = known_.find(key);
    return item == known_.end() ? nullptr : &item->second;
}

void KeychainTokenStore::setKnown(const QString& service, const QString& key, std::optional<QString> value)
{
    if (service == service_)
        known_.insert_or_assign(key, std::move(value));
}

void KeychainTokenStore::forget(const QString& service, const QString& key)
{
    if (service == service_)
        known_.erase(key);
}

QCoro::Task<std::optional<QString>> KeychainTokenStore::read(QString service, QString key)
{
    if (!keychain_) {
        const auto values = inMemoryValues_.find(service);
        if (values == inMemoryValues_.end())
            co_return std::nullopt;
        const auto value = values->second.find(key);
        co_return value == values->second.end() ? std::nullopt : std::optional(value->second);
    }
    if (const std::optional<QString>* known = knownItem(service, key))
        co_return *known;
    std::optional<QString> value = co_await keychain_->value(service, key);
    setKnown(service, key, value);
    co_return value;
}

// An unreadable item counts as a missing one.
QCoro::Task<std::optional<QString>> KeychainTokenStore::readOrNone(QString service, QString key)
{
    std::optional<QString> value;
    try {
        value = co_await read(std::move(service), std::move(key));
    } catch (const std::exception&) {
    }
    co_return value;
}

QCoro::Task<void> KeychainTokenStore::write(QString service, QString key, QString value)
{
    if (!keychain_) {
        inMemoryValues_[service][key] = std::move(value);
        co_return;
    }
    forget(service, key);
    co_await keychain_->setValue(service, key, value);
    setKnown(service, key, std::move(value));
}

QCoro::Task<void> KeychainTokenStore::removeAll(QString service)
{
    if (!keychain_) {
        inMemoryValues_.erase(service);
        co_return;
    }
    for (const QString& key : allKeys) {
        forget(service, key);
        co_await keychain_->remove(service, key);
        setKnown(service, key, std::nullopt);
    }
}

QCoro::Task<void> KeychainTokenStore::writeSet(QString service, Tokens tokens)
{
    co_await write(service, idTokenKey, tokens.idToken);
    co_await write(service, refreshTokenKey, tokens.refreshToken);
    if (tokens.accessToken)
        co_await write(service, accessTokenKey, *tokens.accessToken);
    if (tokens.apiToken)
        co_await write(service, apiTokenKey, *tokens.apiToken);
    if (tokens.apiTokenM)
        co_await write(service, apiTokenMKey, *tokens.apiTokenM);
    if (tokens.expiresAt)
        co_await write(service, expiresAtKey, expiryText(*tokens.expiresAt));
    co_await write(service, apiBaseURLKey, server_environment::currentBaseURLText());
}

QCoro::Task<void> KeychainTokenStore::saveSet(QString service, Tokens tokens)
{
    bool written = false;
    try {
        co_await writeSet(service, tokens);
        written = true;
    } catch (const std::exception&) {
    }
    if (written)
        co_return;
    try {
        co_await removeAll(service);
    } catch (const std::exception&) {
    }
    co_await writeSet(service, tokens);
}

QCoro::Task<std::optional<TokenStore::Tokens>> KeychainTokenStore::loadSet(QString service)
{
    auto idToken = co_await readOrNone(service, idTokenKey);
    if (!idToken)
        co_return std::nullopt;
    auto refreshToken = co_await readOrNone(service, refreshTokenKey);
    if (!refreshToken)
        co_return std::nullopt;
    const auto expiry = co_await readOrNone(service, expiresAtKey);
    Tokens tokens{.idToken = std::move(*idToken), .refreshToken = std::move(*refreshToken)};
    tokens.expiresAt = expiry ? parseExpiry(*expiry) : std::nullopt;
    tokens.accessToken = co_await readOrNone(service, accessTokenKey);
    tokens.apiToken = co_await readOrNone(service, apiTokenKey);
    tokens.apiTokenM = co_await readOrNone(service, apiTokenMKey);
    co_return tokens;
}

QCoro::Task<void> KeychainTokenStore::setService(QString service)
{
    auto guard = co_await mutex_.lock();
    if (service == service_)
        co_return;
    known_.clear();
    service_ = std::move(service);
}

QCoro::Task<void> KeychainTokenStore::clear()
{
    auto guard = co_await mutex_.lock();
    co_await removeAll(service_);
}

QCoro::Task<void> KeychainTokenStore::clear(QString service)
{
    auto guard = co_await mutex_.lock();
    co_await removeAll(std::move(service));
}

QCoro::Task<QStringList> KeychainTokenStore::services(QString prefix)
{
    auto guard = co_await mutex_.lock();
    if (keychain_)
        co_return co_await keychain_->services(std::move(prefix));
    QStringList services;
    for (const auto& [service, values] : inMemoryValues_) {
        if (service.startsWith(prefix) && !values.empty())
            services.append(service);
    }
    co_return services;
}

QCoro::Task<void> KeychainTokenStore::save(Tokens tokens)
{
    auto guard = co_await mutex_.lock();
    co_await saveSet(service_, std::move(tokens));
}

QCoro::Task<void> KeychainTokenStore::save(Tokens tokens, QString service)
{
    auto guard = co_await mutex_.lock();
    co_await saveSet(std::move(service), std::move(tokens));
}

QCoro::Task<std::optional<TokenStore::Tokens>> KeychainTokenStore::load()
{
    auto guard = co_await mutex_.lock();
    co_return co_await loadSet(service_);
}

QCoro::Task<std::optional<TokenStore::Tokens>> KeychainTokenStore::load(QString service)
{
    auto guard = co_await mutex_.lock();
    co_return co_await loadSet(std::move(service));
}

QCoro::Task<TokenStore::Pinned> KeychainTokenStore::loadPinned()
{
    auto guard = co_await mutex_.lock();
    Pinned pinned{.service = service_};
    pinned.tokens = co_await loadSet(service_);
    co_return pinned;
}

QCoro::Task<bool> KeychainTokenStore::saveIfUnchanged(QString service, QString previousRefreshToken, Tokens tokens)
{
    auto guard = co_await mutex_.lock();
    const auto stored = co_await loadSet(service);
    if (!stored || (stored->refreshToken != previousRefreshToken && stored->refreshToken != tokens.refreshToken))
        co_return false;
    co_await saveSet(std::move(service), std::move(tokens));
    co_return true;
}

QCoro::Task<bool> KeychainTokenStore::clearIfUnchanged(QString service, QString previousRefreshToken)
{
    auto guard = co_await mutex_.lock();
    const auto stored = co_await loadSet(service);
    if (!stored || stored->refreshToken != previousRefreshToken)
        co_return false;
    co_await removeAll(std::move(service));
    co_return true;
}

QCoro::Task<bool> KeychainTokenStore::isExpiringSoon()
{
    auto guard = co_await mutex_.lock();
    const auto expiry = co_await readOrNone(service_, expiresAtKey);
    co_return TokenStore::isExpiringSoon(expiry ? parseExpiry(*expiry) : std::nullopt, clock_.now());
}

QCoro::Task<std::optional<QString>> KeychainTokenStore::value(QString key)
{
    auto guard = co_await mutex_.lock();
    co_return co_await read(service_, std::move(key));
}

QCoro::Task<void> KeychainTokenStore::setValue(QString value, QString key)
{
    auto guard = co_await mutex_.lock();
    co_await write(service_, std::move(key), std::move(value));
}

} // namespace keldra
