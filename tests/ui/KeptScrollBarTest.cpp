/*
 * Puts a KeptScrollBar and a plain QScrollBar through the same states, compares their pictures and
 * counts the kept bar's drawings by the style. The count has to rise by one per change and stay
 * put when nothing changed.
 */
#include "ui/KeptScrollBar.h"

#include <QImage>
#include <QProxyStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <memory>

namespace keldra {
namespace {

// Fusion, counting the scroll bars it draws.
class ScrollBarCountingStyle : public QProxyStyle {
public:
    ScrollBarCountingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int drawn = 0;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        // Other complex controls pass through uncounted. The method is const, hence the cast to
        // raise the counter.
        if (control == CC_ScrollBar)
            ++const_cast<ScrollBarCountingStyle*>(this)->drawn;
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
};

struct Bar {
    Qt::Orientation orientation;
    QSize size;
    int maximum;
    int page;
    int value;
    bool enabled;
};

void setUpBar(QScrollBar& bar, QStyle& style, const Bar& shape)
{
    bar.setStyle(&style);
    bar.resize(shape.size);
    // The range goes before the value, which is clamped to it: with QScrollBar's initial maximum
    // of 99, a value of 2500 would end up as 99.
    bar.setRange(0, shape.maximum);
    bar.setPageStep(shape.page);
    bar.setValue(shape.value);
    bar.setEnabled(shape.enabled);
}

// At rest a kept bar shows what the style draws for it, drawing it again only when something it
// shows changed: the value, the range, the size or whether it is enabled.
TEST(KeptScrollBarTest, AtRestItCopiesWhatTheStyleDrewUntilWhatItShowsChanges)
{
    // The bars cover a handle at the start, in the middle and at the end of its range, a disabled
    // bar and a horizontal one.
    const Bar bars[] = {
        {Qt::Vertical, QSize(14, 394), 58, 394, 0, true},
        {Qt::Vertical, QSize(14, 394), 5000, 394, 2500, true},
        {Qt::Vertical, QSize(14, 200), 5000, 200, 5000, true},
        {Qt::Vertical, QSize(14, 394), 58, 394, 0, false},
        {Qt::Horizontal, QSize(300, 14), 900, 300, 120, true},
    };
    for (const Bar& shape : bars) {
        // Each bar has its own style, so the plain bar's drawings do not enter the kept bar's
        // count. Both styles are declared before the bars that use them and so outlive them.
        ScrollBarCountingStyle plainStyle;
        ScrollBarCountingStyle keptStyle;
        QScrollBar plain(shape.orientation);
        KeptScrollBar kept(shape.orientation);
        setUpBar(plain, plainStyle, shape);
        setUpBar(kept, keptStyle, shape);
        const QImage expected = plain.grab().toImage();
        EXPECT_EQ(kept.grab().toImage(), expected) << shape.maximum << " at " << shape.value;
        EXPECT_EQ(kept.grab().toImage(), expected);
        EXPECT_EQ(keptStyle.drawn, 1);

        // The new value has to differ from the old one, or nothing would be drawn again: a bar at
        // 0 goes to 10, one at 2500 goes to 0.
        kept.setValue(shape.value == 0 ? 10 : 0);
        plain.setValue(kept.value());
        EXPECT_EQ(kept.grab().toImage(), plain.grab().toImage());
        EXPECT_EQ(keptStyle.drawn, 2);
        kept.resize(shape.size + QSize(2, 2));
        plain.resize(kept.size());
        EXPECT_EQ(kept.grab().toImage(), plain.grab().toImage());
        EXPECT_EQ(keptStyle.drawn, 3);
        // Flipping the state makes this a change for the bar that began disabled too. Only the
        // count is checked here, as the plain bar is not switched along.
        kept.setEnabled(!shape.enabled);
        kept.grab();
        EXPECT_EQ(keptStyle.drawn, 4);
    }
}

} // namespace
} // namespace keldra
