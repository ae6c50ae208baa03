#include "support/MouseEvents.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/GlassCircleButton.h"
#include "ui/SystemColors.h"

#include <QHBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace keldra {
namespace {

GlassCircleLabel symbolFace(qreal scale = 1, GlassSurfaceStyle surface = GlassSurfaceStyle::glass)
{
    return {GlassCircleLabel::Symbol{"checkmark"}, SystemColors::accent(), scale, surface};
}

GlassCircleLabel textFace(const QString& text, qreal scale)
{
    return {GlassCircleLabel::Text{text}, SystemColors::label(), scale, GlassSurfaceStyle::white};
}

TEST(GlassCircleButtonTest, FacesSizeWithTheScaleButTextKeepsItsFontAndSideSpace)
{
    EXPECT_EQ(symbolFace(1).capsuleSize(), QSizeF(44, 44));
    EXPECT_EQ(symbolFace(1.5).capsuleSize(), QSizeF(66, 66));
    EXPECT_DOUBLE_EQ(symbolFace(1.5).symbolPointSize(), 25.5);
    EXPECT_EQ(textFace("", 1).capsuleSize(), QSizeF(44, 44));

    const QSizeF wide = textFace("Approve all", 1).capsuleSize();
    const QSizeF wideLarger = textFace("Approve all", 2).capsuleSize();
    EXPECT_GT(wide.width(), 44);
    EXPECT_EQ(wide.height(), 44);
    EXPECT_EQ(wideLarger.height(), 88);
    EXPECT_DOUBLE_EQ(wideLarger.width(), std::max(88.0, wide.width()));
}

TEST(GlassCircleButtonTest, ClicksCountInsideTheCapsuleOnly)
{
    GlassCircleButton button(symbolFace(), "Approve");
    button.resize(button.sizeHint());
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });

    const QRectF capsule = button.capsuleRect();
    test::click(button, capsule.center() + QPointF(0, capsule.height() / 2 - 3));
    EXPECT_EQ(clicks, 1);
    test::click(button, capsule.topLeft() + QPointF(2, 2));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button.accessibleName(), "Approve");
}

TEST(GlassCircleButtonTest, PressShrinksAndFadesTheFaceThenReturns)
{
    GlassCircleButton button(symbolFace(), "Approve");
    button.resize(button.sizeHint());
    const QPointF centre = button.capsuleRect().center();
    test::sendMouse(button, QEvent::MouseButtonPress, centre);
    ASSERT_TRUE(test::waitUntil([&] { return button.pressProgress() == 1.0; }));
    EXPECT_DOUBLE_EQ(button.faceScale(), 0.92);
    EXPECT_DOUBLE_EQ(button.faceOpacity(), 0.85);
    test::sendMouse(button, QEvent::MouseButtonRelease, centre);
    ASSERT_TRUE(test::waitUntil([&] { return button.pressProgress() == 0.0; }));
    EXPECT_DOUBLE_EQ(button.faceScale(), 1.0);
}

// Halfway through its 0.12 seconds the press has come as far as the ease-out curve says, both ways.
TEST(GlassCircleButtonTest, ThePressEasesOut)
{
    GlassCircleButton button(symbolFace(), "Approve");
    button.resize(button.sizeHint());
    const QPointF centre = button.capsuleRect().center();
    const qreal halfway = Easing::easeOut().valueForProgress(0.5);
    test::sendMouse(button, QEvent::MouseButtonPress, centre);
    auto* run = button.findChild<QVariantAnimation*>();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->duration(), 120);
    run->setCurrentTime(60);
    EXPECT_NEAR(button.pressProgress(), halfway, 1e-9);
    run->setCurrentTime(120);
    test::sendMouse(button, QEvent::MouseButtonRelease, centre);
    run->setCurrentTime(60);
    EXPECT_NEAR(button.pressProgress(), 1 - halfway, 1e-9);
}

TEST(GlassCircleButtonTest, InsideADisabledContainerNothingRuns)
{
    QWidget container;
    auto* button = new GlassCircleButton(symbolFace(), "Approve", &container);
    button->resize(button->sizeHint());
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    container.setEnabled(false);
    test::click(*button, button->capsuleRect().center());
    EXPECT_EQ(clicks, 0);
}

TEST(GlassCircleButtonTest, Screenshots)
{
    test::LightAndDark shots;
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        QWidget row;
        row.setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(&row);
        layout->addWidget(new GlassCircleButton(symbolFace(1, GlassSurfaceStyle::glass), "Approve"));
        layout->addWidget(new GlassCircleButton(symbolFace(1.5, GlassSurfaceStyle::white), "Approve"));
        layout->addWidget(new GlassCircleButton(textFace("Later", 1), "Later"));
        row.resize(row.sizeHint());
        shots.of(dark) = test::takeScreenshot(row, dark ? "glass-buttons-dark" : "glass-buttons-light");
    }
    EXPECT_TRUE(test::drawnInLightAndDark(shots));
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
