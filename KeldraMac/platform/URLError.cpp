/*
 * Turns each error code into a fixed English text for the user; the text is not a key to the code,
 * since badURL and unsupportedURL share one, so callers that must tell them apart compare code().
 */
#include "URLError.h"

namespace keldra {

QString URLError::userMessage() const
{
    switch (code_) {
    case Code::badURL:
        return QStringLiteral("unsupported URL");
    case Code::unsupportedURL:
        return QStringLiteral("unsupported URL");
    case Code::timedOut:
        return QStringLiteral("The request timed out.");
    case Code::cannotFindHost:
        return QStringLiteral("A server with the specified hostname could not be found.");
    case Code::cannotConnectToHost:
        return QStringLiteral("Could not connect to the server.");
    case Code::networkConnectionLost:
        return QStringLiteral("The network connection was lost.");
    case Code::notConnectedToInternet:
        return QStringLiteral("The Internet connection appears to be offline.");
    case Code::badServerResponse:
        return QStringLiteral("The server returned a bad response.");
    case Code::cannotWriteToFile:
        return QStringLiteral("The file couldn\u2019t be stored.");
    case Code::cancelled:
        return QStringLiteral("cancelled");
    case Code::secureConnectionFailed:
        return QStringLiteral("A TLS error caused the secure connection to fail.");
    // Leaves the switch for the general text below. With no default label, a compiler can warn
    // when a new code has no case here.
    case Code::unknown:
        break;
    }
    return QStringLiteral("An unknown network error occurred.");
}

} // namespace keldra
