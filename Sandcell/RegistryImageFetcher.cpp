/*
 * Downloads container images from a registry into a store of blobs named by digest, and lays them
 * out as OCI image folders. plan() resolves a pinned reference to the blobs this machine needs,
 * fetch() downloads those the store lacks, and writeLayout() links them into a folder, so it must
 * run after fetch() has finished. The store is shared by the three steps: what is already there
 * under its digest is not requested again. Digests are checked for their form before they are used
 * in a path.
 */
#include "sandcell/RegistryImageFetcher.h"

#include "DurableFile.h"
#include "NetworkReplyStream.h"
#include "Sha256.h"
#include "sandcell/ContainerizationPreparer.h"
#include "sandcell/WrittenURL.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>

#include <cerrno>
#include <system_error>

#include <unistd.h>

namespace sandcell {

namespace {

using FetchError = RegistryImageFetcher::FetchError;
using Descriptor = RegistryImageFetcher::Descriptor;

struct RegistryReference {
    QString registry;
    QString repository;
    QString digest;
};

// Splits a reference at its first "/" and first "@". A tag alone is not accepted, because the
// content behind a tag can change while a digest fixes it.
RegistryReference readRegistryReference(const QString& reference)
{
    const qsizetype at = reference.indexOf(QLatin1Char('@'));
    const qsizetype slash = reference.indexOf(QLatin1Char('/'));
    const QString digest = reference.mid(at + 1);
    // The slash must come before the "@", since one found only after it would leave no registry
    // and repository to cut out.
    if (at < 0 || slash < 0 || at < slash || !Sha256::isPrefixedDigest(digest))
        throw FetchError(FetchError::Kind::notPinned, reference);
    // In "host/a/b@sha256:..." the slash is at 4 and the "@" at 8, so the registry is "host" and
    // the repository is the 3 characters "a/b".
    return {reference.left(slash), reference.mid(slash + 1, at - slash - 1), digest};
}

// Registry, repository and digest go in unescaped; text that makes no address ends the call.
QUrl registryAddress(const QString& scheme, const RegistryReference& reference, const char* kind,
                     const QString& digest, const QString& original)
{
    const QUrl url(scheme + QStringLiteral("://") + reference.registry + QStringLiteral("/v2/") + reference.repository
                       + QLatin1Char('/') + QLatin1String(kind) + QLatin1Char('/') + digest,
                   QUrl::StrictMode);
    // A reference that begins with "/" has an empty registry, which the host check refuses.
    if (!url.isValid() || url.host().isEmpty())
        throw FetchError(FetchError::Kind::notPinned, original);
    return url;
}

// A descriptor of a registry document: a string digest that can name a file and a whole size.
std::optional<Descriptor> registryDescriptor(const JSONValue& element, const QString& fallbackType)
{
    const JSONValue* digest = element[QStringLiteral("digest")];
    const JSONValue* size = element[QStringLiteral("size")];
    if (!element.object() || !digest || !digest->string() || !size || !size->number())
        return std::nullopt;
    // The size must be a whole number that fits 64 bits and is not negative, as it is later added
    // up in totalBytes() and handed to the downloader.
    const std::optional<qint64> bytes = size->integer();
    if (!bytes || *bytes < 0)
        return std::nullopt;
    const JSONValue* type = element[QStringLiteral("mediaType")];
    // A missing or non-string media type is no error; the caller's fallback stands in for it.
    const QString mediaType = type && type->string() ? *type->string() : fallbackType;
    // At this point the digest is only known to be a string. It has to go through
    // pinnedDescriptor() before it is used in a path.
    return Descriptor{mediaType, *digest->string(), *bytes, std::nullopt, std::nullopt};
}

// Digests become file names in the store and the layouts: nothing else than 64 hex digits passes.
Descriptor pinnedDescriptor(std::optional<Descriptor> descriptor, FetchError::Kind kind, const QString& reference)
{
    // The caller's kind applies only when there is no descriptor at all. A malformed digest is
    // reported as notPinned, with the digest itself as the payload.
    if (!descriptor)
        throw FetchError(kind, reference);
    if (!Sha256::isPrefixedDigest(descriptor->digest))
        throw FetchError(FetchError::Kind::notPinned, descriptor->digest);
    return std::move(*descriptor);
}

std::vector<Descriptor> configAndLayers(const JSONValue& manifest, const QString& reference)
{
    const JSONValue* config = manifest[QStringLiteral("config")];
    const JSONValue* layers = manifest[QStringLiteral("layers")];
    if (!config || !layers || !layers->array())
        throw FetchError(FetchError::Kind::badManifest, reference);
    // The config comes first and the layers follow in the manifest's order. One bad layer fails
    // the whole manifest, so no partial list is returned.
    std::vector<Descriptor> blobs{
        pinnedDescriptor(registryDescriptor(*config, {}), FetchError::Kind::badManifest, reference)};
    for (const JSONValue& layer : *layers->array())
        blobs.push_back(pinnedDescriptor(registryDescriptor(layer, {}), FetchError::Kind::badManifest, reference));
    return blobs;
}

bool isHostPlatformEntry(const JSONValue& entry)
{
    const JSONValue* platform = entry[QStringLiteral("platform")];
    // An entry with a missing or empty platform is passed over and is not an error, so an index
    // may hold entries that are not runnable images.
    if (!entry.object() || entry.object()->empty() || !platform || !platform->object() || platform->object()->empty())
        return false;
    const JSONValue* architecture = (*platform)[QStringLiteral("architecture")];
    const JSONValue* os = (*platform)[QStringLiteral("os")];
    return architecture && architecture->string() == ContainerizationPreparer::hostArchitecture() && os
        && os->string() == QStringLiteral("linux");
}

// The one entry of an index for linux and this machine's architecture.
Descriptor hostManifestEntry(const JSONValue::Array& manifests, const QString& reference)
{
    const JSONValue* chosen = nullptr;
    for (const JSONValue& entry : manifests) {
        if (!isHostPlatformEntry(entry))
            continue;
        // A second match is refused, as picking the first would let the order of the index decide
        // which image runs. It is reported with the same kind as no match at all.
        if (chosen)
            throw FetchError(FetchError::Kind::noArm64, reference);
        chosen = &entry;
    }
    if (!chosen)
        throw FetchError(FetchError::Kind::noArm64, reference);
    // The entry was found in an index, so without a media type of its own it is taken to be a
    // manifest.
    return pinnedDescriptor(registryDescriptor(*chosen, RegistryImageFetcher::manifestType), FetchError::Kind::noArm64,
                            reference);
}

// The challenge's parameters: pieces split at ",", each at its first "=".
std::map<QString, QString> challengeParameters(const QString& challenge)
{
    QString rest = challenge;
    // For example, Bearer service="reg",scope="repository:a/b:pull" gives service as reg and scope
    // as repository:a/b:pull, without the quotes.
    rest.remove(QStringLiteral("Bearer "));
    std::map<QString, QString> parameters;
    for (const QString& piece : rest.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        const QString key = piece.left(equals);
        const QString value = piece.mid(equals + 1);
        // Without a "=" the index is -1, and left() and mid() both return the whole piece, so this
        // check must drop it. An index of 0 means that there is no key.
        if (equals <= 0 || value.isEmpty())
            continue;
        const auto trimmedBy = [](QString text, const QString& set) {
            while (!text.isEmpty() && set.contains(text.front()))
                text.remove(0, 1);
            while (!text.isEmpty() && set.contains(text.back()))
                text.chop(1);
            return text;
        };
        // Keys lose spaces and tabs, as in "a=1, b=2" where the second piece starts with a space.
        // Values lose quotes and spaces. A repeated key keeps its last value.
        parameters[trimmedBy(key, QStringLiteral(" \t"))] = trimmedBy(value, QStringLiteral("\" "));
    }
    return parameters;
}

QByteArray readStoredDocument(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::system_error(EIO, std::generic_category(), "A stored registry document cannot be read");
    const QByteArray bytes = file.readAll();
    // readAll() can return part of the file after a failure and reports that only through error().
    // Without this check a shortened document would go on to the parser.
    if (file.error() != QFileDevice::NoError)
        throw std::system_error(EIO, std::generic_category(), "A stored registry document cannot be read");
    return bytes;
}

struct DocumentAnswer {
    int status = 0;
    QByteArray body;
    QByteArray challenge;
};

// The address and token are taken by value because the coroutine suspends and the caller's
// originals may be gone by then. The session is a reference and must outlive the call.
QCoro::Task<DocumentAnswer> getRegistryDocument(VerifiedDownloader::Session& session, QUrl url,
                                                std::optional<QString> token)
{
    QNetworkRequest request = session.request(url);
    // A registry may choose the form of its answer by this header, and another form of the same
    // document would not match the requested digest.
    request.setRawHeader("Accept", RegistryImageFetcher::accept());
    if (token)
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    NetworkReplyStream stream(session.manager().get(request), url.fileName());
    co_await stream.waitForHead();
    // gcc 12 miscompiles co_await inside a braced initialiser.
    QByteArray body = co_await stream.readAll();
    co_return DocumentAnswer{stream.status(), std::move(body), stream.header("WWW-Authenticate")};
}

QString fetchErrorText(FetchError::Kind kind, const QString& payload)
{
    switch (kind) {
    case FetchError::Kind::notPinned:
        return payload + QStringLiteral(" is not pinned by a sha256 digest.");
    case FetchError::Kind::noArm64:
        return payload + QStringLiteral(" has no linux/") + ContainerizationPreparer::hostArchitecture()
            + QStringLiteral(" image.");
    case FetchError::Kind::badManifest:
        return payload + QStringLiteral(" has a manifest this app can't read.");
    }
    // Follows the switch instead of a default case, so the compiler can still warn when a new kind
    // has no text.
    return payload;
}

void linkLayoutBlob(const QString& store, const QString& folder, const QString& digest)
{
    if (!Sha256::isPrefixedDigest(digest))
        throw FetchError(FetchError::Kind::notPinned, digest);
    // The first 7 characters are "sha256:", which leaves the 64 hex digits as the file name.
    const QString target = folder + QStringLiteral("/blobs/sha256/") + digest.mid(7);
    // An image can list the same layer twice, and link() fails when its target exists, so a blob
    // that is already linked counts as done.
    if (QFileInfo::exists(target))
        return;
    const QString source = store + QStringLiteral("/sha256/") + digest.mid(7);
    // A hard link takes no further space for the data, but it requires the store and the layout to
    // be on the same file system.
    if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0)
        throw std::system_error(errno, std::generic_category(), "An image blob cannot be linked into its layout");
}

void writeLayoutFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::system_error(EIO, std::generic_category(), "An image layout file cannot be written");
}

} // namespace

// The base class is initialised before the members, so the text is made from payload before
// payload is moved away.
RegistryImageFetcher::FetchError::FetchError(Kind kind, QString payload)
    : std::runtime_error(fetchErrorText(kind, payload).toStdString()), kind_(kind), payload_(std::move(payload))
{
}

QString RegistryImageFetcher::FetchError::description() const
{
    return QString::fromStdString(what());
}

bool RegistryImageFetcher::FetchError::operator==(const FetchError& other) const
{
    return kind_ == other.kind_ && payload_ == other.payload_;
}

std::optional<qint64> RegistryImageFetcher::Plan::totalBytes() const
{
    qint64 total = 0;
    for (const Descriptor& blob : blobs) {
        // The sizes come from the registry, so their sum may not fit: two blobs of 2^62 bytes
        // already exceed a qint64. The total is then unknown, not wrapped to a negative number.
        if (__builtin_add_overflow(total, blob.size, &total))
            return std::nullopt;
    }
    return total;
}

const QByteArray& RegistryImageFetcher::accept()
{
    static const QByteArray value = "application/vnd.oci.image.index.v1+json,"
                                    "application/vnd.docker.distribution.manifest.list.v2+json,"
                                    "application/vnd.oci.image.manifest.v1+json,"
                                    "application/vnd.docker.distribution.manifest.v2+json";
    return value;
}

RegistryImageFetcher::RegistryImageFetcher(VerifiedDownloader downloader, QString blobRoot, QString scheme)
    : downloader_(std::move(downloader)), blobRoot_(std::move(blobRoot)), scheme_(std::move(scheme))
{
}

// Cuts the prefix by position and checks nothing, so the digest must have passed
// isPrefixedDigest() before.
QString RegistryImageFetcher::storePath(const QString& digest) const
{
    return blobRoot_ + QStringLiteral("/sha256/") + digest.mid(7);
}

QCoro::Task<QString> RegistryImageFetcher::tokenFor(QString challenge) const
{
    const std::map<QString, QString> parameters = challengeParameters(challenge);
    const auto realm = parameters.find(QStringLiteral("realm"));
    const WrittenURL written = realm == parameters.end() ? WrittenURL() : WrittenURL(realm->second);
    // The token address is taken from the registry's own answer, and only https is accepted for
    // it, whatever scheme the fetcher uses for the registry.
    if (!written.isValid() || written.scheme() != QLatin1String("https"))
        throw FetchError(FetchError::Kind::badManifest, challenge);
    QUrl address = written.url();
    QUrlQuery query;
    // Only parameters that the challenge contained are sent, so a missing scope is left out and
    // not sent empty.
    for (const char* key : {"service", "scope"}) {
        if (const auto found = parameters.find(QLatin1String(key)); found != parameters.end())
            query.addQueryItem(QLatin1String(key), found->second);
    }
    address.setQuery(query);
    NetworkReplyStream stream(downloader_.session()->manager().get(downloader_.session()->request(address)),
                              address.fileName());
    const JSONValue answer = JSONValue::parse(co_await stream.readAll());
    // Token services use either name for the same thing. "token" wins when both are there, and an
    // entry that is not a string is skipped.
    for (const char* key : {"token", "access_token"}) {
        if (const JSONValue* token = answer[QLatin1String(key)]; token && token->string())
            co_return *token->string();
    }
    throw FetchError(FetchError::Kind::badManifest, realm->second);
}

// The token is both input and output: one obtained here is left for the caller's next document,
// which then needs no second challenge. The pointer must stay valid until the task has finished.
QCoro::Task<QByteArray> RegistryImageFetcher::document(Descriptor descriptor, QString registry, QString repository,
                                                       std::optional<QString>* token) const
{
    const QString path = storePath(descriptor.digest);
    // A stored document is returned without a request and without hashing it again, since a body
    // is written here only after its hash has matched.
    if (QFileInfo::exists(path))
        co_return readStoredDocument(path);
    const QUrl url = registryAddress(scheme_, {registry, repository, {}}, "manifests", descriptor.digest,
                                     registry + QLatin1Char('/') + repository);
    DocumentAnswer answer = co_await getRegistryDocument(*downloader_.session(), url, *token);
    // A token is requested only when none was sent, and the request is repeated once. A 401 to a
    // request with a token falls through to the HTTP error, so there is no endless loop.
    if (answer.status == 401 && !*token && !answer.challenge.isEmpty()) {
        *token = co_await tokenFor(QString::fromUtf8(answer.challenge));
        answer = co_await getRegistryDocument(*downloader_.session(), url, *token);
    }
    if (answer.status != 200)
        throw VerifiedDownloader::DownloadError::http(answer.status, url);
    const QString got = QStringLiteral("sha256:") + Sha256::hexOf(answer.body);
    // Compared before the write, so a body with the wrong content never enters the store under
    // this digest. It also covers the answer to the repeated request.
    if (got != descriptor.digest)
        throw VerifiedDownloader::DownloadError::mismatch(descriptor.digest, got, answer.body.size());
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw std::system_error(EACCES, std::generic_category(), "The image store cannot be made");
    DurableFile::write(path, answer.body);
    co_return readStoredDocument(path);
}

QCoro::Task<RegistryImageFetcher::Plan> RegistryImageFetcher::plan(QString reference, std::optional<qint64>) const
{
    const RegistryReference pinned = readRegistryReference(reference);
    std::optional<QString> token;
    // Only the digest is known before the document is read, and document() needs no more than
    // that. The media type and size are filled in below.
    Descriptor root{{}, pinned.digest, 0, std::nullopt, std::nullopt};
    const QByteArray rootBytes = co_await document(root, pinned.registry, pinned.repository, &token);
    const JSONValue rootDocument = JSONValue::parse(rootBytes);
    const JSONValue* type = rootDocument[QStringLiteral("mediaType")];
    const JSONValue* manifests = rootDocument[QStringLiteral("manifests")];
    // The document's own media type comes first. Without one, a "manifests" key marks an index and
    // anything else is taken as a manifest.
    root.mediaType = type && type->string() ? *type->string() : manifests ? indexType : manifestType;
    root.size = rootBytes.size();
    // The reference pins a single manifest and no index, so there is no platform to choose. The
    // manifest is the root itself and is therefore not repeated among the blobs.
    if (!manifests || !manifests->array())
        co_return Plan{reference, root, configAndLayers(rootDocument, reference)};
    const Descriptor chosen = hostManifestEntry(*manifests->array(), reference);
    const JSONValue manifest =
        JSONValue::parse(co_await document(chosen, pinned.registry, pinned.repository, &token));
    // With an index as root, the chosen manifest is a blob of its own that the layout needs too.
    // An image with three layers then gives five blobs: manifest, config and layers.
    std::vector<Descriptor> blobs{chosen};
    for (Descriptor& blob : configAndLayers(manifest, reference))
        blobs.push_back(std::move(blob));
    co_return Plan{reference, root, std::move(blobs)};
}

QCoro::Task<void> RegistryImageFetcher::fetch(Plan plan, VerifiedDownloader::Progress progress) const
{
    const RegistryReference pinned = readRegistryReference(plan.reference);
    // Blobs are fetched one after another. A failure ends the loop but leaves the finished ones in
    // the store, so a later call continues with the missing ones.
    for (const Descriptor& blob : plan.blobs) {
        // The plan comes from the caller and may not be the one plan() made, so each digest is
        // checked again before it becomes a path.
        if (!Sha256::isPrefixedDigest(blob.digest))
            throw FetchError(FetchError::Kind::notPinned, blob.digest);
        const QString path = storePath(blob.digest);
        // This also skips the manifest that plan() has already stored, which was requested from
        // "manifests" and not from the "blobs" address used below.
        if (QFileInfo::exists(path))
            continue;
        const QUrl url = registryAddress(scheme_, pinned, "blobs", blob.digest, plan.reference);
        // The bare hex digits and the planned size go along as what the downloader should expect
        // for this file.
        co_await downloader_.fetch(url, path, blob.digest.mid(7), blob.size, {}, progress);
    }
}

void RegistryImageFetcher::writeLayout(const Plan& plan, const QString& name, const QString& at) const
{
    // Everything in the folder is deleted first, so it must hold nothing but a layout. Blobs in
    // the store survive, as removing a hard link leaves the other name intact.
    QDir(at).removeRecursively();
    if (!QDir().mkpath(at + QStringLiteral("/blobs/sha256")))
        throw std::system_error(EACCES, std::generic_category(), "An image layout folder cannot be made");
    linkLayoutBlob(blobRoot_, at, plan.root.digest);
    for (const Descriptor& blob : plan.blobs)
        linkLayoutBlob(blobRoot_, at, blob.digest);
    // The same name goes under several keys because tools differ in which one they read: the first
    // is containerd's and the second is the OCI one.
    const JSONValue::Object annotations{{QStringLiteral("io.containerd.image.name"), name},
                                        {QStringLiteral("org.opencontainers.image.ref.name"), name},
                                        {imageNameAnnotation, name}};
    const JSONValue::Object root{{QStringLiteral("mediaType"), plan.root.mediaType},
                                 {QStringLiteral("digest"), plan.root.digest},
                                 {QStringLiteral("size"), plan.root.size},
                                 {QStringLiteral("annotations"), annotations}};
    // index.json lists the root as its single entry even when the root is itself an index. The
    // entry's digest and size are those of the stored bytes, so they match the linked blob.
    const JSONValue index(JSONValue::Object{{QStringLiteral("schemaVersion"), 2},
                                            {QStringLiteral("mediaType"), indexType},
                                            {QStringLiteral("manifests"), JSONValue::Array{root}}});
    // Written after the blobs are linked, so a failed link leaves no index that points to a
    // missing blob.
    writeLayoutFile(at + QStringLiteral("/index.json"), index.encoded());
    writeLayoutFile(at + QStringLiteral("/oci-layout"), QByteArrayLiteral("{\"imageLayoutVersion\":\"1.0.0\"}"));
}

} // namespace sandcell
