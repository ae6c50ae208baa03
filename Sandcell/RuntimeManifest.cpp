#include "sandcell/RuntimeManifest.h"

#include "RuntimeRecordJSON.h"
#include "sandcell/RuntimeRecordError.h"

namespace sandcell {

namespace {

[[noreturn]] void throwBadManifestKey(const char* key, const char* what)
{
    throw RuntimeRecordError(std::string("The runtime record's \"") + key + "\" " + what + ".");
}

nlohmann::json manifestImageJSON(const RuntimeManifest::Image& image)
{
    nlohmann::json json{{"reference", image.reference.toStdString()},
                        {"indexDigest", image.indexDigest.toStdString()},
                        {"manifestDigest", image.manifestDigest.toStdString()},
                        {"compressedBytes", image.compressedBytes}};
    if (image.unpackedBytes)
        json["unpackedBytes"] = *image.unpackedBytes;
    return json;
}

RuntimeManifest::Image manifestImageFrom(const nlohmann::json& json)
{
    using namespace RuntimeRecordJSON;
    RuntimeManifest::Image image{text(json, "reference"), text(json, "indexDigest"), text(json, "manifestDigest"),
                                 integer(json, "compressedBytes"), std::nullopt};
    const auto unpacked = json.find("unpackedBytes");
    if (unpacked != json.end() && !unpacked->is_null())
        image.unpackedBytes = integer(json, "unpackedBytes");
    return image;
}

} // namespace

const nlohmann::json& RuntimeRecordJSON::member(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end())
        throwBadManifestKey(key, "is missing");
    return *found;
}

QString RuntimeRecordJSON::text(const nlohmann::json& object, const char* key)
{
    const nlohmann::json& value = member(object, key);
    if (!value.is_string())
        throwBadManifestKey(key, "is not a string");
    return QString::fromStdString(value.get<std::string>());
}

qint64 RuntimeRecordJSON::integer(const nlohmann::json& object, const char* key)
{
    const nlohmann::json& value = member(object, key);
    if (!value.is_number_integer() || (value.is_number_unsigned() && value.get<quint64>() > quint64(INT64_MAX)))
        throwBadManifestKey(key, "is not an integer");
    return value.get<qint64>();
}

double RuntimeRecordJSON::number(const nlohmann::json& object, const char* key)
{
    const nlohmann::json& value = member(object, key);
    if (!value.is_number())
        throwBadManifestKey(key, "is not a number");
    return value.get<double>();
}

const nlohmann::json& RuntimeRecordJSON::object(const nlohmann::json& object, const char* key)
{
    const nlohmann::json& value = member(object, key);
    if (!value.is_object())
        throwBadManifestKey(key, "is not an object");
    return value;
}

nlohmann::json RuntimeRecordJSON::parseObject(const QByteArray& json)
{
    nlohmann::json document = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (!document.is_object())
        throw RuntimeRecordError("The runtime record is not a JSON object.");
    return document;
}

nlohmann::json RuntimeRecordJSON::manifestJSON(const RuntimeManifest& manifest)
{
    return {{"runtimeVersion", manifest.runtimeVersion.toStdString()},
            {"bridgeProtocol", manifest.bridgeProtocol},
            {"containerizationRevision", manifest.containerizationRevision.toStdString()},
            {"architecture", manifest.architecture.toStdString()},
            {"minimumMacOS", manifest.minimumMacOS.toStdString()},
            {"images",
             {{"kernelPython", manifestImageJSON(manifest.images.kernelPython)},
              {"vminit", manifestImageJSON(manifest.images.vminit)}}},
            {"kernel",
             {{"url", manifest.kernel.url.toString(QUrl::FullyEncoded).toStdString()},
              {"sha256", manifest.kernel.sha256.toStdString()},
              {"size", manifest.kernel.size}}}};
}

RuntimeManifest RuntimeRecordJSON::manifestFrom(const nlohmann::json& json)
{
    const nlohmann::json& images = object(json, "images");
    const nlohmann::json& kernel = object(json, "kernel");
    const QUrl url(text(kernel, "url"), QUrl::StrictMode);
    if (url.isEmpty() || !url.isValid())
        throwBadManifestKey("url", "is not an address");
    return {text(json, "runtimeVersion"),
            integer(json, "bridgeProtocol"),
            text(json, "containerizationRevision"),
            text(json, "architecture"),
            text(json, "minimumMacOS"),
            {manifestImageFrom(object(images, "kernelPython")), manifestImageFrom(object(images, "vminit"))},
            {url, text(kernel, "sha256"), integer(kernel, "size")}};
}

RuntimeManifest RuntimeManifest::decoded(const QByteArray& json)
{
    return RuntimeRecordJSON::manifestFrom(RuntimeRecordJSON::parseObject(json));
}

QByteArray RuntimeManifest::encoded() const
{
    return QByteArray::fromStdString(RuntimeRecordJSON::manifestJSON(*this).dump());
}

} // namespace sandcell
