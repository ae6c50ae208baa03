/*
 * Brings whatever an action request threw down to one failure type with a status, a code, a
 * sentence and messages per input. The constructor taking an exception pointer goes through
 * fromError, which sorts by exception type and then by the kind of API error. Server errors are
 * looked into further, since their text may hold a JSON body with better wording.
 */
#include "api/models/ActionAPIFailure.h"

#include "api/APIError.h"
#include "core/JsonCoder.h"

namespace keldra {

namespace {

const QString somethingWentWrong = QStringLiteral("Something went wrong.");

// An error reply's text read as the action error body, when it is one.
std::optional<ActionAPIFailure::Body> actionErrorBody(const std::optional<QString>& serverMessage)
{
    if (!serverMessage)
        return std::nullopt;
    // Error text need not be JSON; a proxy's HTML page, for instance, makes the parser throw. That
    // counts as having no body, so the caller falls back to the general sentence.
    try {
        return json::JsonCoder<ActionAPIFailure::Body>::decode(json::parse(serverMessage->toUtf8()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

ActionAPIFailure fromServerError(const APIError& error)
{
    const auto body = actionErrorBody(error.serverMessage());
    if (!body)
        return ActionAPIFailure(error.statusCode(), QStringLiteral("error"), somethingWentWrong);
    // Each part falls back on its own. A 409 with {"code":"expired"} keeps status 409 and code
    // "expired" but shows the general sentence and has no input messages.
    return ActionAPIFailure(error.statusCode(), body->code.value_or(QStringLiteral("error")),
                            body->error.value_or(somethingWentWrong), body->fields.value_or(std::map<QString, QString>{}));
}

ActionAPIFailure fromError(const std::exception_ptr& error)
{
    // Rethrowing is the way to get at the type behind an exception pointer. The pointer must not
    // be null, as rethrowing a null one is undefined.
    try {
        std::rethrow_exception(error);
    } catch (const ActionAPIFailure& failure) {
        return failure;
    } catch (const APIError& apiError) {
        switch (apiError.kind()) {
        case APIError::Kind::serverError:
            return fromServerError(apiError);
        case APIError::Kind::decodingError:
            // The 502 is set here and not taken from the error, so it need not be the status the
            // server replied with.
            return ActionAPIFailure(502, QStringLiteral("bad_response"), QStringLiteral("The server sent something unexpected."));
        case APIError::Kind::unauthorized:
            return ActionAPIFailure(401, QStringLiteral("unauthorized"), QStringLiteral("Sign in to continue."));
        case APIError::Kind::networkError:
        case APIError::Kind::timeout:
            // Leaving the switch leads to the network failure at the end, and so does the
            // catch-all below. An exception of an unrelated type is therefore also reported as
            // "network" with status 0.
            break;
        }
    } catch (...) {
    }
    return ActionAPIFailure::network();
}

} // namespace

ActionAPIFailure::ActionAPIFailure(int status, QString code, QString message, std::map<QString, QString> fields)
    : status(status), code(std::move(code)), message(std::move(message)), fields(std::move(fields))
{
}

ActionAPIFailure::ActionAPIFailure(const std::exception_ptr& error) : ActionAPIFailure(fromError(error)) {}

ActionAPIFailure ActionAPIFailure::network()
{
    return ActionAPIFailure(0, QStringLiteral("network"), QStringLiteral("Could not reach the server."));
}

bool ActionAPIFailure::operator==(const ActionAPIFailure& other) const
{
    return status == other.status && code == other.code && message == other.message && fields == other.fields;
}

void from_json(const json::Json& j, ActionAPIFailure::Body& body)
{
    body.error = json::optional<QString>(j, "error");
    body.code = json::optional<QString>(j, "code");
    body.fields = json::optional<std::map<QString, QString>>(j, "fields");
}

} // namespace keldra
