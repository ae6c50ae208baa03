/*
 * Converts a notebook card between JSON and NotebookCard and words its build state for display.
 * The state stays plain text, so an unfamiliar one decodes and is written back unchanged; the
 * label alone falls back.
 */
#include "NotebookCard.h"

#include "core/JsonCoder.h"
#include "core/PlatformWords.h"

namespace keldra {

QString NotebookCard::stateLabel() const
{
    // An unset state compares unequal to each of these texts, so no check for a value is needed
    // before the tests.
    if (state == QLatin1String("waiting"))
        return PlatformWords::local(QStringLiteral("Waiting for your Mac to run Python"));
    if (state == QLatin1String("running"))
        return QStringLiteral("Building");
    if (state == QLatin1String("done"))
        return QStringLiteral("Built");
    if (state == QLatin1String("stopped"))
        return QStringLiteral("Stopped");
    if (state == QLatin1String("expired"))
        return PlatformWords::local(QStringLiteral("Waited too long for your Mac"));
    // Also the answer for a different spelling, since the tests are case-sensitive: "Done" ends
    // here.
    return QStringLiteral("Starting");
}

void from_json(const json::Json& j, NotebookCard& card)
{
    card.notebookAssetId = json::required<QString>(j, "notebookAssetId");
    card.title = json::required<QString>(j, "title");
    card.buildMessageId = json::optional<QString>(j, "buildMessageId");
    card.state = json::optional<QString>(j, "state");
}

void to_json(json::Json& j, const NotebookCard& card)
{
    j = json::Json::object();
    json::put(j, "notebookAssetId", card.notebookAssetId);
    json::put(j, "title", card.title);
    json::put(j, "buildMessageId", card.buildMessageId);
    json::put(j, "state", card.state);
}

} // namespace keldra
