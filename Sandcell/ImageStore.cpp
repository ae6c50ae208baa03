/*
 * Keeps container images in an OCI layout folder: blobs named by digest, and an index.json whose
 * descriptors lead to them. load() copies or links the blobs reachable from another layout and
 * then writes the index; image() finds a descriptor by name, and layers() follows it through
 * nested indexes to a manifest's layer files. index_ is the index in memory, read once by the
 * constructor. Each blob path is built by blobPath(), which checks the digest.
 */
#include "ImageStore.h"

#include "sandcell/ContainerizationPreparer.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <filesystem>

#include <unistd.h>

namespace sandcell {

namespace {

using PrepareError = ContainerizationPreparer::PrepareError;

// Image documents are small; a larger one is not an image's.
constexpr qint64 maxImageDocumentBytes = 4 << 20;
// An index of indexes deeper than this is not followed.
constexpr int maxImageNesting = 4;
// An image's name may stand under any of these annotations; image() tries them in turn for each
// descriptor.
const char* const imageNameAnnotations[] = {"org.opencontainers.image.ref.name", "io.containerd.image.name",
                                            "ai.keldra.sandcell.image.name"};

nlohmann::json readImageDocument(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PrepareError("An image document cannot be read: " + file.errorString().toStdString() + ".");
    // Checked before reading, so an oversized file is not pulled into memory.
    if (file.size() > maxImageDocumentBytes)
        throw PrepareError("An image document is too large to be one.");
    const QByteArray bytes = file.readAll();
    // Parsing with exceptions off yields a discarded value for malformed text. That is not an
    // object either, so the one check below covers both cases.
    nlohmann::json document = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!document.is_object())
        throw PrepareError("An image document is not a JSON object.");
    return document;
}

bool isImageIndex(const nlohmann::json& document)
{
    return document.contains("manifests") && document["manifests"].is_array();
}

// Returns a reference into the document, or to a shared empty array when the member is missing or
// not an array. Callers must keep the document in a variable for as long as they use the list.
const nlohmann::json& imageDocumentList(const nlohmann::json& document, const char* key)
{
    static const nlohmann::json none = nlohmann::json::array();
    const auto found = document.find(key);
    return found != document.end() && found->is_array() ? *found : none;
}

// Both fields must match exactly; a descriptor without a platform matches nothing.
bool isOnImagePlatform(const nlohmann::json& descriptor, const std::string& architecture)
{
    const auto platform = descriptor.find("platform");
    return platform != descriptor.end() && platform->is_object() && platform->value("os", "") == "linux"
           && platform->value("architecture", "") == architecture;
}

void linkOrCopyBlob(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // The name is the content's digest, so a blob already there counts as the same one. A hard
    // link shares its bytes with the source, so neither file may be edited in place.
    if (::link(source.constData(), target.constData()) == 0 || errno == EEXIST)
        return;
    // Linking fails across file systems, for one; copying then takes over, and skips a target that
    // has appeared in the meantime.
    std::error_code error;
    std::filesystem::copy_file(source.toStdString(), target.toStdString(),
                               std::filesystem::copy_options::skip_existing, error);
    if (error)
        throw PrepareError("An image blob cannot be stored: " + error.message() + ".");
}

} // namespace

ImageStore::ImageStore(QString folder) : folder_(std::move(folder))
{
    if (!QDir().mkpath(folder_ + QStringLiteral("/blobs/sha256")))
        throw PrepareError("The image store cannot be made.");
    const QString indexPath = folder_ + QStringLiteral("/index.json");
    // A new store starts with an empty index in memory; the file itself is first written by
    // load().
    index_ = QFile::exists(indexPath) ? readImageDocument(indexPath)
                                      : nlohmann::json{{"schemaVersion", 2}, {"manifests", nlohmann::json::array()}};
    QFile layout(folder_ + QStringLiteral("/oci-layout"));
    if (!layout.open(QIODevice::WriteOnly) || layout.write(R"({"imageLayoutVersion":"1.0.0"})") < 0)
        throw PrepareError("The image store cannot be made.");
}

void ImageStore::load(const QString& layoutFolder)
{
    const nlohmann::json layoutIndex = readImageDocument(layoutFolder + QStringLiteral("/index.json"));
    for (const nlohmann::json& descriptor : imageDocumentList(layoutIndex, "manifests")) {
        // The blobs come before the descriptor, so an image whose blobs could not be taken is not
        // listed.
        takeBlobs(layoutFolder, descriptor, true, 0);
        // Whole descriptors are compared, annotations included: loading the same layout twice adds
        // nothing, while the same image under another name gets its own entry.
        if (std::find(index_["manifests"].begin(), index_["manifests"].end(), descriptor) == index_["manifests"].end())
            index_["manifests"].push_back(descriptor);
    }
    // QSaveFile replaces the old index only on commit, so a failed write leaves it as it was.
    QSaveFile file(folder_ + QStringLiteral("/index.json"));
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::fromStdString(index_.dump())) < 0 || !file.commit())
        throw PrepareError("The image store's index cannot be written.");
}

// An index may name variants for other platforms that the layout does not hold; a manifest's
// config and layers must all be there.
void ImageStore::takeBlobs(const QString& layoutFolder, const nlohmann::json& descriptor, bool required, int depth)
{
    const QString source = blobPath(layoutFolder, descriptor);
    // Only the children of an index are optional. A missing required blob goes on to
    // linkOrCopyBlob(), which throws.
    if (!required && !QFile::exists(source))
        return;
    if (depth > maxImageNesting)
        throw PrepareError("An image nests its indexes too deeply.");
    linkOrCopyBlob(source, blobPath(folder_, descriptor));
    // Only manifests and indexes are read for further blobs; a config or layer is a leaf, and
    // parsing a layer as JSON would fail.
    const std::string mediaType = descriptor.value("mediaType", "");
    if (mediaType.find("manifest") == std::string::npos && mediaType.find("index") == std::string::npos)
        return;
    const nlohmann::json document = readImageDocument(source);
    for (const nlohmann::json& child : imageDocumentList(document, "manifests"))
        takeBlobs(layoutFolder, child, false, depth + 1);
    if (document.contains("config"))
        takeBlobs(layoutFolder, document["config"], true, depth + 1);
    for (const nlohmann::json& layer : imageDocumentList(document, "layers"))
        takeBlobs(layoutFolder, layer, true, depth + 1);
}

nlohmann::json ImageStore::image(const QString& reference) const
{
    const std::string name = reference.toStdString();
    for (const nlohmann::json& descriptor : imageDocumentList(index_, "manifests")) {
        const auto annotations = descriptor.find("annotations");
        if (annotations == descriptor.end() || !annotations->is_object())
            continue;
        for (const char* key : imageNameAnnotations) {
            if (annotations->value(key, "") == name)
                return descriptor;
        }
    }
    throw PrepareError("The image store holds no image named " + name + ".");
}

// Starts at the image's own document and goes down one index at a time, taking the first linux
// variant for the architecture, until it meets a document that is not an index. A variant that
// load() skipped because the layout lacked it fails here, when its document is read.
QStringList ImageStore::layers(const nlohmann::json& image, const QString& architecture) const
{
    nlohmann::json manifest = document(image);
    for (int depth = 0; isImageIndex(manifest); ++depth) {
        const nlohmann::json& variants = manifest["manifests"];
        const auto match = std::find_if(variants.begin(), variants.end(), [&](const nlohmann::json& variant) {
            return isOnImagePlatform(variant, architecture.toStdString());
        });
        if (match == variants.end() || depth > maxImageNesting)
            throw PrepareError("The image has no linux/" + architecture.toStdString() + " variant.");
        // The match points into the current manifest, so the next document is read in full before
        // it takes the manifest's place.
        manifest = document(*match);
    }
    QStringList paths;
    for (const nlohmann::json& layer : imageDocumentList(manifest, "layers"))
        paths.append(blobPath(folder_, layer));
    if (paths.isEmpty())
        throw PrepareError("The image has no layers.");
    return paths;
}

nlohmann::json ImageStore::document(const nlohmann::json& descriptor) const
{
    return readImageDocument(blobPath(folder_, descriptor));
}

QString ImageStore::blobPath(const QString& layoutFolder, const nlohmann::json& descriptor)
{
    const auto digest = descriptor.is_object() ? descriptor.find("digest") : descriptor.end();
    const std::string text = digest != descriptor.end() && digest->is_string() ? digest->get<std::string>() : "";
    // "sha256:" is 7 characters and the hexadecimal digest 64, hence 71. Because only lower-case
    // hex digits may follow the prefix, a descriptor cannot bring a slash or ".." into the path.
    const bool isDigest = text.size() == 71 && text.starts_with("sha256:")
                          && text.find_first_not_of("0123456789abcdef", 7) == std::string::npos;
    if (!isDigest)
        throw PrepareError("An image names a blob by something other than a sha256 digest.");
    return layoutFolder + QStringLiteral("/blobs/sha256/") + QString::fromLatin1(text.substr(7));
}

} // namespace sandcell
