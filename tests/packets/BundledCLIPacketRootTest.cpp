/*
 * Each lookup starts a real child process and checks which answers, exit statuses and time limits
 * yield a packet root and which yield nothing. The tool helper lays out the program and its
 * scripted scenario in one folder, and lookUp hands that path to a resolver and waits for its
 * task. Since every lookup rewrites the same two files, they have to run one after another.
 */
#include "packets/BundledCLIPacketRoot.h"

#include "support/RunTask.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <csignal>
#include <cerrno>

namespace keldra {
namespace {

using namespace std::chrono_literals;

// The stand-in tool copied into a folder of its own, with the scenario beside it.
class BundledCLIPacketRootTest : public ::testing::Test {
protected:
    // The argument is raw JSON that is placed unquoted into the scenario, so it must be a complete
    // value such as "{}".
    QString tool(const QByteArray& packetRoot)
    {
        const QString path = folder.filePath(QStringLiteral("keldra"));
        // QFile::copy refuses to overwrite, so the copy from an earlier lookup has to go first.
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(QStringLiteral(KELDRA_CLI_STANDIN), path));
        QFile scenario(folder.filePath(QStringLiteral("keldra-scenario.json")));
        EXPECT_TRUE(scenario.open(QIODevice::WriteOnly));
        scenario.write("{\"packetRoot\":" + packetRoot + "}");
        return path;
    }

    std::optional<PacketRootInfo> lookUp(const QByteArray& packetRoot, std::chrono::milliseconds timeout = 10s)
    {
        const BundledCLIPacketRoot resolver([path = tool(packetRoot)] { return std::optional(path); }, timeout, 200ms);
        return test::runTask(resolver.packetRoot(checkout.path()));
    }

    QTemporaryDir folder;
    QTemporaryDir checkout;
};

TEST_F(BundledCLIPacketRootTest, TheToolsAnswerIsTheRootOnlyWhenItSucceeds)
{
    const auto root = lookUp("{}");
    ASSERT_TRUE(root);
    // The canonical path is needed because the temporary folder may be reached through a symbolic
    // link, while the tool reports the resolved folder.
    EXPECT_EQ(root->root, QDir(checkout.path()).canonicalPath() + "/.keldra/packets") << "asked in the checkout folder";
    const QByteArray bare = R"({"root":"/r","source":"s","inRepo":false})";
    // The scenario holds the answer as a string, so the JSON text is encoded once more:
    // {"root":"/r"} becomes "{\"root\":\"/r\"}".
    const QByteArray quotedBare = nlohmann::json(bare.toStdString()).dump().c_str();
    const QByteArray quotedEnvelope = nlohmann::json(R"({"data":)" + bare.toStdString() + "}").dump().c_str();
    EXPECT_EQ(lookUp(R"({"answer":)" + quotedEnvelope + "}"), lookUp(R"({"answer":)" + quotedBare + "}"));
    // The same answer that is accepted with a successful exit counts for nothing with exit status
    // 1.
    EXPECT_EQ(lookUp(R"({"answer":)" + quotedBare + R"(,"exit":1})"), std::nullopt);
    EXPECT_EQ(lookUp(R"({"answer":""})"), std::nullopt);
    EXPECT_EQ(lookUp(R"({"answer":"not json"})"), std::nullopt);

    const BundledCLIPacketRoot missing([] { return std::optional<QString>(); });
    EXPECT_EQ(test::runTask(missing.packetRoot(checkout.path())), std::nullopt);
    const BundledCLIPacketRoot resolver([path = tool("{}")] { return std::optional(path); });
    EXPECT_EQ(test::runTask(resolver.packetRoot(checkout.path() + "/gone")), std::nullopt) << "cannot start there";
}

TEST_F(BundledCLIPacketRootTest, AToolThatIgnoresStopIsKilledAndReaped)
{
    for (const char* deaf : {"false", "true"}) {
        SCOPED_TRACE(deaf);
        const QString pidFile = folder.filePath(QStringLiteral("pid"));
        // A pid file left from the first round would end the loop below before it ran and hand
        // over the pid of a process already gone.
        QFile::remove(pidFile);
        const QByteArray scenario = R"({"hang":true,"deafToStop":)" + QByteArray(deaf) + R"(,"pidFile":")" + pidFile.toUtf8() + "\"}";
        // On a busy machine the tool may be stopped before it has written its pid: a longer limit
        // then.
        for (std::chrono::milliseconds limit = 300ms; !QFile::exists(pidFile) && limit <= 10s; limit *= 2)
            EXPECT_EQ(lookUp(scenario, limit), std::nullopt) << "answered at the limit";
        QFile written(pidFile);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const pid_t pid = written.readAll().toInt();
        // Text that isn't a number reads as 0, and kill with pid 0 would address the test's own
        // process group instead of the tool.
        ASSERT_GT(pid, 0);
        // Gone, not a zombie: kill(pid, 0) fails only once the child has been reaped.
        EXPECT_TRUE(test::waitUntil([&] { return ::kill(pid, 0) == -1 && errno == ESRCH; }));
    }
}

} // namespace
} // namespace keldra
