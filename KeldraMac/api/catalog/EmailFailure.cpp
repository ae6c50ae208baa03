/*
 * Sorts whatever an email operation threw into one EmailFailure and gives each kind its sentence
 * for the user. from() rethrows the exception to learn its type, fromAPIError() splits API errors
 * by kind, and fromServerError() goes by the server's code, with the HTTP status as the fallback.
 * The flag set on the way means something different for each kind that uses it, and message()
 * reads it back by that kind.
 */
#include "api/catalog/EmailFailure.h"

#include "api/APIError.h"

#include <nlohmann/json.hpp>

#include <map>

namespace keldra {

namespace {

// Holds only the codes whose kind needs neither flag nor text; fromServerError() handles the
// others before it looks here. The map is built once, on the first call.
const std::map<QString, EmailFailure::Kind>& emailFailureCodes()
{
    using K = EmailFailure::Kind;
    static const std::map<QString, K> codes{
        {QStringLiteral("email_search_disabled"), K::disabled},
        {QStringLiteral("email_interest_disabled"), K::interestUnavailable},
        {QStringLiteral("no_gmail_accounts"), K::noAccounts},
        {QStringLiteral("unknown_account"), K::accountNotFound},
        {QStringLiteral("mode_not_available"), K::meaningUnavailable},
        {QStringLiteral("body_changed"), K::bodyChanged},
        {QStringLiteral("operation_conflict"), K::operationConflict},
        {QStringLiteral("source_unavailable"), K::notReadable},
    };
    return codes;
}

// These codes share one kind that shows the server's own text instead of a fixed sentence.
bool isRefusalCode(const QString& code)
{
    return code == QLatin1String("invalid_request") || code == QLatin1String("invalid_selection")
        || code == QLatin1String("invalid_constraint") || code == QLatin1String("unsupported_constraint")
        || code == QLatin1String("invalid_cursor");
}

// The server's own words: an "error" text inside a JSON message, else the message as it is.
QString refusalText(const std::optional<QString>& serverMessage)
{
    if (!serverMessage)
        return QStringLiteral("That request was not accepted.");
    const QByteArray utf8 = serverMessage->toUtf8();
    // With exceptions turned off, text that is not JSON parses to a discarded value, for which
    // is_object() is false. So {"error":"Too long"} gives "Too long", and a plain "Too long" is
    // returned unchanged below.
    const auto parsed = nlohmann::json::parse(utf8.begin(), utf8.end(), nullptr, false);
    if (parsed.is_object()) {
        const auto error = parsed.find("error");
        // The type is checked first because get<std::string>() throws on anything but a string; an
        // "error" of another type leaves the whole message to be shown.
        if (error != parsed.end() && error->is_string())
            return QString::fromStdString(error->get<std::string>());
    }
    return *serverMessage;
}

EmailFailure fromServerError(const APIError& error)
{
    const bool serverSide = error.statusCode() >= 500;
    // Without a code only the status is left to judge by: 503 gives a retryable failure, 404 one
    // that is not.
    if (!error.payload() || !error.payload()->code)
        return EmailFailure::network(serverSide);
    const QString& code = *error.payload()->code;
    if (code == QLatin1String("unknown_thread"))
        return EmailFailure::threadUnavailable(false);
    if (code == QLatin1String("thread_deleted"))
        return EmailFailure::threadUnavailable(true);
    if (isRefusalCode(code))
        return EmailFailure::invalidRequest(refusalText(error.serverMessage()));
    const auto known = emailFailureCodes().find(code);
    // A code in none of the lists falls back to the status in the same way.
    return known != emailFailureCodes().end() ? EmailFailure::of(known->second) : EmailFailure::network(serverSide);
}

EmailFailure fromAPIError(const APIError& error)
{
    switch (error.kind()) {
    case APIError::Kind::serverError:
        return fromServerError(error);
    case APIError::Kind::decodingError:
        // A reply did arrive but could not be read, so the flag is false and the user is not told
        // to check the connection.
        return EmailFailure::network(false);
    case APIError::Kind::unauthorized:
        return EmailFailure::of(EmailFailure::Kind::unauthorized);
    case APIError::Kind::networkError:
    case APIError::Kind::timeout:
        break;
    }
    return EmailFailure::network(true);
}

} // namespace

EmailFailure EmailFailure::threadUnavailable(bool deleted)
{
    return {Kind::threadUnavailable, deleted, {}};
}

EmailFailure EmailFailure::invalidRequest(QString text)
{
    return {Kind::invalidRequest, false, std::move(text)};
}

EmailFailure EmailFailure::network(bool retryable)
{
    return {Kind::network, retryable, {}};
}

EmailFailure EmailFailure::of(Kind kind)
{
    // For kinds without details. Thread, refusal and network failures have their own factories,
    // since here the flag stays false and the text empty.
    return {kind, false, {}};
}

EmailFailure EmailFailure::from(const std::exception_ptr& error)
{
    // Rethrowing is how the type inside an exception_ptr is found; the pointer must hold an
    // exception, as rethrowing a null one is undefined.
    try {
        std::rethrow_exception(error);
    } catch (const EmailFailure& failure) {
        // An already classified failure passes through unchanged, so calling from() a second time
        // does no harm.
        return failure;
    } catch (const APIError& apiError) {
        return fromAPIError(apiError);
    } catch (...) {
        return network(true);
    }
}

QString EmailFailure::message() const
{
    switch (kind_) {
    case Kind::threadUnavailable:
        return flag_ ? QStringLiteral("That Thread was deleted.") : QStringLiteral("That Thread isn't available.");
    case Kind::invalidRequest:
        return text_;
    case Kind::network:
        return flag_ ? QStringLiteral("Couldn't reach Keldra. Check your connection and try again.")
                     : QStringLiteral("Keldra sent something unexpected. Please try again.");
    case Kind::disabled:
        return QStringLiteral("Email search isn't available yet.");
    case Kind::noAccounts:
        return QStringLiteral("Connect a Gmail account to search your email.");
    case Kind::accountNotFound:
        return QStringLiteral("That email account isn't connected any more.");
    case Kind::meaningUnavailable:
        return QStringLiteral("Meaning search isn't available yet.");
    case Kind::bodyChanged:
        return QStringLiteral("This email changed since you opened it. Open it again to continue.");
    case Kind::operationConflict:
        return QStringLiteral("That request was already used for something different. Try again.");
    case Kind::interestUnavailable:
        return QStringLiteral("Saving email to Threads isn't available yet.");
    case Kind::notReadable:
        return QStringLiteral("Keldra can't read this email right now, so it can't be saved.");
    case Kind::unauthorized:
        return QStringLiteral("Session expired. Please sign in again.");
    }
    // Reached only by a value outside the enum, since every kind returns above.
    return {};
}

} // namespace keldra
