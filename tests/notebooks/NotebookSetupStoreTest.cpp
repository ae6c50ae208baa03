#include "codebase/CodebaseServiceScope.h"
#include "core/AppStorageRoots.h"
#include "notebooks/NotebookSetupError.h"
#include "notebooks/NotebookSetupStore.h"
#include "support/FileModes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace keldra {
namespace {

QByteArray setupFileBytes(const CodebaseServiceScope& scope)
{
    QFile file(NotebookSetupStore::setupFileURL(scope));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(NotebookSetupStoreTest, EachAccountHasItsOwnFile)
{
    const CodebaseServiceScope a{"u1", "https://one"};
    const CodebaseServiceScope b{"u1", "https://two"};
    EXPECT_EQ(NotebookSetupStore::setupFileURL(a),
              AppStorageRoots::shared().applicationSupport + "notebook-setup/" + a.identifier() + ".json");
    EXPECT_NE(NotebookSetupStore::setupFileURL(a), NotebookSetupStore::setupFileURL(b));
}

TEST(NotebookSetupStoreTest, AMissingOrUnreadableFileLoadsEmptyAndStaysAsItIs)
{
    const CodebaseServiceScope scope{"u2", "o2"};
    const QString path = NotebookSetupStore::setupFileURL(scope);
    QDir().mkpath(QFileInfo(path).absolutePath());
    NotebookSetupStore store;
    const std::pair<const char*, NotebookSetup> cases[] = {
        {nullptr, {}},
        {R"({"folders":[],"packages":["numpy"],"hosts":["h"],"tunnels":[]})", {{}, {"numpy"}, {"h"}, {}}},
        {R"({"folders":[],"packages":[],"tunnels":[]})", {}},
        {"not json", {}},
    };
    for (const auto& [content, expected] : cases) {
        QFile::remove(path);
        if (content) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        store.setSetup(NotebookSetup{{}, {"stale"}, {}, {}});
        store.load(scope);
        EXPECT_EQ(store.setup(), expected) << (content ? content : "missing");
        EXPECT_EQ(store.scope(), scope);
        if (content) {
            EXPECT_EQ(setupFileBytes(scope), QByteArray(content));
        }
    }
    store.clear();
    EXPECT_EQ(store.scope(), std::nullopt);
    EXPECT_EQ(store.setup(), NotebookSetup{});
}

TEST(NotebookSetupStoreTest, ChangesAreSavedPrivatelyAndOnlyWhenSignedIn)
{
    QTemporaryDir picked;
    QDir().mkpath(picked.filePath("Data"));
    const CodebaseServiceScope scope{"u3", "o3"};
    QDir(QFileInfo(NotebookSetupStore::setupFileURL(scope)).absolutePath()).removeRecursively();
    QFile::remove(NotebookSetupStore::setupFileURL(scope));

    NotebookSetupStore store;
    store.addHost("pypi.org");
    EXPECT_EQ(store.setup().hosts, QStringList{"pypi.org"});
    store.load(scope);
    EXPECT_EQ(store.setup(), NotebookSetup{});
    EXPECT_FALSE(QFile::exists(NotebookSetupStore::setupFileURL(scope)));

    store.addPackage("numpy");
    const QFileInfo file(NotebookSetupStore::setupFileURL(scope));
    EXPECT_EQ(test::modeOf(file.filePath()), 0600);
    EXPECT_EQ(test::modeOf(file.absolutePath()), 0700);
    EXPECT_EQ(NotebookSetup::fromJSON(setupFileBytes(scope)), store.setup());

    // A refused entry changes neither the setup nor the file.
    const QByteArray before = setupFileBytes(scope);
    EXPECT_THROW(store.addTunnel("t", "db", 0, 1), NotebookSetupError);
    EXPECT_THROW(store.addPackage("-r x"), NotebookSetupError);
    EXPECT_EQ(setupFileBytes(scope), before);

    // Removing what is not there still writes the file.
    QFile::remove(file.filePath());
    store.removePackage("absent");
    EXPECT_TRUE(QFile::exists(file.filePath()));
    EXPECT_EQ(store.renameFolder(QUuid::createUuid(), "x"), std::nullopt);
}

TEST(NotebookSetupStoreTest, EachRealChangeIsAnnouncedAndFolderChangesTellShownNotebooks)
{
    QTemporaryDir picked;
    QDir().mkpath(picked.filePath("Data"));
    NotebookSetupStore& store = NotebookSetupStore::shared();
    store.clear();
    QSignalSpy folders(&store, &NotebookSetupStore::sharedFoldersChanged);
    QSignalSpy changes(&store, &NotebookSetupStore::setupChanged);
    store.addPackage("numpy");
    store.addHost("pypi.org");
    store.addTunnel("", "db", 5432, 5432);
    EXPECT_EQ(folders.size(), 0);
    EXPECT_EQ(changes.size(), 3);
    store.addPackage("NumPy");
    EXPECT_EQ(changes.size(), 3) << "the same package";

    const NotebookSetup::Folder folder = store.addFolder(picked.filePath("Data"));
    store.addFolder(picked.filePath("Data"));
    EXPECT_EQ(folders.size(), 1);
    EXPECT_EQ(store.renameFolder(folder.id, "Data"), "Data");
    EXPECT_EQ(folders.size(), 1);
    EXPECT_EQ(store.renameFolder(folder.id, "Raw files"), "Raw_files");
    store.removeFolder(QUuid::createUuid());
    EXPECT_EQ(folders.size(), 2);
    store.removeFolder(folder.id);
    EXPECT_EQ(folders.size(), 3);
    EXPECT_EQ(changes.size(), 6);
    store.clear();
}

} // namespace
} // namespace keldra
