/*
 * Checks the small value types a session is described with, mostly without starting anything:
 * notebook ids turned into folder paths, the environment record read back from disk, the shares
 * and tunnels of a setup, and the texts of end reasons. Bad input is reported in three ways.
 * Asking for a path throws a FileError, reading a record or a raw text gives nullopt, and a setup
 * is built as it stands and names its trouble through problem().
 */
#include <sandcell/FileError.h>
#include <sandcell/KernelSessionSetup.h>
#include <sandcell/NotebookFolders.h>
#include <sandcell/SessionEndReason.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace sandcell {
namespace {

TEST(NotebookFoldersTest, OnlyPlainIdsBecomeFolders)
{
    // Every path ends in a slash, so callers append a file name directly, as the record test below
    // does with environment.json.
    const NotebookFolders folders(QStringLiteral("/r"));
    EXPECT_EQ(folders.work("abc"), "/r/abc/work/");
    EXPECT_EQ(folders.out("abc"), "/r/abc/out/");
    EXPECT_EQ(folders.environment("abc"), "/r/abc/env/");
    EXPECT_EQ(folders.folder(QString(64, u'A')), "/r/" + QString(64, u'A') + "/");
    EXPECT_EQ(folders.folder("Nb-1_x"), "/r/Nb-1_x/");
    // 64 characters pass above and 65 fail here. Letters, digits, hyphen and underscore are
    // accepted above, while dots, spaces, slashes, a non-ASCII letter and a trailing line break
    // are refused, so an id cannot climb out of the root.
    const QString refused[] = {"", QString(65, u'a'), "a.b", "a b", "a/b", "..", QStringLiteral("caf\u00e9"), "a\r\n"};
    for (const QString& id : refused) {
        try {
            folders.out(id);
            // Reached only when out() returned a path; an exception of another type leaves the
            // test and fails it as well.
            ADD_FAILURE() << id.toStdString();
        } catch (const FileError& error) {
            EXPECT_EQ(error.code(), FileError::Code::invalidFileName);
        }
    }
}

TEST(NotebookFoldersTest, ReadsTheEnvironmentRecordOrNothing)
{
    QTemporaryDir root;
    const NotebookFolders folders(root.path());
    // The notebook has no folder yet, and that reads as no record rather than as an error.
    EXPECT_EQ(folders.readEnvironment("nb"), std::nullopt);
    ASSERT_TRUE(QDir().mkpath(folders.environment("nb")));
    // Truncate matters because the same file is rewritten for each text: a shorter one would
    // otherwise keep the tail of the last. Closing flushes the bytes before they are read back.
    const auto readWith = [&](const QByteArray& text) {
        QFile file(folders.environment("nb") + "environment.json");
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        return folders.readEnvironment("nb");
    };
    // The fraction .25 is exact in binary, so the round trip can be compared for equality, and 10
    // << 30 is 10737418240, which would not fit in 32 bits.
    const NotebookFolders::Environment built{"2025.1", 760000000.25, quint64{10} << 30};
    EXPECT_EQ(readWith(built.encoded()), built);
    EXPECT_EQ(readWith(R"({"runtimeVersion":"v","createdAt":1.5,"quotaBytes":7,"more":[]})"),
              (NotebookFolders::Environment{"v", 1.5, 7}));
    // In turn: a date as text where a number is needed, a missing quota, a negative quota and text
    // that is no JSON. Unlike the unknown key above, each voids the whole record.
    const QByteArray broken[] = {R"({"runtimeVersion":"v","createdAt":"2025-01-01","quotaBytes":7})",
                                 R"({"runtimeVersion":"v","createdAt":1})", R"({"runtimeVersion":"v","createdAt":1,"quotaBytes":-1})",
                                 "not json"};
    for (const QByteArray& text : broken)
        EXPECT_EQ(readWith(text), std::nullopt) << text.toStdString();
    // An id that makes out() throw gives nullopt here, so a reader needs no catch for it.
    EXPECT_EQ(folders.readEnvironment("../nb"), std::nullopt);
}

TEST(KernelSessionSetupTest, RefusesNamesAndPortsTheMachineCannotTake)
{
    EXPECT_EQ(KernelSessionSetup::tunnelSocketPath(5432), "/tmp/keldra-tunnel-5432.sock");
    EXPECT_EQ(KernelSessionSetup::empty(), (KernelSessionSetup{{}, {}, {}, std::nullopt}));
    const KernelSessionSetup::Share a{"a", "/x"}, b{"b", "/y"};
    // Equality depends on order: the same two shares swapped make a different setup.
    EXPECT_NE((KernelSessionSetup{{a, b}, {}, {}, {}}), (KernelSessionSetup{{b, a}, {}, {}, {}}));

    // Share names follow the limits of notebook ids and must be unique. A tunnel's first port must
    // lie in 1 to 65535, with 3128 refused as well, but it may repeat. Its last port is not judged
    // here: 0, 70000 and -1 all pass.
    const struct {
        std::vector<KernelSessionSetup::Share> shares;
        std::vector<KernelSessionSetup::Tunnel> tunnels;
        bool usable;
    } cases[] = {
        {{{"data_1-x", "/a"}, {QString(64, u'd'), "/b"}}, {{5432, "db.local", 5432}, {8080, "127.0.0.1", 80}}, true},
        {{{"", "/a"}}, {}, false},
        {{{QString(65, u'd'), "/a"}}, {}, false},
        {{{"../etc", "/a"}}, {}, false},
        {{{"a b", "/a"}}, {}, false},
        {{{"same", "/a"}, {"same", "/b"}}, {}, false},
        {{}, {{0, "h", 80}}, false},
        {{}, {{65536, "h", 80}}, false},
        {{}, {{8080, "h", 0}, {8081, "h", 70000}, {8082, "h", -1}}, true},
        {{}, {{3128, "h", 80}}, false},
        {{}, {{8080, "h", 80}, {8080, "g", 81}}, true},
    };
    for (const auto& c : cases) {
        const KernelSessionSetup setup{c.shares, {}, c.tunnels, std::nullopt};
        EXPECT_EQ(!setup.problem().has_value(), c.usable) << setup.problem().value_or("usable").toStdString();
    }
}

TEST(SessionEndReasonTest, ReadsOnlyItsOwnTexts)
{
    EXPECT_EQ(sessionEndReasonFromRaw("crash"), SessionEndReason::crash);
    EXPECT_EQ(toRaw(SessionEndReason::reset), "reset");
    // Matching is exact, case included, and an unknown text gives nullopt instead of a default
    // reason.
    EXPECT_EQ(sessionEndReasonFromRaw("Crash"), std::nullopt);
    EXPECT_EQ(sessionEndReasonFromRaw(""), std::nullopt);
}

} // namespace
} // namespace sandcell
