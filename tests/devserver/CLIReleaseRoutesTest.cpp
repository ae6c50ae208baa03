/*
 * Downloads the command-line tool's archive and its checksum list from a running DevServer on two
 * channels, and checks that the sum, the bytes and the unpacked executable agree.
 */
#include "devserver/Crypto.h"
#include "devserver/DevServer.h"

#include <httplib.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using keldra::devserver::DevServer;

namespace {

TEST(CLIReleaseRoutesTest, EachChannelServesTheToolWithSumsThatMatch)
{
    QTemporaryDir data;
    DevServer server(DevServer::Options{data.path().toStdString()});
    server.start();
    httplib::Client client("127.0.0.1", server.port());

    for (const char* channel : {"latest", "alpha"}) {
        SCOPED_TRACE(channel);
        const std::string base = std::string("/cli/") + channel + "/";
        const auto sums = client.Get(base + "SHA256SUMS");
        // A result is empty when no reply came, so it is asserted before it is dereferenced.
        ASSERT_TRUE(sums);
        ASSERT_EQ(sums->status, 200);
        const auto archive = client.Get(base + "keldra-x86_64-unknown-linux-gnu.tar.gz");
        ASSERT_TRUE(archive);
        ASSERT_EQ(archive->status, 200);
        const std::string digest = keldra::devserver::crypto::sha256Hex(archive->body);
        // Digest, two spaces and file name are searched as one text, which ties the sum to this
        // archive and not to another line of the list.
        EXPECT_NE(sums->body.find(digest + "  keldra-x86_64-unknown-linux-gnu.tar.gz\n"), std::string::npos) << sums->body;
        EXPECT_NE(sums->body.find("  keldra-aarch64-unknown-linux-gnu.tar.gz\n"), std::string::npos);
        EXPECT_EQ(client.Get(base + "keldra-x86_64-unknown-linux-gnu.tar.gz")->body, archive->body) << "the same bytes each time";

        // A new folder for each channel, so the tool unpacked from "latest" can't satisfy the
        // check for "alpha".
        QTemporaryDir unpacked;
        QFile file(unpacked.filePath(QStringLiteral("keldra.tar.gz")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(archive->body.data(), static_cast<qint64>(archive->body.size()));
        // Closing writes out the buffered bytes; tar is another process and could otherwise read a
        // short file.
        file.close();
        EXPECT_EQ(QProcess::execute(QStringLiteral("tar"), {QStringLiteral("-xzf"), file.fileName(), QStringLiteral("-C"), unpacked.path()}), 0);
        const QFileInfo tool(unpacked.filePath(QStringLiteral("keldra")));
        EXPECT_TRUE(tool.isFile() && tool.isExecutable()) << "the executable at the archive's top level";
    }
    EXPECT_EQ(client.Get("/cli/beta/SHA256SUMS")->status, 404);
    EXPECT_EQ(client.Get("/cli/latest/keldra-riscv64.tar.gz")->status, 404);
}

} // namespace
