/*
 * Checks the manifest that describes a runtime to download: which problem validation reports, how
 * its sizes add up, and how it is read from disk and compared. Most tests start from
 * runnableManifest(), which is valid as it stands, and change a few fields, so the outcome can be
 * traced to that change. Loading goes from file to decoding to validation, and the kinds of error
 * differ: RuntimeRecordError for what cannot be read or decoded, Problem for a readable manifest
 * that breaks a rule.
 */
#include "RuntimeStandIn.h"
#include "TestRuntime.h"
#include "devserver/StandInRuntime.h"

#include <sandcell/ContainerizationPreparer.h>
#include <sandcell/RuntimeManifest.h>
#include <sandcell/RuntimeRecordError.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace sandcell;

namespace {

// Sixty-four hex digits after the prefix, the length of a SHA-256 digest. The two images use
// different letters so that they cannot be mistaken for each other.
const QString pythonDigest = QStringLiteral("sha256:") + QString(64, QLatin1Char('a'));
const QString initDigest = QStringLiteral("sha256:") + QString(64, QLatin1Char('c'));

// Revision and architecture come from the build and the host, so the manifest is valid on either
// kind of machine. Each image reference ends in the image's own index digest, which is what pins
// it.
RuntimeManifest runnableManifest()
{
    return {"1.2.0",
            1,
            QString::fromLatin1(RuntimeManifest::builtContainerizationRevision),
            ContainerizationPreparer::hostArchitecture(),
            "15.0",
            {{"registry.example/kernel-python@" + pythonDigest, pythonDigest, "sha256:bb", 100, std::nullopt},
             {"registry.example/vminit@" + initDigest, initDigest, "sha256:dd", 10, 40}},
            {QUrl("https://downloads.example/vmlinux"), QString(64, QLatin1Char('e')), 5}};
}

// The problem validation reports, or none.
std::optional<RuntimeManifest::Problem> problemOf(const RuntimeManifest& manifest, bool allowHTTP)
{
    // Catches Problem alone; another exception type escapes and fails the test instead of passing
    // for a validation result.
    try {
        manifest.validate(allowHTTP);
    } catch (const RuntimeManifest::Problem& problem) {
        return problem;
    }
    return std::nullopt;
}

// Reuses one file name, so each call replaces the manifest written before it. The file is closed
// on return, before load() opens the path.
QString writtenManifest(const QTemporaryDir& folder, const QByteArray& bytes)
{
    const QString path = folder.filePath("runtime-manifest.json");
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return path;
}

TEST(RuntimeManifestTest, ValidationReportsTheFirstProblemInItsOrder)
{
    using Edit = std::function<void(RuntimeManifest&)>;
    const QString arch = ContainerizationPreparer::hostArchitecture();
    // Picks an architecture that is not the host's, so the mismatch cases hold on both.
    const QString other = arch == "arm64" ? "x86_64" : "arm64";
    // Messages are compared in full because validation stops at its first problem. Cases with two
    // broken fields therefore fix the order of the checks.
    const struct {
        const char* what;
        Edit edit;
        bool allowHTTP;
        QString expected; // empty: valid
    } cases[] = {
        {"runnable", [](RuntimeManifest&) {}, false, {}},
        {"bridge before architecture",
         [&](RuntimeManifest& m) {
             // Protocol and architecture are both wrong, and the protocol is the one reported.
             m.bridgeProtocol = 2;
             m.architecture = other;
         },
         false, "The runtime speaks bridge protocol 2; this app speaks 1."},
        {"another revision", [](RuntimeManifest& m) { m.containerizationRevision = QString(40, 'f'); }, false,
         "The runtime was verified with Sandcell " + QString(40, 'f') + ", not the revision this app is built with."},
        {"architecture", [&](RuntimeManifest& m) { m.architecture = other; }, false,
         "The runtime is for " + other + "; Python notebooks need a Mac with Apple silicon."},
        {"tagged reference", [](RuntimeManifest& m) { m.images.kernelPython.reference = "registry.example/k:1"; },
         false, "registry.example/k:1 is not pinned by digest."},
        {"both unpinned, python first",
         [](RuntimeManifest& m) {
             m.images.kernelPython.reference = "r/k:1";
             m.images.vminit.reference = "r/v:1";
         },
         false, "r/k:1 is not pinned by digest."},
        {"other algorithm",
         [](RuntimeManifest& m) {
             // Digest and reference agree here, which leaves the algorithm as the reason for
             // refusal.
             m.images.vminit.indexDigest = "sha512:" + QString(64, 'c');
             m.images.vminit.reference = "r/v@" + m.images.vminit.indexDigest;
         },
         false, "r/v@sha512:" + QString(64, 'c') + " is not pinned by digest."},
        {"digest that climbs out of the store",
         [](RuntimeManifest& m) {
             // The six characters "../../" plus 58 letters make 64, so a length check alone would
             // let this through. The characters must be checked as well, or a digest used as a
             // file name could lead outside its folder.
             m.images.vminit.indexDigest = "sha256:../../" + QString(58, 'c');
             m.images.vminit.reference = "r/v@" + m.images.vminit.indexDigest;
         },
         false, "r/v@sha256:../../" + QString(58, 'c') + " is not pinned by digest."},
        {"kernel digest of 63", [](RuntimeManifest& m) { m.kernel.sha256.chop(1); }, false,
         "https://downloads.example/vmlinux is not pinned by digest."},
        {"kernel digest of 65", [](RuntimeManifest& m) { m.kernel.sha256 += 'e'; }, false,
         "https://downloads.example/vmlinux is not pinned by digest."},
        {"kernel digest that is a path", [](RuntimeManifest& m) { m.kernel.sha256 = "../" + QString(61, 'e'); },
         false, "https://downloads.example/vmlinux is not pinned by digest."},
        {"upper-case kernel digest", [](RuntimeManifest& m) { m.kernel.sha256 = QString(64, 'E'); }, false, {}},
        {"http kernel refused", [](RuntimeManifest& m) { m.kernel.url = QUrl("http://d.example/vmlinux"); }, false,
         "http://d.example/vmlinux is not pinned by digest."},
        {"http kernel allowed", [](RuntimeManifest& m) { m.kernel.url = QUrl("http://d.example/vmlinux"); }, true,
         {}},
        {"ftp kernel", [](RuntimeManifest& m) { m.kernel.url = QUrl("ftp://d.example/vmlinux"); }, true,
         "ftp://d.example/vmlinux is not pinned by digest."},
        {"upper-case scheme",
         [](RuntimeManifest& m) { m.kernel.url = WrittenURL(QStringLiteral("HTTPS://D.Example/vmlinux")); }, true,
         "HTTPS://D.Example/vmlinux is not pinned by digest."},
        {"host as written", [](RuntimeManifest& m) { m.kernel.url = WrittenURL(QStringLiteral("http://D.Example/K")); },
         false, "http://D.Example/K is not pinned by digest."},
        {"negative size", [](RuntimeManifest& m) { m.kernel.size = -1; }, false,
         "The runtime's sizes are not byte counts this app can add up."},
        {"sum past 64 bits",
         [](RuntimeManifest& m) { m.images.kernelPython.compressedBytes = std::numeric_limits<qint64>::max() / 2; },
         false, "The runtime's sizes are not byte counts this app can add up."},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        RuntimeManifest manifest = runnableManifest();
        item.edit(manifest);
        const auto problem = problemOf(manifest, item.allowHTTP);
        EXPECT_EQ(problem ? problem->description() : QString(), item.expected);
    }
}

TEST(RuntimeManifestTest, SizesCountTheDownloadAndTheUnpackedPythonImage)
{
    RuntimeManifest manifest = runnableManifest();
    // 100 and 10 compressed image bytes plus the kernel's 5.
    EXPECT_EQ(manifest.downloadBytes(), 115);
    // This is 512 MiB (536870912) plus 715: the 115 download bytes and 600, six times the Python
    // image's 100 compressed bytes, used while its unpacked size is unknown.
    EXPECT_EQ(manifest.requiredFreeBytes(), 536871627);
    manifest.images.kernelPython.unpackedBytes = 1000;
    manifest.images.vminit.unpackedBytes = 999999;
    // With a known size the surplus is 2115: the 115 download bytes plus twice the 1000 unpacked.
    // The init image's 999999 leaves no trace in the sum.
    EXPECT_EQ(manifest.requiredFreeBytes(), 536873027);
}

TEST(RuntimeManifestTest, LoadingReadsDecodesAndValidates)
{
    QTemporaryDir folder;
    const RuntimeManifest manifest = runnableManifest();
    EXPECT_EQ(RuntimeManifest::load(writtenManifest(folder, manifest.encoded())), manifest);

    RuntimeManifest insecure = manifest;
    // Encodes and decodes without trouble but breaks a rule, so loading has to validate and must
    // not allow http.
    insecure.kernel.url = QUrl("http://d.example/vmlinux");
    EXPECT_THROW(RuntimeManifest::load(writtenManifest(folder, insecure.encoded())), RuntimeManifest::Problem);
    // The closing brace is absent, so this fails as JSON; the next call fails because there is no
    // file.
    EXPECT_THROW(RuntimeManifest::load(writtenManifest(folder, "{\"runtimeVersion\": \"secret-token\"")),
                 RuntimeRecordError);
    EXPECT_THROW(RuntimeManifest::load(folder.filePath("missing.json")), RuntimeRecordError);
    try {
        // Valid JSON with a number where text belongs. The error message must not repeat other
        // contents of the file, since messages tend to end up in logs.
        RuntimeManifest::load(writtenManifest(folder, "{\"runtimeVersion\": 7, \"x\": \"secret-token\"}"));
        ADD_FAILURE();
    } catch (const RuntimeRecordError& error) {
        EXPECT_EQ(std::string(error.what()).find("secret-token"), std::string::npos);
    }
}

TEST(RuntimeManifestTest, TheManifestTheStandInShipsCarriesThisBuildsRevision)
{
    sandcell::test::RuntimeStandIn standIn;
    QTemporaryDir folder;
    const std::filesystem::path root = folder.filePath("root").toStdString();
    // Publishing throws until the root exists, so this call has to come before placeholderRoot()
    // creates it.
    EXPECT_THROW(keldra::devserver::publishStandInRuntime(*standIn.server, SANDCELL_GUEST_DIR, root), std::runtime_error);
    sandcell::test::placeholderRoot(folder.filePath("root"));
    // Publishing returns the manifest as text. Passing it through load() holds it to the same
    // rules as a real one, with http not allowed.
    const RuntimeManifest shipped = RuntimeManifest::load(writtenManifest(
        folder, QByteArray::fromStdString(keldra::devserver::publishStandInRuntime(
                    *standIn.server, std::filesystem::path(SANDCELL_GUEST_DIR), root))));
    EXPECT_EQ(shipped.containerizationRevision, QLatin1String(RuntimeManifest::builtContainerizationRevision));
    EXPECT_EQ(shipped.kernel.url.scheme(), "https");
}

TEST(RuntimeManifestTest, TheKernelAddressIsKeptAsWritten)
{
    RuntimeManifest manifest = runnableManifest();
    // A plain QUrl would lower-case the host, so the round trip shows that the original text
    // survives encoding and decoding.
    manifest.kernel.url = WrittenURL(QStringLiteral("https://Downloads.Example/VMLinux"));
    const RuntimeManifest read = RuntimeManifest::decoded(manifest.encoded());
    EXPECT_EQ(read.kernel.url.text(), "https://Downloads.Example/VMLinux");
    EXPECT_EQ(read, manifest);
    EXPECT_NE(read, runnableManifest());
    // Differs from the manifest read back in the case of the host alone. Both name the same host,
    // yet they are unequal because addresses compare by their text.
    RuntimeManifest lowered = runnableManifest();
    lowered.kernel.url = WrittenURL(QStringLiteral("https://downloads.example/VMLinux"));
    EXPECT_NE(read, lowered);
    QByteArray unreadable = manifest.encoded();
    // The replacement needs the address to appear in the encoded bytes exactly as written, without
    // escaped slashes. The space in the host then makes it unparsable, and decoding reports that
    // instead of yielding an empty address.
    unreadable.replace("https://Downloads.Example/VMLinux", "https://a b/c");
    EXPECT_THROW(RuntimeManifest::decoded(unreadable), RuntimeRecordError);
}

// Neither field is looked at by the validation cases above, but equality must still cover them, or
// a changed manifest could pass for the one already known.
TEST(RuntimeManifestTest, ManifestsDifferingInUncheckedFieldsAreUnequal)
{
    RuntimeManifest other = runnableManifest();
    other.minimumMacOS = "16.0";
    EXPECT_NE(other, runnableManifest());
    other = runnableManifest();
    other.images.vminit.manifestDigest = "sha256:ee";
    EXPECT_NE(other, runnableManifest());
}

} // namespace
