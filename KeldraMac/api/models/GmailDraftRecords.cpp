/*
 * Decodes the accounts offered for a Gmail draft save and the saved draft, and encodes the save
 * request. The saved draft keeps its url as plain text; it is parsed and checked only when
 * webAddress is called.
 */
#include "api/models/GmailAccountChoice.h"
#include "api/models/GmailDraftSaveRequest.h"
#include "api/models/GmailDraftSaved.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, GmailAccountChoice& choice)
{
    choice.id = json::required<QString>(j, "id");
    choice.email = json::optional<QString>(j, "email");
}

void from_json(const json::Json& j, GmailDraftSaved& saved)
{
    saved.draftId = json::required<QString>(j, "draftId");
    saved.threaded = json::required<bool>(j, "threaded");
    saved.updated = json::required<bool>(j, "updated");
    saved.providerId = json::required<QString>(j, "providerId");
    saved.url = json::required<QString>(j, "url");
}

std::optional<QUrl> GmailDraftSaved::webAddress() const
{
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || address.host().isEmpty())
        return std::nullopt;
    return address;
}

void to_json(json::Json& j, const GmailDraftSaveRequest& request)
{
    j = json::Json::object();
    json::put(j, "providerId", request.providerId);
    json::put(j, "replaceSent", request.replaceSent);
    json::put(j, "overwrite", request.overwrite);
}

} // namespace keldra
