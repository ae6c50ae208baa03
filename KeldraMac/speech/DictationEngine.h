#pragma once

#include "core/Error.h"

#include <QString>

#include <functional>

namespace keldra {

// What a phrase's recogniser reports.
struct DictationUpdate {
    enum class Kind {
        partial, // the phrase so far
        final,   // the finished phrase
        failed,  // recognition broke off; text is the user's message
        ended,   // ended without a result; only the next phrase is called for
    };
    Kind kind;
    QString text;

    static DictationUpdate partial(QString words) { return {Kind::partial, std::move(words)}; }
    static DictationUpdate final(QString words) { return {Kind::final, std::move(words)}; }
    static DictationUpdate failed(QString message) { return {Kind::failed, std::move(message)}; }
    static DictationUpdate ended() { return {Kind::ended, {}}; }
    bool operator==(const DictationUpdate&) const = default;
};

// A recogniser that cannot start, with a sentence for the user.
class DictationError : public Error {
public:
    static DictationError unavailable(QString message) { return DictationError(std::move(message)); }
    QString userMessage() const override { return message_; }

private:
    explicit DictationError(QString message) : message_(std::move(message)) {}
    QString message_;
};

// The recogniser of one phrase.
class DictationEngine {
public:
    using UpdateHandler = std::function<void(DictationUpdate)>;

    virtual ~DictationEngine() = default;
    // Starts capture and recognition. The handler is called on the main thread, from the event
    // loop, never from within start() or stop(). Throws DictationError when it cannot start.
    virtual void start(UpdateHandler onUpdate) = 0;
    // Stops capture and recognition; safe to call twice.
    virtual void stop() = 0;
};

} // namespace keldra
