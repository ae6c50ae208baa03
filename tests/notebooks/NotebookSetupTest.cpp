#include "notebooks/NotebookSetup.h"
#include "notebooks/NotebookSetupError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace keldra {
namespace {

std::optional<NotebookSetupError> setupErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const NotebookSetupError& error) {
        return error;
    }
    return std::nullopt;
}

TEST(NotebookSetupTest, PackagesAreCheckedTrimmedAndKeptOncePerProject)
{
    NotebookSetup setup;
    setup.addPackage("  pandas[excel, performance] >=2.0, <3  ");
    setup.addPackage("typing_extensions");
    setup.addPackage("Typing.Extensions>=4");
    EXPECT_EQ(setup.packages, (QStringList{"pandas[excel, performance] >=2.0, <3", "typing_extensions"}));

    for (const QString bad : {" numpy===1 ", "-r req.txt", "numpy-", "numpy; python_version<'3'",
                              "numpy\n--index-url http://evil", "https://x/y.whl", "pandas[a\nb]"}) {
        const auto error = setupErrorOf([&] { setup.addPackage(bad); });
        ASSERT_TRUE(error) << bad.toStdString();
        EXPECT_EQ(*error, NotebookSetupError::invalidPackage(bad));
        EXPECT_EQ(error->errorDescription(), "\u201C" + bad + "\u201D is not a pip requirement.");
    }
    EXPECT_EQ(setup.packages.size(), 2);
    EXPECT_EQ(NotebookSetup::packageKey("Zope.Interface__x>=1"), "zope-interface-x");

    setup.removePackage("typing_extensions");
    EXPECT_EQ(setup.packages, QStringList{"pandas[excel, performance] >=2.0, <3"});
}

TEST(NotebookSetupTest, HostsAndTunnelsFollowTheirRules)
{
    NotebookSetup setup;
    setup.addHost(" LocalHost ");
    setup.addHost("localhost");
    setup.addHost("*.example.org");
    setup.addHost("10.0.0.1");
    EXPECT_EQ(setup.hosts, (QStringList{"localhost", "*.example.org", "10.0.0.1"}));
    const QString longLabel(64, 'a');
    for (const QString& bad : QStringList{longLabel + ".com", "a..b", "-a.com", "a-.com", "a_b.com", "a.com."}) {
        EXPECT_EQ(setupErrorOf([&] { setup.addHost(bad); }), NotebookSetupError::invalidHost(bad)) << bad.toStdString();
    }

    const NotebookSetup::Tunnel tunnel = setup.addTunnel("  ", " DB.Local ", 5432, 8888);
    EXPECT_EQ(tunnel.name, "db.local");
    EXPECT_EQ(tunnel.host, "db.local");
    const struct {
        QString host;
        qint64 port;
        qint64 localPort;
        NotebookSetupError error;
        QString text;
    } cases[] = {
        {"*.x.org", 1, 1, NotebookSetupError::invalidHost("*.x.org"), "\u201C*.x.org\u201D is not a hostname."},
        {"x.org", 0, 1, NotebookSetupError::invalidPort(0), "0 is not a port."},
        {"x.org", 70000, 0, NotebookSetupError::invalidPort(70000), "70000 is not a port."},
        {"x.org", 80, -1, NotebookSetupError::invalidPort(-1), "-1 is not a port."},
        {"x.org", 80, 8888, NotebookSetupError::localPortTaken(8888), "Another tunnel already uses local port 8888."},
    };
    for (const auto& c : cases) {
        const auto error = setupErrorOf([&] { setup.addTunnel("t", c.host, c.port, c.localPort); });
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, c.error);
        EXPECT_EQ(error->errorDescription(), c.text);
    }
    EXPECT_EQ(setup.tunnels.size(), 1);
}

TEST(NotebookSetupTest, FolderNamesArePlainAndUnique)
{
    const std::pair<QString, QString> names[] = {
        {"Lab Data.raw", "Lab_Data_raw"}, {"...", "folder"}, {"__", "folder"}, {"caf\u00E9 x", "caf_x"},
        {QString(80, 'b'), QString(64, 'b')}, {"-a--b-", "a--b"},
    };
    for (const auto& [text, name] : names)
        EXPECT_EQ(NotebookSetup::sanitizedFolderName(text), name) << text.toStdString();

    QTemporaryDir dir;
    for (const char* sub : {"one/Data", "two/data", "three/Data", "Lab Data.raw"})
        ASSERT_TRUE(QDir().mkpath(dir.filePath(sub)));
    NotebookSetup setup;
    const auto lab = setup.addFolder(dir.filePath("Lab Data.raw") + "/");
    EXPECT_EQ(lab.name, "Lab_Data_raw");
    EXPECT_EQ(lab.path, QDir(dir.filePath("Lab Data.raw")).canonicalPath());
    EXPECT_EQ(setup.addFolder(dir.filePath("one/Data")).name, "Data");
    EXPECT_EQ(setup.addFolder(dir.filePath("two/data")).name, "data-2");
    EXPECT_EQ(setup.addFolder(dir.filePath("three/Data")).name, "Data-3");

    // The same folder again, also through a link, is the stored one.
    ASSERT_TRUE(QFile::link(dir.filePath("one/Data"), dir.filePath("alias")));
    const NotebookSetup before = setup;
    EXPECT_EQ(setup.addFolder(dir.filePath("alias")), before.folders[1]);
    EXPECT_EQ(setup, before);

    ASSERT_TRUE(setup.renameFolder(lab.id, "Lab Data.raw"));
    EXPECT_EQ(setup.folders[0].name, "Lab_Data_raw");
    ASSERT_TRUE(setup.renameFolder(lab.id, "DATA"));
    EXPECT_EQ(setup.folders[0].name, "DATA-4");

    EXPECT_EQ(NotebookSetup::resolvedURL(setup.folders[1]), setup.folders[1].path);
    ASSERT_TRUE(QDir(dir.filePath("one")).removeRecursively());
    EXPECT_EQ(NotebookSetup::resolvedURL(setup.folders[1]), std::nullopt);
}

TEST(NotebookSetupTest, JSONIsSortedCompactAndStrict)
{
    NotebookSetup setup;
    setup.folders.append({QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")), "data", "/srv/data",
                          QByteArray("\x01\x02")});
    setup.packages = {"numpy"};
    setup.hosts = {"pypi.org"};
    setup.tunnels.append({QUuid::fromString(QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7")), "db", "db.local", 5432, 15432});
    const QByteArray json = setup.toJSON();
    EXPECT_EQ(json,
              R"({"folders":[{"bookmark":"AQI=","id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"data","path":"\/srv\/data"}],)"
              R"("hosts":["pypi.org"],"packages":["numpy"],)"
              R"("tunnels":[{"host":"db.local","id":"7C9E6679-7425-40DE-944B-E07FC1F90AE7","localPort":15432,"name":"db","port":5432}]})");
    EXPECT_EQ(NotebookSetup::fromJSON(json), setup);

    const char* unreadable[] = {
        R"({"folders":[],"packages":[],"hosts":[]})",
        R"({"folders":[],"packages":[],"hosts":[],"tunnels":[{"host":"h","id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","name":"n","port":1}]})",
        R"({"folders":[{"id":"nope","name":"n","path":"/p"}],"packages":[],"hosts":[],"tunnels":[]})",
        R"({"folders":[],"packages":[1],"hosts":[],"tunnels":[]})",
        R"({"folders":[],"packages":[],"hosts":[],"tunnels":[{"host":"h","id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","name":"n","port":1.5,"localPort":2}]})",
        "[]",
    };
    for (const char* text : unreadable)
        EXPECT_EQ(NotebookSetup::fromJSON(text), std::nullopt) << text;
    const auto lower = NotebookSetup::fromJSON(
        R"({"folders":[{"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"n","path":"/p","extra":1}],"packages":[],"hosts":[],"tunnels":[],"more":true})");
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->folders[0].bookmark, std::nullopt);
}

} // namespace
} // namespace keldra
