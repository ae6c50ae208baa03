#include "codebase/CodebaseServiceScope.h"
#include "core/AppStorageRoots.h"
#include "notebooks/NotebookSetupStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace keldra {
namespace {

TEST(NotebookSetupStoreTest, TheScopeIdentifierIsTheDigestPrefix)
{
    EXPECT_EQ((CodebaseServiceScope{"u1", "o1"}.identifier()), QStringLiteral("service-d91b5262639adbe1bb6e8ceb"));
    EXPECT_EQ(NotebookSetupStore::setupFileURL("u1", "o1"),
              AppStorageRoots::shared().applicationSupport + "notebook-setup/service-d91b5262639adbe1bb6e8ceb.json");
}

TEST(NotebookSetupStoreTest, AMissingOrUndecodableFileGivesAnEmptySetup)
{
    const QString path = NotebookSetupStore::setupFileURL("u2", "o2");
    QDir().mkpath(QFileInfo(path).absolutePath());
    NotebookSetupStore store;
    const std::pair<const char*, NotebookSetup> cases[] = {
        {nullptr, {}},
        {R"({"folders":[],"packages":["numpy"],"hosts":["h"],"tunnels":[]})", {{}, {"numpy"}, {"h"}, {}}},
        {R"({"folders":["/a"]})", {}},
        {R"({"folders":[1],"packages":[],"hosts":[],"tunnels":[]})", {}},
        {"not json", {}},
    };
    for (const auto& [content, expected] : cases) {
        QFile::remove(path);
        if (content) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        store.setup.packages = QStringList{"stale"};
        store.load("u2", "o2");
        EXPECT_EQ(store.setup, expected) << (content ? content : "missing");
        EXPECT_EQ(store.scope, (CodebaseServiceScope{"u2", "o2"}));
    }
    store.clear();
    EXPECT_EQ(store.scope, std::nullopt);
    EXPECT_EQ(store.setup, NotebookSetup{});
}

} // namespace
} // namespace keldra
