/*
 * Runs RegistryImageFetcher against a local registry and checks what it requests, stores and
 * refuses. The work goes in order: plan resolves a pinned reference to a root document and a list
 * of blobs, fetch brings those blobs into the store, and writeLayout links the stored files into
 * an OCI layout folder. Tests read the server's request log to see what went over the network. The
 * store answers for documents it already holds, so a test that expects a request must start
 * without them in the store.
 */
#include "RuntimeStandIn.h"
#include "support/RunTask.h"

#include <sandcell/RegistryImageFetcher.h>

#include <QDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace sandcell;
using namespace sandcell::test;
using keldra::test::runTask;
using FetchError = RegistryImageFetcher::FetchError;
using DownloadError = VerifiedDownloader::DownloadError;
using Registry = keldra::devserver::RegistryImages;

namespace {

const std::string repository = "notebook/kernel-python";

class RegistryImageFetcherTest : public ::testing::Test {
protected:
    RuntimeStandIn standIn;
    QTemporaryDir root;
    // Declared after `root` and before `fetcher`: members are initialised in this order, and each
    // of these uses the one before.
    QString blobs = root.filePath("blobs");
    RegistryImageFetcher fetcher{VerifiedDownloader(VerifiedDownloader::makeSession()), blobs, "https"};

    // Keeps only /token and the paths under /v2/, in the order they arrived, so other traffic to
    // the same server cannot disturb a comparison of the whole list.
    std::vector<keldra::devserver::RecordedRequest> registryRequests()
    {
        std::vector<keldra::devserver::RecordedRequest> seen;
        for (const auto& request : standIn.server->requests()) {
            if (request.path.starts_with("/v2/") || request.path == "/token")
                seen.push_back(request);
        }
        return seen;
    }
    // Gives 0 for a path that cannot be read, so two missing files compare equal; a check for
    // equal inodes needs another against 0.
    ino_t inode(const QString& path)
    {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
    }
    // Catches only the type asked for: any other exception passes through and fails the test. A
    // plan that succeeds gives nullopt, which equals no error, so it fails the comparison too.
    template <class Error>
    std::optional<Error> planFailure(const QString& reference)
    {
        try {
            runTask(fetcher.plan(reference));
        } catch (const Error& error) {
            return error;
        }
        return std::nullopt;
    }
};

TEST_F(RegistryImageFetcherTest, ATokenIsFetchedOnceAndOnlyDocumentsCarryIt)
{
    const StandInImage image = standIn.pushImage(repository, {"layer one", "layer two"});
    standIn.registry().requireToken(true);
    const RegistryImageFetcher::Plan plan = runTask(fetcher.plan(image.reference));
    EXPECT_EQ(plan.root.mediaType, RegistryImageFetcher::indexType);
    // The index is the root and not among the blobs. Those are the manifest, the config and the
    // two layers, so positions in `plan.blobs` are one ahead of `image.blobs`.
    ASSERT_EQ(plan.blobs.size(), 4u);
    EXPECT_EQ(plan.blobs[0].digest, image.manifestDigest);
    EXPECT_EQ(plan.blobs[1].digest.toStdString(), image.blobs[0]);
    EXPECT_EQ(plan.totalBytes(), image.compressedBytes);

    runTask(fetcher.fetch(plan));
    // The index is first asked for without a token, then the token is fetched and the index asked
    // for again with it. The manifest reuses that token, while the config and layers are requested
    // without it. The manifest appears once although it is also in `plan.blobs`: plan has stored
    // it, so fetch need not ask.
    const auto seen = registryRequests();
    std::vector<std::string> paths;
    for (const auto& request : seen)
        paths.push_back(request.path + (request.header("Authorization") ? " +token" : ""));
    const std::string base = "/v2/" + repository;
    EXPECT_EQ(paths, (std::vector<std::string>{
                         base + "/manifests/" + image.indexDigest.toStdString(),
                         "/token",
                         base + "/manifests/" + image.indexDigest.toStdString() + " +token",
                         base + "/manifests/" + image.manifestDigest.toStdString() + " +token",
                         base + "/blobs/" + image.blobs[0],
                         base + "/blobs/" + image.blobs[1],
                         base + "/blobs/" + image.blobs[2],
                     }));
    // The token is asked for this one repository, and for pulling alone.
    EXPECT_EQ(seen[1].query, "service=" + Registry::service + "&scope=repository:" + repository + ":pull");
    EXPECT_EQ(seen[0].header("Accept"), RegistryImageFetcher::accept().toStdString());

    // The store answers a second plan and fetch without the network.
    standIn.server->clearRequests();
    EXPECT_EQ(runTask(fetcher.plan(image.reference)), plan);
    runTask(fetcher.fetch(plan));
    EXPECT_TRUE(registryRequests().empty());
}

TEST_F(RegistryImageFetcherTest, TheLayoutLinksTheStoreAndNamesTheImage)
{
    const StandInImage image = standIn.pushImage(repository, {"layer one"});
    const RegistryImageFetcher::Plan plan = runTask(fetcher.plan(image.reference));
    runTask(fetcher.fetch(plan));
    const QString layout = root.filePath("layout");
    // A leftover from an earlier layout: writeLayout has to replace the folder, not add to it.
    QDir().mkpath(layout + "/stale");
    fetcher.writeLayout(plan, "keldra.local/notebook/kernel-python:1", layout);
    EXPECT_FALSE(QFileInfo::exists(layout + "/stale"));
    EXPECT_EQ(readWholeFile(layout + "/oci-layout"), R"({"imageLayoutVersion":"1.0.0"})");
    const std::string name = "keldra.local/notebook/kernel-python:1";
    const nlohmann::json index = nlohmann::json::parse(readWholeFile(layout + "/index.json").toStdString());
    // The single entry is the image's root index with that document's own size, not the image's
    // total. All three annotations carry the same name.
    EXPECT_EQ(index, (nlohmann::json{{"schemaVersion", 2},
                                     {"mediaType", "application/vnd.oci.image.index.v1+json"},
                                     {"manifests",
                                      {{{"mediaType", "application/vnd.oci.image.index.v1+json"},
                                        {"digest", image.indexDigest.toStdString()},
                                        {"size", plan.root.size},
                                        {"annotations",
                                         {{"ai.keldra.sandcell.image.name", name},
                                          {"io.containerd.image.name", name},
                                          {"org.opencontainers.image.ref.name", name}}}}}}}));
    // An index, a manifest and a layer. `mid(7)` drops "sha256:" and leaves the hex file name.
    // Equal inode numbers show a hard link to the stored file rather than a copy.
    for (const QString& digest : {image.indexDigest, image.manifestDigest, QString::fromStdString(image.blobs[1])}) {
        const QString hex = digest.mid(7);
        EXPECT_EQ(inode(layout + "/blobs/sha256/" + hex), inode(blobs + "/sha256/" + hex));
        EXPECT_NE(inode(layout + "/blobs/sha256/" + hex), ino_t(0));
    }
}

TEST_F(RegistryImageFetcherTest, ARootManifestIsItsOwnPlan)
{
    const std::string layer = "bare layer";
    const std::string layerDigest = standIn.registry().put(repository, layer);
    // Pushed only for its config blob, which the manifest built below refers to.
    const StandInImage config = standIn.pushImage(repository, {}, false);
    // The same layer is listed twice, without a media type. The config's size starts at 0 and is
    // replaced below by the real one.
    nlohmann::json manifest{{"config", RuntimeStandIn::descriptorOf(config.blobs[0], 0, "c")},
                            {"layers", {{{"digest", layerDigest}, {"size", layer.size()}},
                                        {{"digest", layerDigest}, {"size", layer.size()}}}}};
    manifest["config"]["size"] = standIn.registry().content(repository, config.blobs[0])->size();
    const std::string digest = standIn.putJSON(repository, manifest);
    const QString reference = standIn.host() + "/" + QString::fromStdString(repository + "@" + digest);
    const RegistryImageFetcher::Plan plan = runTask(fetcher.plan(reference));
    EXPECT_EQ(plan.root.mediaType, RegistryImageFetcher::manifestType);
    // The config and the layer twice: the plan keeps duplicates, and the manifest, being the root,
    // is not listed.
    ASSERT_EQ(plan.blobs.size(), 3u);
    // A layer without a media type is accepted and reads as empty.
    EXPECT_EQ(plan.blobs[1].mediaType, "");
    runTask(fetcher.fetch(plan));
    // Listed twice, downloaded once.
    EXPECT_EQ(standIn.server->requests("GET", "/v2/" + repository + "/blobs/" + layerDigest).size(), 1u);
    fetcher.writeLayout(plan, "n", root.filePath("layout"));
    EXPECT_EQ(readWholeFile(root.filePath("layout/blobs/sha256/") + QString::fromStdString(layerDigest).mid(7)),
              QByteArray::fromStdString(layer));
}

TEST_F(RegistryImageFetcherTest, RegistriesThatCannotBeTrustedEndThePlan)
{
    const StandInImage image = standIn.pushImage(repository, {"layer"});
    const std::string rootPath = "/v2/" + repository + "/manifests/" + image.indexDigest.toStdString();
    // The challenge expected from the registry when its realm is plain http. The fetcher's error
    // carries this text whole.
    const QString challenge = "Bearer realm=\"http://" + standIn.host() + "/token\",service=\""
        + QString::fromStdString(Registry::service) + "\",scope=\"repository:" + QString::fromStdString(repository)
        + ":pull\"";
    const QString realm = "https://" + standIn.host() + "/token";
    // Each case arranges one behaviour of the registry and then checks the plan. ASSERT_TRUE
    // inside a check returns from that lambda alone, so the later cases still run.
    const struct {
        const char* what;
        std::function<void()> arrange;
        std::function<void()> check;
    } cases[] = {
        {"401 without a challenge",
         [&] {
             keldra::devserver::Fault fault;
             fault.status = 401;
             standIn.server->failNext("GET", rootPath, fault);
         },
         [&] {
             // Without a challenge there is no realm to ask for a token, so the 401 comes through
             // as a download error.
             const auto error = planFailure<DownloadError>(image.reference);
             ASSERT_TRUE(error);
             EXPECT_EQ(error->kind(), DownloadError::Kind::http);
             EXPECT_EQ(error->status(), 401);
             EXPECT_TRUE(standIn.server->requests("GET", "/token").empty());
         }},
        {"plain http realm",
         [&] {
             standIn.registry().requireToken(true);
             standIn.registry().setRealm("http://" + standIn.host().toStdString() + "/token");
         },
         [&] {
             EXPECT_EQ(planFailure<FetchError>(image.reference), FetchError(FetchError::Kind::badManifest, challenge));
         }},
        {"realm whose scheme is not written in lower case",
         [&] {
             standIn.registry().requireToken(true);
             standIn.registry().setRealm("HTTPS://" + standIn.host().toStdString() + "/token");
         },
         [&] {
             QString upper = challenge;
             upper.replace("realm=\"http://", "realm=\"HTTPS://");
             // The scheme is compared as written: capitals are refused just as http is, and before
             // the realm is contacted.
             EXPECT_EQ(planFailure<FetchError>(image.reference), FetchError(FetchError::Kind::badManifest, upper));
             EXPECT_TRUE(standIn.server->requests("GET", "/token").empty());
         }},
        {"token answer without a token",
         [&] {
             standIn.registry().requireToken(true);
             standIn.registry().setTokenAnswer(Registry::TokenAnswer::neither);
         },
         [&] {
             EXPECT_EQ(planFailure<FetchError>(image.reference), FetchError(FetchError::Kind::badManifest, realm));
         }},
        {"token answer that is not JSON",
         [&] {
             standIn.registry().requireToken(true);
             standIn.registry().setTokenAnswer(Registry::TokenAnswer::notJSON);
         },
         [&] { EXPECT_TRUE(planFailure<JSONValue::ParseError>(image.reference)); }},
        {"access_token answer",
         [&] {
             standIn.registry().requireToken(true);
             standIn.registry().setTokenAnswer(Registry::TokenAnswer::accessToken);
         },
         [&] { EXPECT_EQ(runTask(fetcher.plan(image.reference)).blobs.size(), 3u); }},
        {"a body that is not the pinned document",
         [&] {
             keldra::devserver::Fault fault;
             fault.status = 200;
             fault.body = "{}";
             standIn.server->failNext("GET", rootPath, fault);
         },
         [&] {
             const auto error = planFailure<DownloadError>(image.reference);
             ASSERT_TRUE(error);
             // The error names the digest expected, the digest of what came, and its length: 2
             // bytes for "{}".
             EXPECT_EQ(*error, DownloadError::mismatch(image.indexDigest, "sha256:" + sha256Hex("{}"), 2));
             EXPECT_FALSE(QFileInfo::exists(blobs + "/sha256/" + image.indexDigest.mid(7)));
         }},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        // With a filled store a later case might never reach the network: the access_token case
        // stores the index, so the wrong body arranged after it would never be requested.
        QDir(blobs).removeRecursively();
        // Back to the defaults, since a case sets only what it needs and would otherwise inherit
        // the settings of the one before.
        standIn.registry().requireToken(false);
        standIn.registry().setRealm(std::nullopt);
        standIn.registry().setTokenAnswer(Registry::TokenAnswer::token);
        standIn.server->clearRequests();
        item.arrange();
        item.check();
    }
}

TEST_F(RegistryImageFetcherTest, DocumentsThatCannotBePulledSafelyAreRefused)
{
    // The architecture of the machine running the test, so that the entries match it wherever that
    // is.
    const std::string arch = ContainerizationPreparer::hostArchitecture().toStdString();
    const StandInImage image = standIn.pushImage(repository, {"layer"});
    // Serves as an index entry and, in the last two cases, as a config descriptor. No case gets as
    // far as fetching it, which the count of stored files below confirms.
    const nlohmann::json entry = {{"mediaType", "application/vnd.oci.image.manifest.v1+json"},
                                  {"digest", image.manifestDigest.toStdString()},
                                  {"size", 10},
                                  {"platform", {{"architecture", arch}, {"os", "linux"}}}};
    nlohmann::json variant = entry;
    // Still a match for this machine, so together with `entry` it makes two, and plan refuses to
    // choose.
    variant["platform"]["variant"] = "v8";
    nlohmann::json climbing = entry;
    // The nine characters of "../../../" and 55 letters make 64, the length of a real SHA-256 in
    // hex, so checking the length alone would let it through.
    climbing["digest"] = "sha256:../../../" + std::string(55, 'a');
    nlohmann::json huge = entry;
    // Far beyond the largest 64-bit integer, about 1.8e19 even unsigned. The entry then counts as
    // no match, which leaves none.
    huge["size"] = 1e30;
    const auto indexOf = [](std::vector<nlohmann::json> entries) {
        return nlohmann::json{{"schemaVersion", 2}, {"manifests", entries}};
    };
    const std::string manifestRepo = repository;
    const struct {
        const char* what;
        nlohmann::json root;
        FetchError::Kind kind;
        std::string payload; // empty: the reference
    } cases[] = {
        {"two entries for this machine", indexOf({entry, variant}), FetchError::Kind::noArm64, ""},
        {"none for this machine", indexOf({}), FetchError::Kind::noArm64, ""},
        {"a size outside 64 bits", indexOf({huge}), FetchError::Kind::noArm64, ""},
        {"a digest that climbs out of the store", indexOf({climbing}), FetchError::Kind::notPinned,
         climbing["digest"].get<std::string>()},
        {"a manifest without layers", nlohmann::json{{"config", entry}}, FetchError::Kind::badManifest, ""},
        {"a layer digest that is a path",
         nlohmann::json{{"config", entry}, {"layers", {{{"digest", "sha256:/etc/passwd"}, {"size", 1}}}}},
         FetchError::Kind::notPinned, "sha256:/etc/passwd"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        // Stored under its true digest, so the root document itself passes and the refusal comes
        // from its contents.
        const std::string digest = standIn.putJSON(manifestRepo, item.root);
        const QString reference = standIn.host() + "/" + QString::fromStdString(manifestRepo + "@" + digest);
        const QString payload = item.payload.empty() ? reference : QString::fromStdString(item.payload);
        EXPECT_EQ(planFailure<FetchError>(reference), FetchError(item.kind, payload));
    }
    // One file for each case: the six root documents are stored because their digests match, and
    // nothing they point to is.
    EXPECT_EQ(QDir(blobs + "/sha256").entryList(QDir::Files | QDir::Hidden).size(), 6);
    EXPECT_FALSE(QFileInfo::exists(root.filePath("passwd")));

    // A tag instead of a digest, a digest with no repository before it, and a digest of the right
    // length that holds "../" (3 + 61 = 64). The error carries the whole reference.
    for (const QString& reference : {QString("registry.example/k:1"), QString("registry.example@sha256:") + QString(64, 'a'),
                                     "registry.example/k@sha256:../" + QString(61, 'a')})
        EXPECT_EQ(planFailure<FetchError>(reference), FetchError(FetchError::Kind::notPinned, reference));
}

} // namespace
