/*
 * Runs the success-pattern requests and turns whatever they throw into an outcome value, so
 * callers branch on a kind instead of catching. Each operation builds its endpoints, hands the
 * resulting task to attempt and awaits it. A thrown error goes from attempt through outcomeOf to
 * classify, which alone decides between disabled, conflict and a sentence for the user.
 */
#include "profile/SuccessPatternsService.h"

#include "api/APIError.h"

namespace keldra {

namespace {

const char somethingWrong[] = "Something went wrong. Try again.";

// Covers the errors that carry no server reply of their own. A server error leaves the switch for
// the general sentence, though classify handles that kind before it calls here.
QString kindSentence(APIError::Kind kind)
{
    switch (kind) {
    case APIError::Kind::networkError:
        return QStringLiteral("Unable to connect. Check your internet connection and try again.");
    case APIError::Kind::decodingError:
        return QStringLiteral("Received an unexpected response. Please try again.");
    case APIError::Kind::unauthorized:
        return QStringLiteral("Session expired. Please sign in again.");
    case APIError::Kind::timeout:
        return QStringLiteral("The request timed out. Please try again.");
    case APIError::Kind::serverError:
        break;
    }
    return QString::fromUtf8(somethingWrong);
}

} // namespace

// The order of the tests matters: status code and payload are looked at only for server errors,
// and the two special statuses come before the server's message. A 403 with any code but
// "feature_disabled" therefore falls through to failed and shows that message.
std::pair<SuccessPatternsService::Failure, QString> SuccessPatternsService::classify(const std::exception_ptr& error)
{
    // Rethrowing is how the type held by an exception_ptr is recovered.
    try {
        std::rethrow_exception(error);
    } catch (const APIError& apiError) {
        if (apiError.kind() != APIError::Kind::serverError)
            return {Failure::failed, kindSentence(apiError.kind())};
        if (apiError.statusCode() == 403 && apiError.payload() && apiError.payload()->code == u"feature_disabled")
            return {Failure::disabled, {}};
        if (apiError.statusCode() == 409)
            return {Failure::conflict, {}};
        const std::optional<QString>& message = apiError.serverMessage();
        // A missing message and an empty one both give the general sentence, so this path leaves
        // no failure without text.
        return {Failure::failed, message && !message->isEmpty() ? *message : QString::fromUtf8(somethingWrong)};
    } catch (...) {
        return {Failure::failed, QString::fromUtf8(somethingWrong)};
    }
}

// Adds the value type to the untyped result of classify; the sentence is used for failed alone.
template <class T>
SuccessPatternOutcome<T> SuccessPatternsService::outcomeOf(const std::exception_ptr& error)
{
    const auto [failure, sentence] = classify(error);
    switch (failure) {
    case Failure::disabled:
        return SuccessPatternOutcome<T>::disabled();
    case Failure::conflict:
        return SuccessPatternOutcome<T>::conflict();
    case Failure::failed:
        break;
    }
    return SuccessPatternOutcome<T>::failed(sentence);
}

// Takes the task by value, so it lives in this coroutine's frame until the request has ended.
template <class T>
QCoro::Task<SuccessPatternOutcome<T>> SuccessPatternsService::attempt(QCoro::Task<T> call)
{
    // The exception is carried out of the handler and converted after it, once the try block has
    // been left.
    std::exception_ptr error;
    try {
        co_return SuccessPatternOutcome<T>::ok(co_await std::move(call));
    } catch (...) {
        error = std::current_exception();
    }
    co_return outcomeOf<T>(error);
}

// Each call keeps its own client, endpoints and task while it runs; the tasks are named before
// they are awaited (g++ 12 destroys temporaries of a co_await expression twice).
QCoro::Task<SuccessPatternOutcome<SuccessPatternList>> SuccessPatternsService::list()
{
    const std::shared_ptr<APIClient> api = api_;
    const SuccessPatternEndpoints endpoints(*api, base_);
    auto call = attempt(endpoints.list());
    co_return co_await std::move(call);
}

QCoro::Task<SuccessPatternOutcome<SuccessPatternDetail>> SuccessPatternsService::detail(QString id)
{
    const std::shared_ptr<APIClient> api = api_;
    const SuccessPatternEndpoints endpoints(*api, base_);
    auto call = attempt(endpoints.detail(id));
    co_return co_await std::move(call);
}

QCoro::Task<SuccessPatternOutcome<SuccessPatternDetail>> SuccessPatternsService::review(QString id, SuccessPatternReview action,
                                                                                        qint64 expectedVersion)
{
    const std::shared_ptr<APIClient> api = api_;
    const SuccessPatternEndpoints endpoints(*api, base_);
    // The version the caller last saw travels in the request body; a 409 in reply comes back as a
    // conflict.
    auto call = attempt(endpoints.review(id, action.body(expectedVersion)));
    co_return co_await std::move(call);
}

QCoro::Task<SuccessPatternOutcome<SuccessPatternSettings>> SuccessPatternsService::settings()
{
    const std::shared_ptr<APIClient> api = api_;
    const SuccessPatternEndpoints endpoints(*api, base_);
    auto call = attempt(endpoints.settings());
    co_return co_await std::move(call);
}

QCoro::Task<SuccessPatternOutcome<SuccessPatternSettings>> SuccessPatternsService::updateSettings(bool enabled)
{
    const std::shared_ptr<APIClient> api = api_;
    const SuccessPatternEndpoints endpoints(*api, base_);
    auto call = attempt(endpoints.updateSettings(enabled));
    co_return co_await std::move(call);
}

} // namespace keldra
