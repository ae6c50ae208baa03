#include "platform/SoundSettings.h"

#include "support/RunTask.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::waitUntil;

// A PATH of one folder holding stand-ins for the settings programs, each writing its name and
// arguments, one a line, to "started" in that folder.
class SoundSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedPath = qgetenv("PATH");
        qputenv("PATH", folder.path().toUtf8());
    }
    void TearDown() override { qputenv("PATH", savedPath); }

    void install(const QString& program)
    {
        QFile script(folder.filePath(program));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"${0##*/}\" \"$@\" > \"${0%/*}/started.tmp\"\n"
                     "/bin/mv \"${0%/*}/started.tmp\" \"${0%/*}/started\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString started() const
    {
        QFile file(folder.filePath(QStringLiteral("started")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir folder;
    QByteArray savedPath;
};

TEST_F(SoundSettingsTest, StartsTheFirstInstalledSettingsProgramWithFixedArguments)
{
    struct Case {
        QStringList installed;
        QString started;
    };
    const Case cases[] = {
        {{QStringLiteral("gnome-control-center"), QStringLiteral("pavucontrol")}, "gnome-control-center\nsound\n"},
        {{QStringLiteral("pavucontrol")}, "pavucontrol\n"},
    };
    for (const Case& c : cases) {
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
        for (const QString& program : c.installed)
            install(program);
        ASSERT_TRUE(SoundSettings::open()) << c.started.toStdString();
        ASSERT_TRUE(waitUntil([&] { return !started().isEmpty(); }));
        EXPECT_EQ(started(), c.started);
        EXPECT_EQ(SoundSettings::launch()->program, folder.filePath(c.installed.first()));
    }
}

TEST_F(SoundSettingsTest, NothingStartsWithoutASettingsProgram)
{
    install(QStringLiteral("pavucontrol-qt"));
    EXPECT_EQ(SoundSettings::launch(), std::nullopt);
    EXPECT_FALSE(SoundSettings::open());
}

} // namespace
} // namespace keldra
