/*
 * Keeps this computer's identity in the defaults as JSON text. A stored record that decodes is
 * returned as it is; otherwise a new one is made, stored and returned, so later calls find the
 * same id.
 */
#include "WorkDevice.h"

#include "core/Defaults.h"
#include "core/Graphemes.h"
#include "core/JsonCoder.h"

#include <QSysInfo>
#include <QUuid>

namespace keldra {

namespace {

const QString deviceKey = QStringLiteral("macWorkDevice");

std::optional<WorkDevice> storedDevice(const Defaults& defaults)
{
    const auto text = defaults.string(deviceKey);
    if (!text)
        return std::nullopt;
    try {
        return json::JsonCoder<WorkDevice>::decode(json::parse(text->toUtf8()));
    } catch (const std::exception&) {
        // Text that does not parse or lacks a member counts as no record, so current() replaces it
        // under a new id.
        return std::nullopt;
    }
}

} // namespace

WorkDevice WorkDevice::current(Defaults& defaults)
{
    if (auto stored = storedDevice(defaults))
        return *stored;
    // The id is random and not derived from the host, so renaming the computer changes neither id
    // nor stored label.
    WorkDevice device{QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(),
                      labelFor(QSysInfo::machineHostName())};
    json::Json j;
    to_json(j, device);
    defaults.setString(deviceKey, QString::fromUtf8(json::serialize(j)));
    return device;
}

QString WorkDevice::labelFor(const QString& hostName)
{
    // Cut between characters, never inside an emoji sequence or a letter with its marks.
    const QString label = leadingCharacters(hostName, 80);
    return label.isEmpty() ? QStringLiteral("Mac") : label;
}

void to_json(json::Json& j, const WorkDevice& device)
{
    j = json::Json::object();
    json::put(j, "id", device.id);
    json::put(j, "label", device.label);
}

void from_json(const json::Json& j, WorkDevice& device)
{
    device.id = json::required<QString>(j, "id");
    device.label = json::required<QString>(j, "label");
}

} // namespace keldra
