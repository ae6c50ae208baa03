#include "OAuthError.h"

#include "core/JsonCoder.h"

#include <QRegularExpression>
#include <QStringList>

namespace keldra {

namespace {

const QString invalidResponse = QStringLiteral("Invalid response");

bool isRefusalCode(const QString& body)
{
    try {
        const auto code = json::optional<QString>(json::parse(body.toUtf8()), "error");
        static const QStringList refusals{QStringLiteral("invalid_grant"), QStringLiteral("invalid_client"),
                                          QStringLiteral("unauthorized_client"), QStringLiteral("invalid_token")};
        return code && refusals.contains(*code);
    } catch (const DecodingError&) {
        return false;
    }
}

bool isRefusal(const QString& message)
{
    if (message == invalidResponse)
        return true;
    static const QRegularExpression form(QStringLiteral("^HTTP (\\d{1,3}): "));
    const auto match = form.match(message);
    if (!match.hasMatch())
        return false;
    const int status = match.captured(1).toInt();
    if (status == 400 || status == 401 || status == 403)
        return true;
    if (status == 429 || status >= 500)
        return false;
    return isRefusalCode(message.mid(match.capturedLength()));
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
