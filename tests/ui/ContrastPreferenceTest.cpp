/*
 * Checks how a value from the portal is read as a wish for more contrast, and how two settings
 * combine into one answer on a shared object. The change signal is counted to show that it follows
 * the combined answer and not each setter call.
 */
#include "ui/ContrastPreference.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

// The portal sends the contrast as an unsigned number; what else arrives states nothing.
TEST(ContrastPreferenceTest, OnlyTheNumbersZeroAndOneSaySomething)
{
    // The string "1" and the bool true could both be converted to 1, so these cases show that the
    // variant's type counts too.
    const struct {
        QVariant value;
        std::optional<bool> higher;
    } cases[] = {
        {QVariant(uint(1)), true},
        {QVariant(uint(0)), false},
        {QVariant(1), true},
        {QVariant(uint(2)), std::nullopt},
        {QVariant(QStringLiteral("1")), std::nullopt},
        {QVariant(true), std::nullopt},
        {QVariant(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContrastPreference::higherFromContrast(c.value), c.higher) << c.value.toString().toStdString();
}

TEST(ContrastPreferenceTest, EitherSettingAskingIsEnoughAndOnlyChangesAreSent)
{
    ContrastPreference& contrast = ContrastPreference::shared();
    int changes = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&contrast, &ContrastPreference::changed, [&changes] { ++changes; });
    // Five setter calls give two changes: the second turns the answer on, the next two leave it
    // on, and the last turns it off.
    contrast.setAppearanceContrast(false);
    contrast.setHighContrast(true);
    EXPECT_TRUE(contrast.increased());
    contrast.setAppearanceContrast(true);
    contrast.setHighContrast(std::nullopt);
    EXPECT_TRUE(contrast.increased());
    contrast.setAppearanceContrast(std::nullopt);
    EXPECT_FALSE(contrast.increased());
    EXPECT_EQ(changes, 2);
    // The shared object outlives this test, while the counting lambda refers to a local variable.
    QObject::disconnect(counting);
}

} // namespace
} // namespace keldra
