/*
 * Decodes the capabilities reply and keeps a copy in Defaults. store writes with to_json and
 * stored reads with from_json, so the two must agree on key names and types.
 */
#include "api/models/EmailCapabilities.h"

#include "core/Defaults.h"
#include "core/JsonCoder.h"

namespace keldra {

namespace {

const QString capabilitiesKey = QStringLiteral("emails.capabilities.v1");

} // namespace

std::optional<EmailCapabilities> EmailCapabilities::stored(const Defaults& defaults)
{
    const std::optional<QByteArray> bytes = defaults.data(capabilitiesKey);
    if (!bytes)
        return std::nullopt;
    try {
        // Only a DecodingError is turned into none; any other exception reaches the caller.
        return json::JsonCoder<EmailCapabilities>::decode(json::parse(*bytes));
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

void EmailCapabilities::store(Defaults& defaults) const
{
    json::Json j;
    to_json(j, *this);
    defaults.setData(capabilitiesKey, json::serialize(j));
}

void EmailCapabilities::forget(Defaults& defaults)
{
    defaults.remove(capabilitiesKey);
}

void to_json(json::Json& j, const EmailCapabilities& capabilities)
{
    j = json::Json::object();
    json::put(j, "native", capabilities.native);
    json::put(j, "semantic", capabilities.semantic);
    json::put(j, "interest", capabilities.interest);
    json::put(j, "highlights", capabilities.highlights);
}

// Making another member required would turn values stored without it into none on the next read,
// whereas an optional one, like highlights, lets them still decode.
void from_json(const json::Json& j, EmailCapabilities& capabilities)
{
    capabilities.native = json::required<bool>(j, "native");
    capabilities.semantic = json::required<bool>(j, "semantic");
    capabilities.interest = json::required<bool>(j, "interest");
    capabilities.highlights = json::optional<bool>(j, "highlights");
}

} // namespace keldra
