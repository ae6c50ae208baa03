/*
 * Reads, checks and writes the runtime manifest, which names two images and a kernel by digest and
 * size. load bounds the file size, decodes the JSON through the RuntimeRecordJSON helpers and then
 * validates. Malformed JSON or members raise RuntimeRecordError, while a well-formed manifest this
 * app cannot use raises Problem. decoded on its own does not validate, so its callers must do that
 * before relying on the pins or the sizes. The byte sums are overflow-checked because their inputs
 * come from the manifest.
 */
#include "sandcell/RuntimeManifest.h"

#include "RuntimeRecordJSON.h"
#include "Sha256.h"
#include "sandcell/ContainerizationPreparer.h"
#include "sandcell/RuntimeRecordError.h"

#include <QFile>

#include <limits>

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
    // The key is left out when the size is unknown; manifestImageFrom reads a missing key and a
    // null alike as unknown.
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

// Manifests are small; a larger file is not one.
constexpr qint64 maxManifestFileBytes = 1 << 20;
// 512 MiB that must stay free on top of the computed need.
constexpr qint64 freeSpaceMargin = 536870912;

// Sums of byte counts from outside: none when one is negative or the sum leaves 64 bits.
std::optional<qint64> manifestByteSum(std::initializer_list<qint64> counts)
{
    qint64 sum = 0;
    for (const qint64 count : counts) {
        // The sign is tested before adding, so a negative count cannot offset a large one and slip
        // through.
        if (count < 0 || __builtin_add_overflow(sum, count, &sum))
            return std::nullopt;
    }
    return sum;
}

// Without a stated size, the unpacked image is estimated at three times its compressed size: 200
// bytes give 600. A stated negative size passes through here and is refused by manifestByteSum.
std::optional<qint64> manifestUnpackedBytes(const RuntimeManifest::Image& image)
{
    qint64 tripled = 0;
    if (image.unpackedBytes)
        return *image.unpackedBytes;
    if (__builtin_mul_overflow(image.compressedBytes, qint64(3), &tripled))
        return std::nullopt;
    return tripled;
}

// Needs the downloads, twice the unpacked kernelPython image, and the margin. With compressed
// sizes 100 and 20, a kernel of 30 and no stated unpacked size, that is 150 + 300 + 300 +
// 536870912 = 536871662. The unpacked size of vminit is checked for its sign but does not enter
// the sum.
std::optional<qint64> manifestRequiredFreeBytes(const RuntimeManifest& manifest)
{
    const auto& images = manifest.images;
    const auto download = manifestByteSum({images.kernelPython.compressedBytes, images.vminit.compressedBytes,
                                           manifest.kernel.size});
    const auto unpacked = manifestUnpackedBytes(images.kernelPython);
    if (!download || !unpacked || images.vminit.unpackedBytes.value_or(0) < 0)
        return std::nullopt;
    return manifestByteSum({*download, *unpacked, *unpacked, freeSpaceMargin});
}

// Pinned: the reference ends in "@" and the index digest, and that digest can name a file.
bool isPinnedImage(const RuntimeManifest::Image& image)
{
    // The digest's form is checked as well as the ending, because the ending alone would accept
    // any malformed text that both fields repeat.
    return Sha256::isPrefixedDigest(image.indexDigest)
        && image.reference.endsWith(QLatin1Char('@') + image.indexDigest);
}

// Only unsupportedBridge uses the number; the kinds that quote a value take it from the text, and
// sizes uses neither.
QString manifestProblemText(RuntimeManifest::Problem::Kind kind, qint64 number, const QString& text)
{
    using Kind = RuntimeManifest::Problem::Kind;
    switch (kind) {
    case Kind::unsupportedBridge:
        return QStringLiteral("The runtime speaks bridge protocol %1; this app speaks %2.")
            .arg(number)
            .arg(RuntimeManifest::supportedBridgeProtocol);
    case Kind::otherContainerization:
        return QStringLiteral("The runtime was verified with Sandcell ") + text
            + QStringLiteral(", not the revision this app is built with.");
    case Kind::otherArchitecture:
        return QStringLiteral("The runtime is for ") + text
            + QStringLiteral("; Python notebooks need a Mac with Apple silicon.");
    case Kind::notPinned:
        return text + QStringLiteral(" is not pinned by digest.");
    case Kind::sizes:
        return QStringLiteral("The runtime's sizes are not byte counts this app can add up.");
    }
    return {};
}

} // namespace

RuntimeManifest::Problem::Problem(Kind kind, qint64 number)
    : std::runtime_error(manifestProblemText(kind, number, {}).toStdString()), kind_(kind), number_(number)
{
}

// The base class is initialized before the members, so the message is built while text is still
// intact and the move comes afterwards.
RuntimeManifest::Problem::Problem(Kind kind, QString text)
    : std::runtime_error(manifestProblemText(kind, 0, text).toStdString()), kind_(kind), text_(std::move(text))
{
}

QString RuntimeManifest::Problem::description() const
{
    return QString::fromStdString(what());
}

bool RuntimeManifest::Problem::operator==(const Problem& other) const
{
    return kind_ == other.kind_ && number_ == other.number_ && text_ == other.text_;
}

// Returns a reference into the given object, which must outlive it. On a value that is not an
// object, find returns end(), so the error reads as a missing key.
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
    // nlohmann stores large positive numbers as unsigned, so 9223372036854775808 would wrap to a
    // negative value without the second test. A number written as 3.0 is a float and is refused.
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
    // With exceptions off, broken JSON yields a discarded value, which is not an object. Syntax
    // errors and a wrong top-level type therefore end in the same RuntimeRecordError.
    nlohmann::json document = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (!document.is_object())
        throw RuntimeRecordError("The runtime record is not a JSON object.");
    return document;
}

// The key names here must match those in manifestFrom, or an encoded manifest can no longer be
// decoded. nlohmann makes an object from a brace list only if every element is a pair that starts
// with a string, so the nesting matters.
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
             {{"url", manifest.kernel.url.text().toStdString()},
              {"sha256", manifest.kernel.sha256.toStdString()},
              {"size", manifest.kernel.size}}}};
}

RuntimeManifest RuntimeRecordJSON::manifestFrom(const nlohmann::json& json)
{
    const nlohmann::json& images = object(json, "images");
    const nlohmann::json& kernel = object(json, "kernel");
    // The address is parsed before the other members are read, so a bad url is reported ahead of a
    // missing version or image.
    const WrittenURL url(text(kernel, "url"));
    if (!url.isValid())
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

RuntimeManifest RuntimeManifest::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxManifestFileBytes)
        throw RuntimeRecordError("The runtime manifest cannot be read.");
    // Asks for one byte more than the limit, so a file that grew after the size check, or whose
    // reported size was too small, is still caught.
    const QByteArray bytes = file.read(maxManifestFileBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > maxManifestFileBytes)
        throw RuntimeRecordError("The runtime manifest cannot be read.");
    RuntimeManifest manifest = decoded(bytes);
    // A manifest loaded from a file must give an https kernel address; the http exception is not
    // available on this path.
    manifest.validate(false);
    return manifest;
}

// Throws the first Problem found, so the order decides what the user reads: protocol, revision and
// architecture come before pins and sizes. Once it returns, the byte sums are known to fit in 64
// bits.
void RuntimeManifest::validate(bool allowHTTP) const
{
    if (bridgeProtocol != supportedBridgeProtocol)
        throw Problem(Problem::Kind::unsupportedBridge, bridgeProtocol);
    if (containerizationRevision != QLatin1String(builtContainerizationRevision))
        throw Problem(Problem::Kind::otherContainerization, containerizationRevision);
    if (architecture != ContainerizationPreparer::hostArchitecture())
        throw Problem(Problem::Kind::otherArchitecture, architecture);
    for (const Image* image : {&images.kernelPython, &images.vminit}) {
        // Both images must be pinned, and the Problem carries the reference of the first one that
        // is not.
        if (!isPinnedImage(*image))
            throw Problem(Problem::Kind::notPinned, image->reference);
    }
    const QString scheme = kernel.url.scheme();
    const bool secure = scheme == QLatin1String("https") || (allowHTTP && scheme == QLatin1String("http"));
    // A malformed kernel hash and an unaccepted scheme give the same notPinned problem, named by
    // the kernel's address.
    if (!Sha256::isHexDigest(kernel.sha256) || !secure)
        throw Problem(Problem::Kind::notPinned, kernel.url.text());
    if (!manifestRequiredFreeBytes(*this))
        throw Problem(Problem::Kind::sizes, QString());
}

qint64 RuntimeManifest::downloadBytes() const
{
    // Sizes that cannot be added read as the largest qint64. An unvalidated manifest then looks
    // too big to fit rather than small.
    return manifestByteSum({images.kernelPython.compressedBytes, images.vminit.compressedBytes, kernel.size})
        .value_or(std::numeric_limits<qint64>::max());
}

qint64 RuntimeManifest::requiredFreeBytes() const
{
    return manifestRequiredFreeBytes(*this).value_or(std::numeric_limits<qint64>::max());
}

QByteArray RuntimeManifest::encoded() const
{
    // nlohmann keeps object keys sorted, so equal manifests encode to equal bytes.
    return QByteArray::fromStdString(RuntimeRecordJSON::manifestJSON(*this).dump());
}

} // namespace sandcell
