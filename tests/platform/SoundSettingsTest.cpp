#include "platform/SoundSettings.h"

#include "support/RunTask.h"
#include "support/SettingsProgramStandIns.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::waitUntil;

TEST(SoundSettingsTest, StartsTheFirstInstalledSettingsProgramWithFixedArguments)
{
    struct Case {
        QStringList installed;
        QString started;
    };
    const Case cases[] = {
        {{QStringLiteral("gnome-control-center"), QStringLiteral("pavucontrol")}, "gnome-control-center\nsound\n"},
        {{QStringLiteral("pavucontrol")}, "pavucontrol\n"},
    };
    test::SettingsProgramStandIns programs;
    for (const Case& c : cases) {
        programs.clear();
        for (const QString& program : c.installed)
            ASSERT_TRUE(programs.install(program));
        ASSERT_TRUE(SoundSettings::open()) << c.started.toStdString();
        ASSERT_TRUE(waitUntil([&] { return !programs.started().isEmpty(); }));
        EXPECT_EQ(programs.started(), c.started);
        EXPECT_EQ(SoundSettings::launch()->program, programs.path(c.installed.first()));
    }
}

TEST(SoundSettingsTest, NothingStartsWithoutASettingsProgram)
{
    test::SettingsProgramStandIns programs;
    // A name that merely begins like a known program's must not match.
    ASSERT_TRUE(programs.install(QStringLiteral("pavucontrol-qt")));
    EXPECT_EQ(SoundSettings::launch(), std::nullopt);
    EXPECT_FALSE(SoundSettings::open());
}

} // namespace
} // namespace keldra
