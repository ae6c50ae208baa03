#include "WorkDevice.h"

#include "core/Defaults.h"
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
        return std::nullopt;
    }
}

} // namespace

WorkDevice WorkDevice::current(Defaults& defaults)
{
    if (auto stored = storedDevice(defaults))
        return *stored;
    QString label = QSysInfo::machineHostName().left(80);
    if (label.isEmpty())
        label = QStringLiteral("Mac");
    WorkDevice device{QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(), label};
    json::Json j;
    to_json(j, device);
    defaults.setString(deviceKey, QString::fromUtf8(json::serialize(j)));
    return device;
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
