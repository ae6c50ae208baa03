/*
 * Translates failures of the service connection into the app's own error, and that error into a
 * sentence or a short reason code. fromConnection recovers the typed exception and passes it to
 * fromCall, which words local failures itself and sends errors reported by the service on to
 * fromRemote. userMessage and preparationReason both branch on the resulting case, so a new case
 * needs a look at each of them.
 */
#include "codebase/CodebaseServiceError.h"

#include "codebase/ServiceConnection.h"
#include "core/ErrorAs.h"
#include "core/PlatformWords.h"

namespace keldra {

namespace {

CodebaseServiceError fromRemote(const ServiceError& remote)
{
    using Case = CodebaseServiceError::Case;
    switch (remote.code) {
    // These three codes collapse into one case; the remote text is what still tells them apart.
    case ServiceErrorCode::protocolUnsupported:
    case ServiceErrorCode::invalidFrame:
    case ServiceErrorCode::staleGeneration:
        return CodebaseServiceError::protocolFailure(remote.message);
    case ServiceErrorCode::busy:
        return Case::busy;
    case ServiceErrorCode::draining:
    case ServiceErrorCode::stopping:
        return Case::stopping;
    case ServiceErrorCode::checkoutInvalid:
        return {Case::checkoutInvalid, remote.message};
    // The remote message is dropped here and for busy, stopping and notPrepared, because
    // userMessage has a fixed sentence for these cases and does not read their text.
    case ServiceErrorCode::checkoutChanged:
        return Case::checkoutChanged;
    case ServiceErrorCode::codexUnavailable:
        return {Case::codexUnavailable, remote.message};
    case ServiceErrorCode::notPrepared:
        return Case::notPrepared;
    case ServiceErrorCode::runMismatch:
        return {Case::runMismatch, remote.message};
    case ServiceErrorCode::relayFailed:
        return {Case::relayFailed, remote.message};
    // A code outside the enumerators also ends up at the return below, since the switch has no
    // default.
    case ServiceErrorCode::internal:
        break;
    }
    return CodebaseServiceError::failed(remote.message);
}

CodebaseServiceError fromCall(const ServiceConnection::CallError& error)
{
    switch (error.kind()) {
    case ServiceConnection::CallError::Kind::remote:
        // Only this kind reads remote(), which must hold an error here because it is dereferenced
        // directly.
        return fromRemote(*error.remote());
    case ServiceConnection::CallError::Kind::timeout:
        return CodebaseServiceError::Case::timedOut;
    case ServiceConnection::CallError::Kind::oversize:
        return CodebaseServiceError::protocolFailure(QStringLiteral("a request was too large"));
    case ServiceConnection::CallError::Kind::closed:
        break;
    }
    return CodebaseServiceError::failed(QStringLiteral("The codebase tool stopped."));
}

} // namespace

QString CodebaseServiceError::userMessage() const
{
    // The cases fall into three groups: text after a fixed lead-in, text as the whole sentence,
    // and text ignored. For example, failed("disk full") gives just "disk full", while
    // launchFailed("disk full") gives "Keldra could not start its codebase tool: disk full".
    switch (case_) {
    case Case::incompatible:
        return QStringLiteral("Keldra's codebase tool does not match this app: ") + text_;
    case Case::launchFailed:
        return QStringLiteral("Keldra could not start its codebase tool: ") + text_;
    case Case::protocolFailure:
        return QStringLiteral("The codebase tool sent something unexpected: ") + text_;
    case Case::checkoutInvalid:
    case Case::codexUnavailable:
    case Case::runMismatch:
    case Case::relayFailed:
    case Case::failed:
        return text_;
    case Case::noBundledCLI:
        return QStringLiteral("This copy of Keldra does not include its codebase tool.");
    case Case::signedOut:
        return QStringLiteral("Sign in to Keldra to use a codebase.");
    case Case::stoppedByUser:
        return QStringLiteral("Codebase access is stopped. Start it in Settings to use a codebase.");
    case Case::updateInstalling:
        return QStringLiteral("Keldra is installing an update. Try again in a moment.");
    case Case::busy:
        return PlatformWords::local(QStringLiteral("Another draft is using the codebase on this Mac. Try again when it finishes."));
    case Case::checkoutChanged:
        return QStringLiteral("The folder changed after it was checked. Choose it again to use its current state.");
    case Case::notPrepared:
        return QStringLiteral("That draft is no longer set up to use the codebase.");
    case Case::timedOut:
        return QStringLiteral("The codebase tool did not answer in time.");
    case Case::stopping:
        return QStringLiteral("The codebase tool is stopping.");
    }
    return text_;
}

std::exception_ptr CodebaseServiceError::fromConnection(std::exception_ptr failure)
{
    // Rethrowing is how the type behind the pointer is found; it requires a non-null failure.
    try {
        std::rethrow_exception(failure);
    } catch (const ServiceConnection::CallError& error) {
        return std::make_exception_ptr(fromCall(error));
    } catch (...) {
        // Hands back the same pointer, so an error that is already a CodebaseServiceError keeps
        // its case and text.
        return failure;
    }
}

std::optional<QString> preparationReason(const std::exception_ptr& failure)
{
    const std::optional<CodebaseServiceError> error = errorAs<CodebaseServiceError>(failure);
    // A failure of another type, including a CallError that has not been through fromConnection,
    // counts as the service being unavailable.
    if (!error)
        return QStringLiteral("service_unavailable");
    switch (error->which()) {
    case CodebaseServiceError::Case::codexUnavailable:
        return QStringLiteral("codex_not_found");
    case CodebaseServiceError::Case::busy:
        return std::nullopt;
    case CodebaseServiceError::Case::checkoutChanged:
        return QStringLiteral("checkout_changed");
    // The remaining cases, a timeout or a missing sign-in among them, share one reason.
    default:
        return QStringLiteral("service_unavailable");
    }
}

} // namespace keldra
