/*
 * Pins the size, weight and family of each text role, and checks that a role hands out one shared
 * font object, even when several threads ask at once.
 */
#include "speech/TypeScale.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

using namespace keldra;

TEST(TypeScaleTest, EachRoleHasItsSizeAndWeight)
{
    const struct {
        const char* role;
        // A reference and not a copy, so the checks below read the shared fonts themselves.
        const QFont& font;
        int size;
        QFont::Weight weight;
    } cases[] = {
        {"largeTitle", TypeScale::largeTitle(), 34, QFont::Bold},
        {"title", TypeScale::title(), 22, QFont::DemiBold},
        {"headline", TypeScale::headline(), 17, QFont::DemiBold},
        {"body", TypeScale::body(), 17, QFont::Normal},
        {"callout", TypeScale::callout(), 16, QFont::Normal},
        {"caption", TypeScale::caption(), 12, QFont::Normal},
        {"caption2", TypeScale::caption2(), 11, QFont::Normal},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.font.pixelSize(), c.size) << c.role;
        EXPECT_EQ(c.font.weight(), c.weight) << c.role;
        // The family is compared with that of a default font, so the test holds whatever fonts the
        // machine has.
        EXPECT_EQ(c.font.family(), QFont().family()) << c.role;
        EXPECT_FALSE(c.font.italic()) << c.role;
    }
    EXPECT_EQ(TypeScale::body().pixelSize(), TypeScale::headline().pixelSize());
    EXPECT_NE(TypeScale::body().weight(), TypeScale::headline().weight());
    EXPECT_EQ(TypeScale::caption().pixelSize() - TypeScale::caption2().pixelSize(), 1);
}

TEST(TypeScaleTest, EveryUseGetsTheSameFontObject)
{
    std::array<const QFont*, 8> seen{};
    std::vector<std::thread> uses;
    // Each thread writes its own slot, so no lock is needed.
    for (const QFont*& font : seen)
        uses.emplace_back([&font] { font = &TypeScale::title(); });
    // The slots may only be read once each thread has ended.
    for (std::thread& use : uses)
        use.join();
    for (const QFont* font : seen)
        EXPECT_EQ(font, &TypeScale::title());
}
