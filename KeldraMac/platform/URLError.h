#pragma once

#include "core/Error.h"

namespace keldra {

// A failure of URL loading: the network layer's error, independent of HTTP statuses.
class URLError : public Error {
public:
    enum class Code {
        unknown,
        badURL,
        unsupportedURL,
        timedOut,
        cannotFindHost,
        cannotConnectToHost,
        networkConnectionLost,
        notConnectedToInternet,
        badServerResponse,
        cannotWriteToFile,
        cancelled,
        secureConnectionFailed,
    };

    explicit URLError(Code code) : code_(code) {}

    Code code() const { return code_; }
    QString userMessage() const override;

private:
    Code code_;
};

} // namespace keldra
