#pragma once

#include "core/Error.h"

#include <optional>
#include <utility>

namespace keldra {

// Why a re-index of all Threads did not complete. Its text is what the caller shows.
class ThreadReindexError : public Error {
public:
    enum class Kind { failed, timedOut };

    // The backend reported the job failed, with its message when it gave one.
    static ThreadReindexError failed(std::optional<QString> message)
    {
        return ThreadReindexError(Kind::failed, std::move(message));
    }
    static ThreadReindexError timedOut() { return ThreadReindexError(Kind::timedOut, std::nullopt); }

    Kind kind() const { return kind_; }
    const std::optional<QString>& message() const { return message_; }
    // failed: the backend's message as given (also when empty), else "Re-index failed";
    // timedOut: "Re-index timed out".
    QString userMessage() const override;

private:
    ThreadReindexError(Kind kind, std::optional<QString> message) : kind_(kind), message_(std::move(message)) {}

    Kind kind_;
    std::optional<QString> message_;
};

} // namespace keldra
