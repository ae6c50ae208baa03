/*
 * Turns a failed imports request into a typed refusal the program can act on. ImportRefusal::from
 * unwraps the exception, keeps only server errors, and has the server's message text decoded as
 * JSON. What that body says wins over the error's payload, and a fixed sentence stands in when
 * neither carries a message.
 */
#include "ImportRefusal.h"

#include "api/APIError.h"
#include "core/JsonCoder.h"

namespace keldra {

namespace {

// The import endpoints' error body; every key optional, but a mistyped one discards it whole.
struct ImportRefusalBody {
    std::optional<QString> error;
    std::optional<QString> code;
    std::optional<ImportRefusal::Duplicate> duplicate;
    std::optional<ImportDraft> draft;
};

// Each action counts only with the id it needs: "resume" with a draftId, "open_existing" with a
// memoryId. So {"action":"resume","memoryId":"m1"} gives no offer, and neither does an unknown
// action.
std::optional<ImportRefusal::Duplicate> importDuplicateOffer(const json::Json& dup)
{
    const auto action = json::required<QString>(dup, "action");
    const auto draftId = json::optional<QString>(dup, "draftId");
    const auto memoryId = json::optional<QString>(dup, "memoryId");
    using Duplicate = ImportRefusal::Duplicate;
    if (action == QLatin1String("resume") && draftId)
        return Duplicate{Duplicate::Action::resume, *draftId};
    if (action == QLatin1String("open_existing") && memoryId)
        return Duplicate{Duplicate::Action::openExisting, *memoryId};
    return std::nullopt;
}

std::optional<ImportRefusalBody> decodeImportRefusalBody(const QString& text)
{
    try {
        const json::Json j = json::parse(text.toUtf8());
        ImportRefusalBody body;
        body.error = json::optional<QString>(j, "error");
        body.code = json::optional<QString>(j, "code");
        if (const auto dup = json::optional<json::Json>(j, "duplicate"))
            body.duplicate = importDuplicateOffer(*dup);
        body.draft = json::optional<ImportDraft>(j, "draft");
        return body;
    } catch (const std::exception&) {
        // A body that fails to parse or decode counts as none, so the caller still builds a
        // refusal from the status and the payload.
        return std::nullopt;
    }
}

} // namespace

std::optional<ImportRefusal> ImportRefusal::from(const std::exception_ptr& error)
{
    std::optional<APIError> apiError;
    // Rethrowing is how the type behind an exception_ptr is found. The empty catch-all turns every
    // other exception into "not a refusal" instead of letting it escape.
    try {
        std::rethrow_exception(error);
    } catch (const APIError& e) {
        apiError = e;
    } catch (...) {
    }
    if (!apiError || apiError->kind() != APIError::Kind::serverError)
        return std::nullopt;

    const auto& payload = apiError->payload();
    const auto body = apiError->serverMessage() ? decodeImportRefusalBody(*apiError->serverMessage()) : std::nullopt;
    ImportRefusal refusal;
    refusal.status = apiError->statusCode();
    refusal.code = body && body->code ? body->code : payload ? payload->code : std::nullopt;
    const std::optional<QString> payloadMessage = payload ? payload->message : std::nullopt;
    refusal.message = (body && body->error ? body->error : payloadMessage)
                          .value_or(QStringLiteral("Something went wrong. Please try again."));
    if (body) {
        // Both stay unset without a body, since the payload is not asked for them.
        refusal.duplicate = body->duplicate;
        refusal.current = body->draft;
    }
    return refusal;
}

bool ImportRefusal::operator==(const ImportRefusal& other) const
{
    return status == other.status && code == other.code && message == other.message
        && duplicate == other.duplicate && current == other.current;
}

} // namespace keldra
