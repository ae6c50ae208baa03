#pragma once

#include "core/Error.h"

#include <QByteArray>

#include <exception>
#include <optional>

namespace keldra {

// The server's error body: at the top level or inside "error".
struct ServerErrorPayload {
    std::optional<QString> message;
    std::optional<QString> code;
    std::optional<bool> retryable;

    // No value when the body is not a JSON object, or when a top-level "message" or "code" has the
    // wrong type. Inside an "error" object a mistyped field is only absent.
    static std::optional<ServerErrorPayload> decode(const QByteArray& body);
    bool operator==(const ServerErrorPayload&) const = default;
};

// The one error type of backend calls.
class APIError : public Error {
public:
    enum class Kind { serverError, networkError, decodingError, unauthorized, timeout };

    static APIError serverError(int statusCode, std::optional<QString> serverMessage,
                                std::optional<ServerErrorPayload> payload);
    static APIError networkError(std::exception_ptr underlying);
    static APIError decodingError(std::exception_ptr underlying);
    static APIError unauthorized();
    static APIError timeout();

    Kind kind() const { return kind_; }
    int statusCode() const { return statusCode_; }
    const std::optional<QString>& serverMessage() const { return serverMessage_; }
    const std::optional<ServerErrorPayload>& payload() const { return payload_; }
    // The network or decoding failure underneath, as thrown.
    std::exception_ptr underlying() const { return underlying_; }

    // A 409 whose payload code is exactly "TRANSCRIPT_EDITED".
    bool isTranscriptEdited() const;
    QString userMessage() const override;
    // The plain sentence a screen shows for the failure: the server's own words when it sent any.
    QString userSentence() const;

private:
    explicit APIError(Kind kind) : kind_(kind) {}
    Kind kind_;
    int statusCode_ = 0;
    std::optional<QString> serverMessage_;
    std::optional<ServerErrorPayload> payload_;
    std::exception_ptr underlying_;
};

// A transfer that was cancelled, thrown bare or as the network error around it: the caller asked
// for it to end, so it is neither undone nor reported.
bool isCancellation(const std::exception_ptr& error);

// Whether the failure is the backend answering with this HTTP status.
bool isServerStatus(const std::exception_ptr& error, int statusCode);

// The sentence shown for a failed request: the backend client's user sentence for its errors, the
// caller's fallback for any other failure.
QString userFacingMessage(const std::exception_ptr& error, const QString& fallback);

} // namespace keldra
