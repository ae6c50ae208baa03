#pragma once

#include "core/Error.h"

#include <QString>

#include <exception>
#include <optional>

namespace keldra {

// The codebase service's one error: thrown to callers and kept as the supervisor's problem, shown
// as its sentence.
class CodebaseServiceError final : public Error {
public:
    enum class Case {
        incompatible,
        launchFailed,
        checkoutInvalid,
        codexUnavailable,
        runMismatch,
        relayFailed,
        protocolFailure,
        failed,
        noBundledCLI,
        signedOut,
        stoppedByUser,
        updateInstalling,
        busy,
        checkoutChanged,
        notPrepared,
        timedOut,
        stopping,
    };

    static CodebaseServiceError incompatible(QString text) { return {Case::incompatible, std::move(text)}; }
    static CodebaseServiceError launchFailed(QString text) { return {Case::launchFailed, std::move(text)}; }
    static CodebaseServiceError protocolFailure(QString text) { return {Case::protocolFailure, std::move(text)}; }
    static CodebaseServiceError failed(QString text) { return {Case::failed, std::move(text)}; }
    // A case of its own, with the text where the case carries one.
    CodebaseServiceError(Case which, QString text = {}) : case_(which), text_(std::move(text)) {}

    Case which() const { return case_; }
    const QString& text() const { return text_; }
    bool operator==(const CodebaseServiceError& other) const { return case_ == other.case_ && text_ == other.text_; }
    QString userMessage() const override;

    // A failed request of the connection as the supervisor reports it; other failures unchanged.
    static std::exception_ptr fromConnection(std::exception_ptr failure);

private:
    Case case_;
    QString text_;
};

// The reason a coding-agent session reports for a design that could not be prepared; none when the
// service is only busy.
std::optional<QString> preparationReason(const std::exception_ptr& failure);

} // namespace keldra
