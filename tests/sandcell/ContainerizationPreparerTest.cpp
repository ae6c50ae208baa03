/*
 * Prepares a runtime folder from two image layouts and a kernel file, then inspects the files that
 * come out. SetUp writes the init image and the kernel, and each test writes the Python image it
 * needs before calling prepare(). The init image is unpacked into initfs first, then the Python
 * layers into rootfs, and the kernel is copied after that, so a failure leaves the earlier parts
 * in place and the later ones absent. All of it lives in one temporary folder, where the tests can
 * also see files that escape their target.
 */
#include "ImageLayouts.h"
#include "support/RunTask.h"

#include <sandcell/ContainerizationPreparer.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace sandcell;
using namespace sandcell::test;
using keldra::test::runTask;
using PrepareError = ContainerizationPreparer::PrepareError;

namespace {

const QString pythonName = "keldra.local/notebook/kernel-python:1.2.0";
const QString initName = "keldra.local/notebook/vminit:1.2.0";

class ContainerizationPreparerTest : public ::testing::Test {
protected:
    // The two paths below are computed from scratch, so it must be declared before them.
    QTemporaryDir scratch;
    QString into = scratch.path() + "/runtime";
    QString kernel = scratch.path() + "/vmlinux-download";

    // The target folder exists but is empty when prepare() runs. The Python layout is not written
    // here because its layers are what the tests vary.
    void SetUp() override
    {
        QDir().mkpath(into);
        QFile file(kernel);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kernel bytes");
        ImageLayout(scratch.path() + "/layout-init").writeImage(initName, {layerTar({layerFile("sbin/vminitd", "init")})});
    }

    void writePython(const std::vector<QByteArray>& layers, const QString& name = pythonName)
    {
        ImageLayout(scratch.path() + "/layout-python").writeImage(name, layers);
    }

    QCoro::Task<void> prepare()
    {
        return ContainerizationPreparer().prepare({}, scratch.path() + "/layout-python", scratch.path() + "/layout-init",
                                                  kernel, into, pythonName, initName);
    }

    QString rootfs(const QString& path) const { return into + "/rootfs/" + path; }
    // Returns the link's text without following it, or an empty string if the path is no link.
    // readlink() writes no terminating zero, so the length has to be passed on.
    static std::string readLink(const QString& path)
    {
        char target[4096];
        const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
        return length < 0 ? std::string() : std::string(target, static_cast<std::size_t>(length));
    }
    // lstat() looks at a link itself and not at its target. The mask 07777 keeps the set-user,
    // set-group and sticky bits along with the permissions, so a file left at 04755 would not pass
    // as 0755. A missing path gives 0.
    static mode_t modeOf(const QString& path)
    {
        struct stat status {};
        return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
    }
};

TEST_F(ContainerizationPreparerTest, LayersApplyInOrderWithWhiteoutsLinksAndModes)
{
    // The first layer lays down files that the second hides, replaces or links to. The opaque
    // marker is listed after the new files of its own layer, which shows that it acts on lower
    // layers only, whatever its position.
    writePython({layerTar({layerFolder("etc"), layerFile("etc/a"), layerFile("etc/b", "b"), layerFile("opt/x/old"),
                           layerFile("opt/x/kept-below"), layerFile("opt/x/sub/old"), layerFolder("lib"), layerFile("lib/gone"),
                           layerFile("usr/bin/real", "python", 04755), layerFolder("srv", 0555)}),
                 layerTar({layerFile("etc/.wh.a", ""), layerFile("opt/x/new", "new"), layerFile("opt/x/sub/new"),
                           layerFile("opt/x/.wh..wh..opq", ""),
                           layerLink("lib", "usr/lib"), layerLink("usr/bin/python", "/usr/bin/real"),
                           layerLink("usr/bin/here", "real"), layerLink("usr/share/up", "../../etc/b"),
                           layerHardLink("usr/bin/python3", "usr/bin/real")},
                          true)});
    runTask(prepare());

    EXPECT_FALSE(QFileInfo::exists(rootfs("etc/a"))) << "a whiteout hides the lower layer's file";
    EXPECT_TRUE(QFileInfo::exists(rootfs("etc/b")));
    EXPECT_FALSE(QFileInfo::exists(rootfs("opt/x/old"))) << "an opaque folder hides what lay below";
    EXPECT_FALSE(QFileInfo::exists(rootfs("opt/x/kept-below")));
    EXPECT_TRUE(QFileInfo::exists(rootfs("opt/x/new"))) << "but keeps its own layer's entries, wherever listed";
    EXPECT_TRUE(QFileInfo::exists(rootfs("opt/x/sub/new")));
    EXPECT_FALSE(QFileInfo::exists(rootfs("opt/x/sub/old"))) << "below a folder the layer did not list too";
    EXPECT_EQ(readLink(rootfs("lib")), "usr/lib") << "a link replaces a lower folder";
    // The link lies in usr/bin, two folders below the root, so "/usr/bin/real" becomes
    // "../../usr/bin/real". Left absolute, it would be looked up in the host's own root when
    // opened from here.
    EXPECT_EQ(readLink(rootfs("usr/bin/python")), "../../usr/bin/real") << "absolute targets become relative";
    EXPECT_EQ(readLink(rootfs("usr/bin/here")), "real");
    EXPECT_EQ(readLink(rootfs("usr/share/up")), "../../etc/b");
    QFile python(rootfs("usr/bin/python"));
    ASSERT_TRUE(python.open(QIODevice::ReadOnly));
    EXPECT_EQ(python.readAll(), "python") << "the relative form resolves inside the folder";
    struct stat real {}, linked {};
    ASSERT_EQ(::stat(QFile::encodeName(rootfs("usr/bin/real")).constData(), &real), 0);
    ASSERT_EQ(::stat(QFile::encodeName(rootfs("usr/bin/python3")).constData(), &linked), 0);
    // Equal inode numbers prove a true hard link and not a second copy with the same content.
    EXPECT_EQ(real.st_ino, linked.st_ino);
    EXPECT_EQ(modeOf(rootfs("usr/bin/real")), 0755u) << "set-user bits are dropped";
    // The layer asked for 0555, and the owner's write bit is added to give 0755.
    EXPECT_EQ(modeOf(rootfs("srv")), 0755u) << "folders stay writable by their owner";
    // The file carries a fixed time rather than the moment of unpacking.
    EXPECT_EQ(QFileInfo(rootfs("etc/b")).lastModified().toSecsSinceEpoch(), 1700000000);

    QFile init(into + "/initfs/sbin/vminitd");
    ASSERT_TRUE(init.open(QIODevice::ReadOnly));
    EXPECT_EQ(init.readAll(), "init");
    QFile copied(into + "/vmlinux");
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "kernel bytes");
    QFile store(into + "/store/index.json");
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const QByteArray index = store.readAll();
    EXPECT_TRUE(index.contains(pythonName.toUtf8()) && index.contains(initName.toUtf8())) << index.toStdString();
}

// Every layer here tries to reach past its folder; each is refused and nothing lands outside.
TEST_F(ContainerizationPreparerTest, LayersThatReachOutsideAreRefused)
{
    // The target of an escape lies within the scratch folder, where the test can look for it.
    const std::string outside = (scratch.path() + "/escaped").toStdString();
    // Paths count from runtime/rootfs: "../../escaped" climbs to the scratch folder, and in
    // "a/../../../escaped" the first ".." only cancels "a". Some cases are refused although they
    // would stay inside by their text: "b/../../escaped" seen from "a" comes out at
    // rootfs/escaped, and "d/escaped" passes through a link to a folder within the tree. The last
    // case claims (1LL << 32) + 1 = 4294967297 bytes for one file.
    const struct {
        const char* what;
        std::vector<QByteArray> layers;
    } cases[] = {
        {"absolute path", {layerTar({layerFile(outside)})}},
        {"climbing path", {layerTar({layerFile("../../escaped")})}},
        {"climbing inside a path", {layerTar({layerFile("a/../../../escaped")})}},
        {"link climbing out", {layerTar({layerLink("out", "../../escaped")})}},
        {"link climbing out below a folder", {layerTar({layerLink("a/out", "../../escaped")})}},
        {"link climbing after a name", {layerTar({layerLink("a/out", "b/../../escaped")})}},
        {"absolute link target with ..", {layerTar({layerLink("out", "/a/../../escaped")})}},
        {"path through a link", {layerTar({layerLink("d", "sub")}), layerTar({layerFile("d/escaped")})}},
        {"path through a link in one layer", {layerTar({layerFolder("sub"), layerLink("d", "sub"), layerFile("d/x")})}},
        {"hard link climbing out", {layerTar({layerHardLink("h", "../../escaped")})}},
        {"hard link to an absolute path", {layerTar({layerHardLink("h", outside)})}},
        {"hard link to a link", {layerTar({layerLink("a/b/l", "../../x"), layerHardLink("l", "a/b/l")})}},
        {"device node", {layerTar({{LayerEntry::Kind::device, "dev/null", {}, 0666}})}},
        {"file over the capacity", {tarHeaderClaiming("big", (1LL << 32) + 1)}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        // A folder can be prepared only once, so each case starts with a fresh one. Otherwise what
        // an earlier case left behind could cause the expected failure.
        QDir(into).removeRecursively();
        QDir().mkpath(into);
        writePython(item.layers);
        EXPECT_THROW(runTask(prepare()), PrepareError);
        // Two places are checked because a link in "a" that climbs two levels ends in the runtime
        // folder, while one at the root of the tree ends in the scratch folder.
        EXPECT_FALSE(QFileInfo(scratch.path() + "/escaped").exists() || QFileInfo(into + "/escaped").exists());
        EXPECT_FALSE(QFileInfo::exists(into + "/vmlinux")) << "later steps do not run";
    }
}

TEST_F(ContainerizationPreparerTest, AnImageNotInTheLayoutsFailsAfterTheInitFolder)
{
    // The layout is valid but lists its image under another name, so the lookup of pythonName
    // finds nothing.
    writePython({layerTar({layerFile("bin/python")})}, "keldra.local/notebook/kernel-python:other");
    EXPECT_THROW(runTask(prepare()), PrepareError);
    EXPECT_TRUE(QFileInfo::exists(into + "/initfs/sbin/vminitd")) << "nothing is cleaned up";
    EXPECT_FALSE(QFileInfo::exists(into + "/rootfs"));
}

TEST_F(ContainerizationPreparerTest, AFolderIsPreparedOnce)
{
    writePython({layerTar({layerFile("bin/python")})});
    runTask(prepare());
    // Any exception is accepted here, since the failure need not be a PrepareError.
    EXPECT_ANY_THROW(runTask(prepare()));
    // With both unpacked folders gone, only what the first run left beside them can still stop the
    // next one.
    QDir(into + "/initfs").removeRecursively();
    QDir(into + "/rootfs").removeRecursively();
    EXPECT_ANY_THROW(runTask(prepare())) << "an existing kernel is never overwritten";
}

TEST_F(ContainerizationPreparerTest, LayoutsThatAreNotImagesForThisHostAreRefused)
{
    ImageLayout python(scratch.path() + "/layout-python");
    // The image has the right name, so only its architecture can be the reason for the refusal.
    python.writeImage(pythonName, {layerTar({layerFile("bin/python")})}, "s390x-elsewhere");
    EXPECT_THROW(runTask(prepare()), PrepareError) << "no variant for this host";

    // The descriptor starts as that of a real blob, and then its digest is replaced by a climbing
    // path. The name annotation is kept correct so that the lookup picks this entry and gets as
    // far as its digest.
    nlohmann::json root = python.blob("{}", "application/vnd.oci.image.index.v1+json");
    root["digest"] = "sha256:../../../../escaped";
    root["annotations"] = {{"org.opencontainers.image.ref.name", pythonName.toStdString()}};
    python.writeIndex({{"schemaVersion", 2}, {"manifests", {root}}});
    QDir(into).removeRecursively();
    QDir().mkpath(into);
    EXPECT_THROW(runTask(prepare()), PrepareError) << "a digest is never a path";
}

} // namespace
