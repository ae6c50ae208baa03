// The foldable chat bar over a settings file of the test's own, as screens place it.

#include "app/MacWindowDefaults.h"
#include "chat/views/MacMinimizableChatBar.h"
#include "core/Defaults.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace keldra {
namespace {

// Each test gets its own fixture object, so the directory and the build count start afresh. Bars
// inside one test are tied together by the Defaults object they are given.
class MacMinimizableChatBarTest : public ::testing::Test {
protected:
    // The override sits in a shared object, so TearDown has to clear it or it would carry over
    // into the next test in the process.
    void SetUp() override { MotionPreference::shared().setOverride(true); }
    void TearDown() override { MotionPreference::shared().setOverride(std::nullopt); }

    // The default padding and offset are the first of the two placements that
    // ControlsSitWhereTheScreenAsks goes through. The content factory captures the fixture, so a
    // bar must not outlive its test; the tests keep their bars in locals.
    std::unique_ptr<MacMinimizableChatBar> makeBar(Defaults& defaults, double padding = 12,
                                                   QSizeF offset = QSizeF(-36, -3))
    {
        auto bar = std::make_unique<MacMinimizableChatBar>(defaults, padding, offset, [this](QWidget* parent) {
            // Counting calls of the factory is how the tests tell content that was never built
            // from content that was built and then removed.
            ++built_;
            auto* field = new QLineEdit(parent);
            field->setObjectName(QStringLiteral("compose"));
            field->setFixedHeight(40);
            return field;
        });
        bar->resize(420, 120);
        return bar;
    }

    static QAbstractButton* control(QWidget& bar, const char* name)
    {
        return bar.findChild<QAbstractButton*>(QString::fromLatin1(name));
    }

    // Where the control's visible shape is, in the bar's coordinates.
    static QRect shapeIn(QWidget& bar, QAbstractButton& button, QSize shape)
    {
        const QRect outer(button.mapTo(&bar, QPoint(0, 0)), button.size());
        // The shape sits inside the room its shadow takes; the room is even left and right.
        const int side = (outer.width() - shape.width()) / 2;
        // The 22 wide button has 5 pixels of room beneath it and the tab has none. In a widget 40
        // high the button's shape starts at 40 - 22 - 5 = 13, the tab's at 40 - 22 = 18.
        const int top = outer.height() - shape.height() - (shape.width() == 22 ? 5 : 0);
        return QRect(outer.topLeft() + QPoint(side, top), shape);
    }

    QTemporaryDir dir_;
    int built_ = 0;
};

// Folding one bar folds every bar on screen and builds none of their content; showing brings it
// back everywhere. Only the visible shape of a control takes clicks.
TEST_F(MacMinimizableChatBarTest, FoldingReachesEveryBar)
{
    Defaults defaults(dir_.filePath("defaults.json"));
    auto first = makeBar(defaults);
    auto second = makeBar(defaults);
    first->show();
    second->show();
    ASSERT_EQ(built_, 2);
    QAbstractButton* minimize = control(*first, "chat-bar-minimize");
    ASSERT_NE(minimize, nullptr);
    EXPECT_EQ(minimize->accessibleName(), QStringLiteral("Minimize chat"));
    EXPECT_EQ(minimize->toolTip(), QStringLiteral("Minimize chat"));

    // The corner lies inside the widget but outside the visible shape, so this click must leave
    // the bar open. The click on the centre then shows that the same button does work.
    QTest::mouseClick(minimize, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_FALSE(first->minimized());
    QTest::mouseClick(minimize, Qt::LeftButton, {}, minimize->rect().center());
    EXPECT_TRUE(mac_window_defaults::chatBarMinimized.read(defaults));
    for (auto* bar : {first.get(), second.get()}) {
        EXPECT_TRUE(bar->minimized());
        // For the first bar these two checks run before deferred deletions are flushed, so the
        // field must leave the bar at once, while the old button may linger until the flush.
        EXPECT_EQ(bar->content(), nullptr);
        EXPECT_EQ(bar->findChild<QLineEdit*>(), nullptr);
        // Runs the pending deleteLater deletions of all objects now; without it a discarded
        // control could still be found by its name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(control(*bar, "chat-bar-minimize"), nullptr);
        ASSERT_NE(control(*bar, "chat-bar-show"), nullptr);
    }
    EXPECT_EQ(built_, 2);

    QAbstractButton* show = control(*second, "chat-bar-show");
    EXPECT_EQ(show->accessibleName(), QStringLiteral("Show chat"));
    QTest::mouseClick(show, Qt::LeftButton, {}, QPoint(show->width() - 1, 1));
    EXPECT_TRUE(second->minimized());
    const QRect tab = shapeIn(*second, *show, QSize(52, 22));
    // QRect::bottomRight is the last pixel inside: for a tab starting at (x, y) it is (x + 51, y +
    // 21). The tab's lower corner therefore has to take the click that its upper corner just
    // refused.
    QTest::mouseClick(show, Qt::LeftButton, {}, show->mapFrom(second.get(), tab.bottomRight()));
    EXPECT_FALSE(mac_window_defaults::chatBarMinimized.read(defaults));
    EXPECT_NE(first->content(), nullptr);
    EXPECT_NE(second->content(), nullptr);
    // Two builds from the start plus one for each reopened bar: unfolding calls the factory again
    // and does not bring the old field back.
    EXPECT_EQ(built_, 4);
}

// The fold is the user's setting: a bar made later, or after a restart, starts folded and never
// builds its content.
TEST_F(MacMinimizableChatBarTest, TheFoldIsRememberedAcrossRestarts)
{
    {
        // The inner scope destroys the bar and then its Defaults, so the second Defaults below
        // learns of the fold from the file alone.
        Defaults defaults(dir_.filePath("defaults.json"));
        auto bar = makeBar(defaults);
        EXPECT_FALSE(bar->minimized());
        bar->setMinimized(true);
    }
    built_ = 0;
    Defaults restarted(dir_.filePath("defaults.json"));
    // A different padding and offset show that the remembered fold does not depend on where a bar
    // is placed.
    auto bar = makeBar(restarted, 16, QSizeF(-12, -11));
    bar->show();
    EXPECT_TRUE(bar->minimized());
    EXPECT_EQ(bar->content(), nullptr);
    EXPECT_EQ(built_, 0);
    EXPECT_NE(control(*bar, "chat-bar-show"), nullptr);
}

// Expanded: the button at the content's top-trailing corner moved by the offset, the padding
// below the content. Folded: the tab centred on the bottom edge.
TEST_F(MacMinimizableChatBarTest, ControlsSitWhereTheScreenAsks)
{
    Defaults defaults(dir_.filePath("defaults.json"));
    const struct {
        double padding;
        QSizeF offset;
    } screens[] = {{12, QSizeF(-36, -3)}, {16, QSizeF(-12, -11)}};
    for (const auto& screen : screens) {
        auto bar = makeBar(defaults, screen.padding, screen.offset);
        // The height from makeBar is replaced by the bar's own hint, because the exact padding
        // below the content is checked next.
        bar->resize(420, bar->sizeHint().height());
        bar->show();
        QApplication::processEvents();
        const QRect content = bar->content()->geometry();
        // QRect::bottom is the last row inside the rectangle. With a bar 100 high and a padding of
        // 12, the content must end at row 87, since 100 - 1 - 87 = 12.
        EXPECT_EQ(bar->height() - 1 - content.bottom(), int(screen.padding));
        const QRect button = shapeIn(*bar, *control(*bar, "chat-bar-minimize"), QSize(22, 22));
        // A negative width moves the button left and a negative height moves it up: with (-36, -3)
        // it ends 36 pixels before the content's right edge and starts 3 above its top.
        EXPECT_EQ(button.right(), content.right() + int(screen.offset.width()));
        EXPECT_EQ(button.top(), content.top() + int(screen.offset.height()));
        EXPECT_GE(button.top(), 0);

        bar->setMinimized(true);
        QApplication::processEvents();
        const QRect tab = shapeIn(*bar, *control(*bar, "chat-bar-show"), QSize(52, 22));
        EXPECT_EQ(tab.bottom(), bar->height() - 1);
        // The tolerance takes up integer rounding: in a bar 420 wide, a tab from 184 to 235
        // reports 209 as its centre, while 420 / 2 is 210.
        EXPECT_NEAR(tab.center().x(), bar->width() / 2, 1);
        // The fold is stored in the Defaults both passes share, so the next bar would otherwise
        // start folded and have no content to measure.
        bar->setMinimized(false);
    }
}

TEST_F(MacMinimizableChatBarTest, ControlsAreDrawnInThePalettesColours)
{
    Defaults defaults(dir_.filePath("defaults.json"));
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        for (const bool folded : {false, true}) {
            auto bar = makeBar(defaults);
            bar->setMinimized(folded);
            bar->resize(420, bar->sizeHint().height());
            bar->show();
            QApplication::processEvents();
            const QRect shape = folded ? shapeIn(*bar, *control(*bar, "chat-bar-show"), QSize(52, 22))
                                       : shapeIn(*bar, *control(*bar, "chat-bar-minimize"), QSize(22, 22));
            QImage image(bar->size(), QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds undefined pixels, so it is cleared before the bar paints over it.
            image.fill(Qt::transparent);
            bar->render(&image);
            // Beside the symbol, inside the outline.
            const QPoint inside(shape.center().x() - 8, shape.center().y());
            // Counted from the shape's left edge, the sample is column 10 - 8 = 2 in the button
            // and 25 - 8 = 17 in the tab.
            EXPECT_EQ(image.pixelColor(inside).rgb(), Palette::panelBackground().rgb())
                << (dark ? "dark" : "light") << (folded ? " tab" : " button");
            if (!folded) {
                // The chevron in the muted ink, centred on the button, pixel for pixel.
                const QPixmap chevron = Symbols::pixmap(QStringLiteral("chevron.down"), 10, Palette::mutedInk(), 1);
                QImage expected(chevron.size(), QImage::Format_ARGB32_Premultiplied);
                expected.fill(Palette::panelBackground());
                // The temporary painter ends with this statement, so the image can be read
                // afterwards. Drawing over the solid panel colour blends the soft edges as the bar
                // does.
                QPainter(&expected).drawPixmap(0, 0, chevron);
                // A 10 pixel symbol in a 22 pixel button leaves 12, which is 6 on each side.
                const QPoint corner = shape.topLeft() + QPoint(6, 6);
                // Differences are summed so that a mismatch gives one failure with a pixel count,
                // not one failure per pixel.
                int differing = 0;
                for (int y = 0; y < expected.height(); ++y)
                    for (int x = 0; x < expected.width(); ++x)
                        differing += image.pixelColor(corner + QPoint(x, y)).rgb() != expected.pixelColor(x, y).rgb();
                EXPECT_EQ(differing, 0) << (dark ? "dark" : "light") << " chevron";
            }
            bar->setMinimized(false);
        }
    }
    Appearance::shared().setOverride(std::nullopt);
}

TEST_F(MacMinimizableChatBarTest, Screenshots)
{
    Defaults defaults(dir_.filePath("defaults.json"));
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        for (const bool folded : {false, true}) {
            auto bar = makeBar(defaults);
            bar->setMinimized(folded);
            bar->show();
            QApplication::processEvents();
            // The name keeps the four pictures apart, for example chat-bar-folded-dark.
            const QImage image = test::takeScreenshot(
                *bar, QStringLiteral("chat-bar-%1-%2").arg(folded ? "folded" : "open", dark ? "dark" : "light"));
            EXPECT_FALSE(test::isBlank(image));
        }
    }
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
