/*
 * Runs DevelopmentProvisioner against a real temporary folder: a test writes a manifest file, may
 * write a version record under the layout, and then reads the provisioner's state or the exception
 * it throws. The manifest has to be on disk before construction, because the constructor is what
 * refuses an unusable one. The record can come later, since ensureReady() looks for it again when
 * called.
 */
#include "notebooks/DevelopmentProvisioner.h"

#include "support/RunTask.h"

#include <sandcell/PreparedRuntime.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using Provisioner = sandcell::RuntimeProvisioner;

class DevelopmentProvisionerTest : public ::testing::Test {
protected:
    // Declared first because the two members below are initialised from it, and members initialise
    // in declaration order.
    QTemporaryDir folder;
    sandcell::RuntimeLayout layout{folder.filePath(QStringLiteral("runtime"))};
    QString manifestPath = folder.filePath(QStringLiteral("manifest.json"));

    static sandcell::RuntimeManifest manifest(qint64 bridgeProtocol = 1)
    {
        sandcell::RuntimeManifest made;
        made.runtimeVersion = QStringLiteral("dev-1");
        made.bridgeProtocol = bridgeProtocol;
        made.kernel.url = QUrl(QStringLiteral("https://keldra.local/development/vmlinux"));
        return made;
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        // QFile does not create missing parent folders, and the version's folder does not exist
        // until a test prepares it.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // A failed ASSERT leaves this helper alone; the calling test carries on with the failure
        // recorded.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // The version's record, as scripts/dev-runtime writes it, for this manifest.
    sandcell::PreparedRuntime prepare(const sandcell::RuntimeManifest& recorded)
    {
        sandcell::PreparedRuntime runtime{recorded.runtimeVersion, layout.version(recorded.runtimeVersion), recorded};
        // A fixed time in whole seconds, so the returned value can be compared with the one the
        // provisioner reads back from the file.
        runtime.preparedAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
        write(runtime.folder + QStringLiteral("/prepared.json"), runtime.encoded());
        return runtime;
    }
    std::string refusal(const QByteArray& manifestText)
    {
        write(manifestPath, manifestText);
        try {
            DevelopmentProvisioner(manifestPath, layout, std::nullopt);
        } catch (const std::exception& error) {
            return error.what();
        }
        return "accepted";
    }
};

} // namespace

TEST_F(DevelopmentProvisionerTest, ManifestsThisBuildCannotUseAreRefusedWithASentence)
{
    EXPECT_EQ(refusal("{"), "The notebook runtime's manifest is not one this app can read.");
    EXPECT_EQ(refusal(manifest(2).encoded()), "The notebook runtime's manifest is for another version of this app.");
    QFile::remove(manifestPath);
    EXPECT_THROW(DevelopmentProvisioner(manifestPath, layout, std::nullopt), std::runtime_error);
}

TEST_F(DevelopmentProvisionerTest, TheRuntimeIsReadyOnceItsVersionIsPreparedWithThisManifest)
{
    write(manifestPath, manifest().encoded());
    DevelopmentProvisioner provisioner(manifestPath, layout, std::nullopt);
    std::vector<Provisioner::State> seen;
    provisioner.observe([&seen](Provisioner::State state) { seen.push_back(std::move(state)); });
    // Observing reports the current state at once, before anything has changed.
    EXPECT_EQ(seen, std::vector<Provisioner::State>{Provisioner::NeedsSetup{0}});

    EXPECT_THROW(test::runTask(provisioner.ensureReady()), std::runtime_error);
    EXPECT_EQ(provisioner.state(), Provisioner::State(Provisioner::Failed{DevelopmentProvisioner::notPrepared, std::nullopt}));

    // A record of another manifest under the version is not this runtime.
    sandcell::RuntimeManifest other = manifest();
    // The version stays "dev-1", so this record lands on the same path as the right one and
    // differs in a single field.
    other.containerizationRevision = QStringLiteral("older");
    prepare(other);
    EXPECT_THROW(test::runTask(provisioner.ensureReady()), std::runtime_error);

    const sandcell::PreparedRuntime runtime = prepare(manifest());
    test::runTask(provisioner.ensureReady());
    EXPECT_EQ(provisioner.state(), Provisioner::State(Provisioner::Ready{runtime}));
    // The count fits one notice on observing and one for each of the three ensureReady() calls.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen.back(), provisioner.state());
    // A provisioner built after the record exists is ready from construction, without
    // ensureReady().
    EXPECT_EQ(DevelopmentProvisioner(manifestPath, layout, std::nullopt).state(), provisioner.state());
}

TEST_F(DevelopmentProvisionerTest, WithoutASandboxTheRuntimeIsUnsupportedForTheSandboxsReason)
{
    write(manifestPath, manifest().encoded());
    // Everything else is in place, so the sandbox's reason alone can explain the state.
    prepare(manifest());
    const QString reason = QStringLiteral("bubblewrap cannot create namespaces here: No permissions.");
    DevelopmentProvisioner provisioner(manifestPath, layout, reason);
    EXPECT_EQ(provisioner.state(), Provisioner::State(Provisioner::Unsupported{reason}));
    EXPECT_THROW(test::runTask(provisioner.ensureReady()), std::runtime_error);
    // The refused call must not turn Unsupported into Failed.
    EXPECT_EQ(provisioner.state(), Provisioner::State(Provisioner::Unsupported{reason}));
}

} // namespace keldra
