// The signed-in user's avatar: initials from the trimmed names, pictures only from web addresses,
// and the ring of the active avatar.

#include "window/views/MacAvatarView.h"

#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

// The id and email are the same for every profile. With both names blank the initials must be "?",
// so a "D" taken from the email address would show up as a failure.
AuthState::UserProfile profile(std::optional<QString> first, std::optional<QString> last,
                               std::optional<QString> picture = std::nullopt)
{
    return {QStringLiteral("u1"), std::move(first), std::move(last), QStringLiteral("dana@acme.io"), std::move(picture)};
}

TEST(MacAvatarViewTest, InitialsComeFromTheNamesAlone)
{
    struct Case {
        std::optional<AuthState::UserProfile> user;
        QString expected;
    };
    // "  dana" is trimmed and raised to "D", while a name of spaces alone counts as no name. The
    // emoji takes two UTF-16 units, so an initial cut after one QChar would break it in half.
    const std::vector<Case> cases = {
        {std::nullopt, "?"},
        {profile(QStringLiteral("  dana"), std::nullopt), "D"},
        {profile(QStringLiteral("dana"), QStringLiteral("reyes")), "DR"},
        {profile(QStringLiteral("   "), QStringLiteral("")), "?"},
        {profile(QStringLiteral("Émile"), QStringLiteral("\U0001F600x")), QStringLiteral("É\U0001F600")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacAvatarView::initials(c.user), c.expected) << c.expected.toStdString();
}

TEST(MacAvatarViewTest, OnlyWebAddressesArePictures)
{
    // The scheme is matched in either case and after trimming, and text without a scheme is
    // refused even when it looks like a host and path.
    const std::vector<std::pair<QString, bool>> cases = {
        {QStringLiteral("  HTTPS://example.com/a.png "), true}, {QStringLiteral("http://example.com/a.png"), true},
        {QStringLiteral("file:///etc/hostname"), false},        {QStringLiteral("data:image/png;base64,AA"), false},
        {QStringLiteral("example.com/a.png"), false},           {QStringLiteral("   "), false},
    };
    for (const auto& [text, loads] : cases)
        EXPECT_EQ(MacAvatarView::pictureURL(profile(std::nullopt, std::nullopt, text)).has_value(), loads)
            << text.toStdString();
    EXPECT_FALSE(MacAvatarView::pictureURL(std::nullopt));
}

TEST(MacAvatarViewTest, ATintedDiscAndTheActiveRing)
{
    Appearance::shared().setOverride(false);
    MacAvatarView avatar(32);
    avatar.setUser(profile(QStringLiteral("dana"), std::nullopt));
    // At a size of 32, the point (16, 1) lies at the middle of the top edge, where the ring runs,
    // and (16, 4) lies a little further in, on the disc.
    const QImage plain = test::takeScreenshot(avatar, QStringLiteral("avatar-initials"));
    avatar.setActive(true);
    const QImage ringed = test::takeScreenshot(avatar, QStringLiteral("avatar-active"));
    Appearance::shared().setOverride(std::nullopt);
    const QColor accent = QColor(0xB8, 0x55, 0x20);
    EXPECT_EQ(ringed.pixelColor(16, 1).rgb(), accent.rgb()) << test::hex(ringed.pixelColor(16, 1));
    EXPECT_NE(plain.pixelColor(16, 1).rgb(), accent.rgb());
    // The disc colour at (16, 4) is the reference, and some pixel of the central square must
    // differ from it.
    EXPECT_GT(test::pixelsUnlike(plain, QRect(8, 8, 16, 16), plain.pixelColor(16, 4)), 0) << "the initial is drawn";
}

} // namespace
} // namespace keldra
