#pragma once

#include "core/Error.h"

#include <QString>

#include <exception>

namespace keldra {

// The failure of any email operation as the user is told it: one sentence per case, so one server
// code reads the same on every screen. Callers classify what an operation threw with from().
class EmailFailure : public Error {
public:
    enum class Kind {
        threadUnavailable,
        invalidRequest,
        network,
        disabled,
        noAccounts,
        accountNotFound,
        meaningUnavailable,
        bodyChanged,
        operationConflict,
        interestUnavailable,
        notReadable,
        unauthorized,
    };

    static EmailFailure threadUnavailable(bool deleted);
    static EmailFailure invalidRequest(QString text);
    static EmailFailure network(bool retryable);
    static EmailFailure of(Kind kind);

    // Never fails: an unknown server code falls back to the network case, the status deciding
    // whether trying again may help.
    static EmailFailure from(const std::exception_ptr& error);

    Kind kind() const { return kind_; }
    // threadUnavailable: deleted; network: retryable.
    bool flag() const { return flag_; }
    // invalidRequest: the text shown unchanged.
    const QString& text() const { return text_; }

    QString message() const;
    QString userMessage() const override { return message(); }

    bool operator==(const EmailFailure& other) const
    {
        return kind_ == other.kind_ && flag_ == other.flag_ && text_ == other.text_;
    }

private:
    EmailFailure(Kind kind, bool flag, QString text) : kind_(kind), flag_(flag), text_(std::move(text)) {}
    Kind kind_;
    bool flag_ = false;
    QString text_;
};

} // namespace keldra
