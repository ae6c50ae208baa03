/*
 * Converts a recording's session anchor, with its pauses and devices, to and from JSON. The
 * anchor's functions reach the pause and device ones through the coder, and all dates pass through
 * dateText and requiredDate, so writing and reading agree on one form.
 */
#include "SourceSessionAnchor.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace {

// "2025-03-04T05:06:07.890Z".
QString dateText(Timestamp instant)
{
    // Converting to UTC first is what makes Qt end the text in Z; parts finer than a millisecond
    // are not written.
    return timestamp::toQDateTime(instant).toUTC().toString(Qt::ISODateWithMs);
}

Timestamp requiredDate(const json::Json& object, const char* key)
{
    const QString text = json::required<QString>(object, key);
    // The two parse modes are tried in turn and the first that accepts the text wins, so a date
    // refused by one can still be read by the other.
    if (auto instant = timestamp::parseInternetDateTime(text, true))
        return *instant;
    if (auto instant = timestamp::parseInternetDateTime(text, false))
        return *instant;
    // The message names the key's date rule but does not quote the rejected text.
    throw DecodingError::dataCorrupted(QString::fromLatin1(key), QStringLiteral("Expected an internet date-time."));
}

} // namespace

void from_json(const json::Json& j, SourcePause& pause)
{
    pause.atSample = json::required<qint64>(j, "atSample");
    pause.wallStart = requiredDate(j, "wallStart");
    pause.wallEnd = requiredDate(j, "wallEnd");
}

void to_json(json::Json& j, const SourcePause& pause)
{
    j = json::Json::object();
    json::put(j, "atSample", pause.atSample);
    json::put(j, "wallStart", dateText(pause.wallStart));
    json::put(j, "wallEnd", dateText(pause.wallEnd));
}

void from_json(const json::Json& j, SourceDevice& device)
{
    device.name = json::required<QString>(j, "name");
    device.transport = json::required<QString>(j, "transport");
}

void to_json(json::Json& j, const SourceDevice& device)
{
    j = json::Json::object();
    json::put(j, "name", device.name);
    json::put(j, "transport", device.transport);
}

// Fields are assigned as they are read, so a throw midway leaves the anchor partly filled and the
// caller must discard it.
void from_json(const json::Json& j, SourceSessionAnchor& anchor)
{
    anchor.v = json::required<qint64>(j, "v");
    anchor.wallClockStart = requiredDate(j, "wallClockStart");
    anchor.sampleRate = json::required<qint64>(j, "sampleRate");
    anchor.frameMs = json::required<qint64>(j, "frameMs");
    // A recording without pauses still needs this key, with an empty list.
    anchor.pauses = json::required<std::vector<SourcePause>>(j, "pauses");
    anchor.micDevice = json::required<SourceDevice>(j, "micDevice");
    anchor.outputRoute = json::required<SourceDevice>(j, "outputRoute");
    anchor.micProcessing = json::required<QString>(j, "micProcessing");
}

void to_json(json::Json& j, const SourceSessionAnchor& anchor)
{
    j = json::Json::object();
    json::put(j, "v", anchor.v);
    json::put(j, "wallClockStart", dateText(anchor.wallClockStart));
    json::put(j, "sampleRate", anchor.sampleRate);
    json::put(j, "frameMs", anchor.frameMs);
    json::put(j, "pauses", anchor.pauses);
    json::put(j, "micDevice", anchor.micDevice);
    json::put(j, "outputRoute", anchor.outputRoute);
    json::put(j, "micProcessing", anchor.micProcessing);
}

} // namespace keldra
