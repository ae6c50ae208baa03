#include "OAuthError.h"

#include <QRegularExpression>

namespace keldra {

namespace {

// The message carries the status and the reply's body (or "Invalid response"): a refusal names 400
// or 403 there, or says the grant or the token is invalid. A server that is failing or busy (5xx,
// 429) has refused nothing, whatever its error page says.
bool isRefusal(const QString& message)
{
    static const QRegularExpression status(QStringLiteral("^HTTP (\\d{1,3}): "));
    if (const auto match = status.match(message); match.hasMatch()) {
        const int code = match.captured(1).toInt();
        if (code == 429 || code >= 500)
            return false;
    }
    return message.contains(QStringLiteral("400")) || message.contains(QStringLiteral("403"))
        || message.contains(QStringLiteral("invalid"), Qt::CaseInsensitive);
}

} // namespace

QString OAuthError::userMessage() const
{
    switch (kind_) {
    case Kind::tokenExchangeFailed:
        return QStringLiteral("Token exchange failed: ") + message_;
    case Kind::invalidCallbackURL:
        return QStringLiteral("Invalid callback URL received.");
    case Kind::missingAuthorizationCode:
        return QStringLiteral("No authorization code in callback.");
    case Kind::userCancelled:
        return QStringLiteral("Sign in was cancelled.");
    case Kind::sessionStartFailed:
        break;
    }
    return QStringLiteral("Could not start authentication session.");
}

bool isRejectedRefresh(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OAuthError& e) {
        return e.kind() == OAuthError::Kind::tokenExchangeFailed && isRefusal(e.message());
    } catch (...) {
        return false;
    }
}

} // namespace keldra
