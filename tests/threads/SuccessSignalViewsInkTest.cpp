#include "support/Screenshot.h"
#include "threads/views/SuccessSignalPanel.h"
#include "threads/views/ThreadAddUpdateButton.h"
#include "threads/views/ThreadThumbsButtons.h"
#include "threads/views/ThreadUpdateNoteBanner.h"
#include "threads/views/ThreadUserUpdateCard.h"
#include "ui/Appearance.h"
#include "ui/GlassCircleButton.h"
#include "ui/Palette.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

namespace keldra::test {
namespace {

// How many pixels of the child's area are drawn in the colour, give or take a blend at a glyph's
// edge: close enough to tell the green accent from the other greens of the palette.
int pixelsInk(QWidget& view, const char* child, const QColor& colour)
{
    view.resize(view.sizeHint().expandedTo(QSize(360, 0)));
    const QImage image = takeScreenshot(view, QStringLiteral("ink-") + QLatin1String(child));
    auto* part = view.findChild<QWidget*>(child);
    const QRect area = part ? QRect(part->mapTo(&view, QPoint(0, 0)), part->size()) : view.rect();
    const qreal ratio = image.devicePixelRatio();
    const QRect scaled(area.topLeft() * ratio, area.size() * ratio);
    int count = 0;
    for (int y = scaled.top(); y <= scaled.bottom(); ++y) {
        for (int x = scaled.left(); x <= scaled.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int off = std::max({std::abs(pixel.red() - colour.red()), std::abs(pixel.green() - colour.green()),
                                      std::abs(pixel.blue() - colour.blue())});
            count += off <= 6 ? 1 : 0;
        }
    }
    return count;
}

// The colour of the icon's most opaque pixel: the tint a symbol was drawn in.
QColor iconTint(const QIcon& icon)
{
    const QImage image = icon.pixmap(QSize(26, 26)).toImage();
    QColor tint(0, 0, 0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).alpha() > tint.alpha())
                tint = image.pixelColor(x, y);
        }
    }
    tint.setAlpha(255);
    return tint;
}

// The panel's heading, the update's card and the banner draw in the green accent, in either
// appearance.
TEST(SuccessSignalViewsInkTest, DrawsInThePaletteRoles)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
        const char* child;
        std::function<QColor()> ink;
    };
    const SuccessSignalState up{QStringLiteral("ev-1"), SuccessSignalDirection::up, SuccessSignalTargetKind::timelineEvent,
                                QStringLiteral("ev-1"), std::nullopt};
    const Case cases[] = {
        {"panel heading",
         [up] { return std::make_unique<SuccessSignalPanel>(up, std::vector<SuccessSignalTarget>{}, [](auto, auto) {}, [] {}); },
         "signal-panel-title", &Palette::headingInk},
        {"update card",
         [] {
             return std::make_unique<ThreadUserUpdateCard>(APIThreadUserUpdate{"n1", "Called Dana", "", std::nullopt},
                                                           [] {});
         },
         "thread-user-update-label", &Palette::headingInk},
        {"note banner", [] { return std::make_unique<ThreadUpdateNoteBanner>(QStringLiteral("Q3 launch")); },
         "thread-update-banner-text", &Palette::headingInk},
    };
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (dark ? " dark" : " light"));
            const std::unique_ptr<QWidget> view = c.make();
            EXPECT_GT(pixelsInk(*view, c.child, c.ink()), 0) << hex(c.ink());
        }
    }
    Appearance::shared().setOverride(std::nullopt);
}

// Whether two colours differ by no more than a rounding of premultiplied alpha.
bool near(const QColor& a, const QColor& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())}) <= 2;
}

// The thumb given takes the green accent and the other the quiet ink; the add-update button's
// symbol and words are in the quiet ink.
TEST(SuccessSignalViewsInkTest, SymbolsTakeTheirRolesColours)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Appearance::shared().setOverride(dark);
        ThreadThumbsButtons thumbs(SuccessSignalDirection::up, ThreadThumbsButtons::Style::toolbar, [](auto) {});
        const QColor up = iconTint(thumbs.findChild<QToolButton*>("thread-thumb-up")->icon());
        EXPECT_TRUE(near(up, Palette::headingInk())) << hex(up);
        const QColor down = iconTint(thumbs.findChild<QToolButton*>("thread-thumb-down")->icon());
        EXPECT_TRUE(near(down, Palette::mutedInk())) << hex(down);

        ThreadAddUpdateButton add([] {});
        const QColor plus = iconTint(QIcon(add.findChild<QLabel*>("thread-update-plus")->pixmap()));
        EXPECT_TRUE(near(plus, Palette::mutedInk())) << hex(plus);
        EXPECT_EQ(hex(add.findChild<QLabel*>("thread-update-title")->palette().color(QPalette::WindowText)),
                  hex(Palette::mutedInk()));
    }
    Appearance::shared().setOverride(std::nullopt);
}

// The add-update button's label: the plus, or while an update is being started a spinner in its
// place, then "Add update" 6 points on, all inside the button and 4 points from its top and bottom.
TEST(SuccessSignalViewsInkTest, TheAddUpdateSpinnerTakesThePlusPlaceInsideTheButton)
{
    int clicks = 0;
    ThreadAddUpdateButton add([&] { ++clicks; });
    add.show();
    auto* button = add.findChild<QPushButton*>("thread-update-button");
    auto* title = add.findChild<QLabel*>("thread-update-title");
    ASSERT_TRUE(button && title);
    const struct {
        bool working;
        const char* shown;
        const char* hidden;
        int clicks;
    } cases[] = {{false, "thread-update-plus", "thread-update-spinner", 1}, {true, "thread-update-spinner", "thread-update-plus", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.working ? "working" : "idle");
        add.setWorking(c.working);
        QCoreApplication::processEvents();
        auto* mark = add.findChild<QWidget*>(c.shown);
        ASSERT_NE(mark, nullptr);
        EXPECT_TRUE(mark->isVisibleTo(&add));
        EXPECT_FALSE(add.findChild<QWidget*>(c.hidden)->isVisibleTo(&add));
        EXPECT_EQ(mark->parentWidget(), button) << "inside the hit area";
        EXPECT_EQ(title->x() - mark->geometry().right() - 1, 6);
        EXPECT_EQ(mark->x(), 0);
        EXPECT_EQ(std::min(mark->y(), title->y()), 4);
        EXPECT_EQ(button->height() - std::max(mark->geometry().bottom(), title->geometry().bottom()) - 1, 4);
        clicks = 0;
        button->click();
        EXPECT_EQ(clicks, c.clicks);
    }
}

// A glass thumb is a round glass button whose symbol is filled and in the green accent while given,
// and outlined in the deep ink otherwise.
TEST(SuccessSignalViewsInkTest, GlassThumbsTakeTheGreenAccentOnlyWhileGiven)
{
    struct Case {
        std::optional<SuccessSignalDirection> given;
        const char* upSymbol;
        std::size_t upTint;
        const char* downSymbol;
        std::size_t downTint;
    };
    const Case cases[] = {
        {std::nullopt, "hand.thumbsup", Palette::Entry::deepInk, "hand.thumbsdown", Palette::Entry::deepInk},
        {SuccessSignalDirection::up, "hand.thumbsup.fill", Palette::Entry::headingInk, "hand.thumbsdown",
         Palette::Entry::deepInk},
        {SuccessSignalDirection::down, "hand.thumbsup", Palette::Entry::deepInk, "hand.thumbsdown.fill",
         Palette::Entry::headingInk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.upSymbol);
        SCOPED_TRACE(c.downSymbol);
        ThreadThumbsButtons thumbs(std::nullopt, ThreadThumbsButtons::Style::glass, [](auto) {});
        thumbs.setDirection(c.given);
        const auto face = [&](const char* name) {
            auto* button = thumbs.findChild<GlassCircleButton*>(name);
            EXPECT_NE(button, nullptr);
            return button ? button->label() : GlassCircleLabel{};
        };
        const GlassCircleLabel up = face("thread-thumb-up");
        const GlassCircleLabel down = face("thread-thumb-down");
        EXPECT_EQ(std::get<GlassCircleLabel::Symbol>(up.content).name, QString::fromLatin1(c.upSymbol));
        EXPECT_EQ(std::get<GlassCircleLabel::Symbol>(down.content).name, QString::fromLatin1(c.downSymbol));
        for (const bool dark : {false, true}) {
            EXPECT_EQ(up.tint.resolve(dark), Palette::shared()[c.upTint].resolve(dark));
            EXPECT_EQ(down.tint.resolve(dark), Palette::shared()[c.downTint].resolve(dark));
        }
        EXPECT_EQ(up.surface, GlassSurfaceStyle::glass);
        EXPECT_EQ(up.scale, 1);
        EXPECT_EQ(thumbs.layout()->spacing(), 8);
    }
}

// A thumb in the toolbar is its symbol alone, given or not: nothing is drawn around the glyph, so
// the one given shows no panel or outline.
TEST(SuccessSignalViewsInkTest, AToolbarThumbIsItsSymbolOnNoPanel)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Appearance::shared().setOverride(dark);
        ThreadThumbsButtons thumbs(SuccessSignalDirection::up, ThreadThumbsButtons::Style::toolbar, [](auto) {});
        thumbs.resize(thumbs.sizeHint());
        const QImage image = takeScreenshot(thumbs, dark ? QStringLiteral("thread-thumbs-dark")
                                                         : QStringLiteral("thread-thumbs-light"));
        const qreal ratio = image.devicePixelRatio();
        auto* up = thumbs.findChild<QToolButton*>("thread-thumb-up");
        auto* down = thumbs.findChild<QToolButton*>("thread-thumb-down");
        ASSERT_TRUE(up->isChecked());
        // Between the two thumbs: what the row is drawn on.
        const QPoint gap((up->geometry().right() + down->geometry().left()) / 2, up->geometry().center().y());
        const QColor fill = image.pixelColor(gap * ratio);
        for (QToolButton* thumb : {up, down}) {
            SCOPED_TRACE(thumb->objectName().toStdString());
            const QRect area = thumb->geometry();
            // The 13-point glyph, centred, and a point of its edge's blend.
            const QRect glyph = QRect(QPoint(0, 0), QSize(15, 15)).translated(area.center() - QPoint(7, 7));
            const QRect bands[] = {
                QRect(area.left(), area.top(), area.width(), glyph.top() - area.top()),
                QRect(area.left(), glyph.bottom() + 1, area.width(), area.bottom() - glyph.bottom()),
                QRect(area.left(), glyph.top(), glyph.left() - area.left(), glyph.height()),
                QRect(glyph.right() + 1, glyph.top(), area.right() - glyph.right(), glyph.height()),
            };
            int drawn = 0;
            for (const QRect& band : bands)
                drawn += pixelsUnlike(image, QRect(band.topLeft() * ratio, band.size() * ratio), fill);
            EXPECT_EQ(drawn, 0) << hex(fill);
        }
    }
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra::test
