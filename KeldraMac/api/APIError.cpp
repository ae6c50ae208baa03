/*
 * Turns a failed backend call into one error value and answers questions about it afterwards. Each
 * factory fills only the fields of its kind and the rest keep their defaults; the server's error
 * body is parsed beforehand by decode. The member texts are chosen by kind, while the free
 * functions take an exception pointer and find out its type by rethrowing it, so the pointer
 * handed to them must not be null.
 */
#include "APIError.h"

#include "core/JsonCoder.h"
#include "platform/URLError.h"

namespace keldra {

namespace {

// Turns a field of the wrong type into an absent one, so that one bad field does not cost the
// others.
template <class T>
std::optional<T> lenient(const json::Json& object, const char* key)
{
    try {
        return json::optional<T>(object, key);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<ServerErrorPayload> ServerErrorPayload::decode(const QByteArray& body)
{
    json::Json root;
    try {
        root = json::parse(body);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
    if (!root.is_object())
        return std::nullopt;
    // An object under "error" wins even when it holds none of the fields:
    // {"error":{},"message":"x"} gives a payload without a message. In {"error":"x","message":"y"}
    // the value is no object, so the top level is read and gives "y".
    const auto nested = root.find("error");
    if (nested != root.end() && nested->is_object()) {
        return ServerErrorPayload{lenient<QString>(*nested, "message"), lenient<QString>(*nested, "code"),
                                  lenient<bool>(*nested, "retryable")};
    }
    try {
        return ServerErrorPayload{json::optional<QString>(root, "message"), json::optional<QString>(root, "code"),
                                  lenient<bool>(root, "retryable")};
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

// The message is kept beside the payload because it can come from elsewhere: the transport passes
// the whole body as text when the payload has none.
APIError APIError::serverError(int statusCode, std::optional<QString> serverMessage,
                               std::optional<ServerErrorPayload> payload)
{
    APIError error(Kind::serverError);
    error.statusCode_ = statusCode;
    error.serverMessage_ = std::move(serverMessage);
    error.payload_ = std::move(payload);
    return error;
}

APIError APIError::networkError(std::exception_ptr underlying)
{
    APIError error(Kind::networkError);
    error.underlying_ = std::move(underlying);
    return error;
}

APIError APIError::decodingError(std::exception_ptr underlying)
{
    APIError error(Kind::decodingError);
    error.underlying_ = std::move(underlying);
    return error;
}

APIError APIError::unauthorized()
{
    return APIError(Kind::unauthorized);
}

APIError APIError::timeout()
{
    return APIError(Kind::timeout);
}

bool APIError::isTranscriptEdited() const
{
    return kind_ == Kind::serverError && statusCode_ == 409 && payload_ && payload_->code
        && *payload_->code == QLatin1String("TRANSCRIPT_EDITED");
}

QString APIError::userMessage() const
{
    switch (kind_) {
    case Kind::serverError:
        return QStringLiteral("Server error (") + QString::number(statusCode_) + QStringLiteral("): ")
            + serverMessage_.value_or(QStringLiteral("Unknown"));
    case Kind::networkError:
        return QStringLiteral("Network error: ") + describe(underlying_);
    case Kind::decodingError:
        return QStringLiteral("Decoding error: ") + describe(underlying_);
    case Kind::unauthorized:
        return QStringLiteral("Unauthorized (401): Session expired.");
    case Kind::timeout:
        break;
    }
    return QStringLiteral("Request timed out.");
}

// A wrapped failure is followed down through each network error, which needs the null check before
// the recursion; a decoding error is not looked into.
bool isCancellation(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const URLError& e) {
        return e.code() == URLError::Code::cancelled;
    } catch (const APIError& e) {
        return e.kind() == APIError::Kind::networkError && e.underlying() && isCancellation(e.underlying());
    } catch (...) {
        return false;
    }
}

// The unauthorized kind never matches, so asking for 401 does not find an expired session.
bool isServerStatus(const std::exception_ptr& error, int statusCode)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError& e) {
        return e.kind() == APIError::Kind::serverError && e.statusCode() == statusCode;
    } catch (...) {
        return false;
    }
}

// Unlike userMessage, this leaves out the status and the text of the underlying failure.
QString APIError::userSentence() const
{
    switch (kind_) {
    case Kind::serverError:
        return serverMessage_.value_or(QStringLiteral("Something went wrong. Please try again."));
    case Kind::networkError:
        return QStringLiteral("Unable to connect. Check your internet connection and try again.");
    case Kind::decodingError:
        return QStringLiteral("Received an unexpected response. Please try again.");
    case Kind::unauthorized:
        return QStringLiteral("Session expired. Please sign in again.");
    case Kind::timeout:
        break;
    }
    return QStringLiteral("The request timed out. Please try again.");
}

QString userFacingMessage(const std::exception_ptr& error, const QString& fallback)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError& e) {
        return e.userSentence();
    } catch (...) {
        return fallback;
    }
}

} // namespace keldra
