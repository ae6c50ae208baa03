// Our registry fetcher and provisioner against Debian's registry, with images pushed by skopeo and
// our layouts read back by skopeo: digests must come through unchanged both ways.

#include "PeerImage.h"
#include "PeerRegistry.h"
#include "PeerTokenRealm.h"
#include "Skopeo.h"
#include "support/RunTask.h"

#include "devserver/StandInCertificate.h"

#include <sandcell/ContainerizationPreparer.h>
#include <sandcell/RegistryImageFetcher.h>
#include <sandcell/RuntimeProvisioner.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <openssl/pem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <vector>

using namespace sandcell;
using namespace sandcell::peer;
using keldra::test::runTask;

namespace {

// Gives the same "sha256:<hex>" form that the images' digests have, so the two can be compared as
// strings.
QString sha256Of(const QByteArray& bytes)
{
    return QStringLiteral("sha256:")
        + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A file that can't be opened reads as empty, so a missing file shows up as a failed comparison in
// the calling test.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes that differ from offset to offset and hardly compress, so a misplaced resumption shows.
QByteArray noise(qsizetype count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    unsigned state = 11;
    for (char& byte : bytes) {
        // The fixed seed gives the same bytes on each run, and unsigned overflow simply wraps. The
        // first state is 11 * 1664525 + 1013904223 = 1032213998, whose top byte is 61. The top
        // byte is used because the low bits of such a generator repeat after short periods.
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

bool writeKey(const QString& path, const keldra::devserver::StandInCertificate& certificate)
{
    std::FILE* file = std::fopen(path.toLocal8Bit().constData(), "w");
    if (!file)
        return false;
    // No cipher and no passphrase: the key is written unencrypted, so the registry can load it
    // unattended.
    const bool written = PEM_write_PrivateKey(file, certificate.key(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // Closing comes first in the condition so that it happens even after a failed write. Its
    // result counts because buffered bytes may only reach the disk then.
    return std::fclose(file) == 0 && written;
}

// Members are initialised in the order they are declared, and the later ones depend on the
// earlier: the folder, then the certificate and its paths, then the files and the environment
// variable, and only then skopeo and the fetcher that use them.
class RegistryPeerTest : public ::testing::Test {
protected:
    QTemporaryDir work;
    keldra::devserver::StandInCertificate certificate;
    QString certificatePath = work.filePath("peer-ca.pem");
    QString keyPath = work.filePath("peer-key.pem");
    // An initialiser with side effects: it must stay above `fetcher`, whose session would
    // otherwise be made before SSL_CERT_FILE is set. The value only says whether the key was
    // written, and the tests assert it before starting a registry. The variable is overwritten for
    // each fixture, as each has its own folder.
    bool trusted = [this] {
        certificate.writePEM(certificatePath.toStdString());
        // Read when the downloader's session is made.
        ::setenv("SSL_CERT_FILE", certificatePath.toLocal8Bit().constData(), 1);
        return writeKey(keyPath, certificate);
    }();
    Skopeo skopeo{certificatePath};
    QString blobs = work.filePath("store");
    RegistryImageFetcher fetcher{VerifiedDownloader(VerifiedDownloader::makeSession()), blobs, "https"};

    std::unique_ptr<PeerRegistry> openRegistry()
    {
        return std::make_unique<PeerRegistry>(certificatePath, keyPath);
    }
    // Writes the image's layout and pushes all of it, both platforms, keeping every digest.
    PeerImage push(const PeerRegistry& registry, const QString& repository, const std::vector<QByteArray>& layers)
    {
        // Slashes become dashes to keep each layout in a single folder of its own:
        // "peer/kernel-python" is written to "push-peer-kernel-python".
        PeerImage image = writePeerImage(work.filePath("push-" + QString(repository).replace('/', '-')), layers);
        skopeo.run({"copy", "--all", "--preserve-digests", "--dest-cert-dir", skopeo.certificates(),
                    "oci:" + image.folder + ":" + image.name, "docker://" + registry.host() + "/" + repository + ":1"});
        return image;
    }
    static QString reference(const PeerRegistry& registry, const QString& repository, const PeerImage& image)
    {
        // Names the index by digest, not the tag 1 or the platform's manifest, so the fetcher has
        // to choose this machine's entry itself. The other architecture stands first in the index,
        // so taking the first entry would be noticed.
        return registry.host() + "/" + repository + "@" + image.indexDigest;
    }
    // Keeps the plan's order, since the tests compare it with PeerImage::blobs, where the order
    // matters.
    static std::vector<QString> digestsOf(const RegistryImageFetcher::Plan& plan)
    {
        std::vector<QString> digests;
        for (const auto& blob : plan.blobs)
            digests.push_back(blob.digest);
        return digests;
    }
};

TEST_F(RegistryPeerTest, APushedImageComesBackWithItsDigestsAndSkopeoReadsOurLayout)
{
    ASSERT_TRUE(trusted);
    const auto registry = openRegistry();
    const PeerImage image = push(*registry, "peer/kernel-python",
                                 {test::layerTar({test::layerFile("usr/bin/marker", "py")}, true),
                                  test::layerTar({test::layerFile("etc/second", "layer")}, true)});

    const RegistryImageFetcher::Plan plan = runTask(fetcher.plan(reference(*registry, "peer/kernel-python", image)));
    EXPECT_EQ(plan.root.digest, image.indexDigest);
    EXPECT_EQ(plan.root.mediaType, RegistryImageFetcher::indexType);
    // Manifest, config, then the two layers in order. Neither the index nor anything of the other
    // architecture may be in the list.
    EXPECT_EQ(digestsOf(plan), image.blobs);
    EXPECT_EQ(plan.totalBytes(), image.compressedBytes);
    runTask(fetcher.fetch(plan));
    // mid(7) drops the "sha256:" prefix, as the store names its files by the bare hex.
    for (const QString& digest : image.blobs)
        EXPECT_EQ(sha256Of(fileBytes(blobs + "/sha256/" + digest.mid(7))), digest);

    const QString layout = work.filePath("ours");
    fetcher.writeLayout(plan, "keldra.local/notebook/kernel-python:1", layout);
    const QString source = "oci:" + layout + ":keldra.local/notebook/kernel-python:1";
    // --raw prints the stored bytes without reformatting them, so equal digests mean that the
    // index in our layout is the registry's, byte for byte.
    EXPECT_EQ(sha256Of(skopeo.run({"inspect", "--raw", source})), image.indexDigest);
    // A copy verifies every blob it reads against its digest.
    const QString readBack = work.filePath("read-back");
    // Without --all only the image for the current platform is copied, so manifest.json in the
    // result is that platform's manifest and not the index.
    skopeo.run({"copy", "--preserve-digests", source, "dir:" + readBack});
    EXPECT_EQ(sha256Of(fileBytes(readBack + "/manifest.json")), image.manifestDigest);
    // Starts at 1 because entry 0 is the manifest, which the line above has checked under its
    // other file name.
    for (std::size_t i = 1; i < image.blobs.size(); ++i)
        EXPECT_EQ(sha256Of(fileBytes(readBack + "/" + image.blobs[i].mid(7))), image.blobs[i]);
}

TEST_F(RegistryPeerTest, AnInterruptedBlobResumesWithTheRegistrysRange)
{
    ASSERT_TRUE(trusted);
    const auto registry = openRegistry();
    // Noise keeps the gzip layer large, so half of it is a substantial prefix to resume from.
    const QByteArray layer = test::layerTar({test::layerFile("data", noise(700000).toStdString())}, true);
    const PeerImage image = push(*registry, "peer/large", {layer});
    const RegistryImageFetcher::Plan plan = runTask(fetcher.plan(reference(*registry, "peer/large", image)));
    // With a single layer, the last blob is that layer.
    const QString stored = blobs + "/sha256/" + image.blobs.back().mid(7);
    QDir().mkpath(blobs + "/sha256");
    const qsizetype held = layer.size() / 2;
    // Stands for a transfer cut off halfway: the fetcher looks for held bytes beside the final
    // file, under the same name with ".partial" added. It has to be closed before the fetch so
    // that the bytes are really on disk.
    QFile partial(stored + ".partial");
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    partial.write(layer.left(held));
    partial.close();

    std::vector<qint64> deltas;
    runTask(fetcher.fetch(plan, [&](qint64 delta) { deltas.push_back(delta); }));
    // Equality covers the seam as well: a rest appended at the wrong offset would change the bytes
    // even if the length came out right.
    EXPECT_EQ(fileBytes(stored), layer);
    // A transfer that started over would report minus what the partial file held.
    EXPECT_TRUE(std::ranges::none_of(deltas, [](qint64 delta) { return delta < 0; }));
    // The config and the layer: the manifest was stored by the plan.
    const qint64 manifestBytes = fileBytes(blobs + "/sha256/" + image.manifestDigest.mid(7)).size();
    // The sum takes in the layer's full size, so the half that was already held is reported as
    // progress too, although it isn't transferred again.
    EXPECT_EQ(std::accumulate(deltas.begin(), deltas.end(), qint64(0)), image.compressedBytes - manifestBytes);
    EXPECT_FALSE(QFile::exists(stored + ".partial"));
}

TEST_F(RegistryPeerTest, TheRegistrysTokenChallengeIsAnswered)
{
    ASSERT_TRUE(trusted);
    // The realm comes first because the registry's configuration needs its port, and so it is also
    // destroyed last, after the registry that refers to it has stopped.
    const PeerTokenRealm realm(certificate);
    // The certificate both servers present over TLS is also the root the registry checks token
    // chains against, which is why one path serves twice.
    const PeerRegistry registry(certificatePath, keyPath,
                                TokenAuthority{realm.realm(), QString::fromStdString(PeerTokenRealm::service),
                                               QString::fromStdString(PeerTokenRealm::issuer), certificatePath});
    const PeerImage image = push(registry, "peer/kernel-python", {test::layerTar({test::layerFile("a", "b")}, true)});
    // skopeo's push asks for tokens as well. The count marks where the fetcher's requests begin,
    // and its being above zero shows that the registry does challenge.
    const std::size_t pushTokens = realm.scopes().size();
    ASSERT_GT(pushTokens, 0u);

    const RegistryImageFetcher::Plan plan = runTask(fetcher.plan(reference(registry, "peer/kernel-python", image)));
    EXPECT_EQ(plan.root.digest, image.indexDigest);
    EXPECT_EQ(digestsOf(plan), image.blobs);
    // One token for the whole plan, asked for with the challenge's service and scope.
    const std::vector<std::string> scopes = realm.scopes();
    // Skipping the push's entries leaves exactly one request, for pull only. A second token for
    // the manifest or a blob would make the list longer.
    EXPECT_EQ(std::vector<std::string>(scopes.begin() + std::ptrdiff_t(pushTokens), scopes.end()),
              std::vector<std::string>{"repository:peer/kernel-python:pull"});
    EXPECT_EQ(realm.services().back(), PeerTokenRealm::service);
}

TEST_F(RegistryPeerTest, TheProvisionerSetsTheRuntimeUpFromTheRegistry)
{
    ASSERT_TRUE(trusted);
    const auto registry = openRegistry();
    const PeerImage python =
        push(*registry, "peer/kernel-python", {test::layerTar({test::layerFile("usr/bin/marker", "py")}, true)});
    const PeerImage init =
        push(*registry, "peer/vminit", {test::layerTar({test::layerFile("sbin/vminitd", "init")}, true)});
    // The kernel is a blob of the registry's too, downloaded by its address.
    const QByteArray kernel = test::layerTar({test::layerFile("vmlinux", noise(50000).toStdString())}, true);
    // The kernel travels as the only layer of an image, since a registry takes blobs through a
    // push. It ends up as the last blob, whose digest completes the address below.
    const PeerImage kernelImage = push(*registry, "peer/vmlinux", {kernel});
    const QUrl kernelURL("https://" + registry->host() + "/v2/peer/vmlinux/blobs/" + kernelImage.blobs.back());

    // Builds a manifest entry from what was really pushed, so the digests and sizes the
    // provisioner is given are those the registry serves.
    const auto image = [&](const PeerImage& pushed, const QString& repository) {
        return RuntimeManifest::Image{reference(*registry, repository, pushed), pushed.indexDigest,
                                      pushed.manifestDigest, pushed.compressedBytes, std::nullopt};
    };
    // The kernel's checksum is given as bare hex, hence mid(7), and its size is that of the gzip
    // file as served.
    const RuntimeManifest manifest{"1.0.0",
                                   1,
                                   QString::fromLatin1(RuntimeManifest::builtContainerizationRevision),
                                   ContainerizationPreparer::hostArchitecture(),
                                   "15.0",
                                   {image(python, "peer/kernel-python"), image(init, "peer/vminit")},
                                   {kernelURL, kernelImage.blobs.back().mid(7), kernel.size()}};
    const RuntimeLayout layout{work.filePath("Keldra/Runtime")};
    // Answers 2^40 for any path. The cast comes before the shift because 1 << 40 would overflow an
    // int.
    const auto provisioner = RuntimeProvisioner::make(
        manifest, layout, std::make_shared<ContainerizationPreparer>(),
        VerifiedDownloader(VerifiedDownloader::makeSession()), [](const QString&) { return qint64(1) << 40; }, "https");
    runTask(provisioner->ensureReady());
    QCoreApplication::processEvents();

    // Kept in a local variable because `ready` points into it.
    const RuntimeProvisioner::State state = provisioner->state();
    const auto* ready = std::get_if<RuntimeProvisioner::Ready>(&state);
    // Has to stop the test here: in another state get_if gives null, and the lines below
    // dereference it.
    ASSERT_TRUE(ready);
    // The kernel is kept as downloaded, still a gzip tar, while the two images are unpacked: the
    // first one's marker is found in the base root filesystem and the second one's file in the
    // init filesystem.
    EXPECT_EQ(fileBytes(ready->runtime.kernel()), kernel);
    EXPECT_EQ(fileBytes(ready->runtime.baseRootfs() + "/usr/bin/marker"), "py");
    EXPECT_EQ(fileBytes(ready->runtime.initfs() + "/sbin/vminitd"), "init");
    EXPECT_EQ(ready->runtime.manifest, manifest);
}

} // namespace
