/*
 * Checks the application-wide style against the styles it wraps: icons and scroll bars pixel by
 * pixel against plain Fusion's, and disabled menu text against the palette's faint colour. Two
 * tests install the style into the running application and set the earlier one again by name; the
 * others give a local ApplicationStyle to single widgets. A Fusion proxy that counts its scroll
 * bar draws tells a copied picture from a fresh one, which pixels alone can't show.
 */
#include "ui/ApplicationStyle.h"

#include "ui/Appearance.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

#include <memory>

namespace keldra {
namespace {

// The image format plugins mapped into this process now.
QSet<QByteArray> loadedImagePlugins()
{
    // On Linux this lists every mapping of the process with its path last, so a loaded plugin
    // shows as a line naming its library. Where it can't be opened, the set is empty.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QSet<QByteArray> plugins;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        // A library is usually mapped in several segments, one line each, and the set keeps its
        // file name once: a path ending in "/imageformats/libqsvg.so" gives "libqsvg.so".
        if (line.contains("/imageformats/"))
            plugins.insert(line.mid(line.lastIndexOf('/') + 1));
    }
    return plugins;
}

QImage pixelsOf(const QIcon& icon, int size)
{
    // The ratio of 1.0 makes size a count of real pixels whatever the screen's scale, and the
    // common format lets two images be compared by their pixels alone.
    return icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

// A menu bar takes its extension button's icon as it is made: the first window's, before it paints.
TEST(ApplicationStyleTest, TheMenuBarsIconsOpenNoImagePluginAndLookAsTheStylesOwn)
{
    // Taken before anything else, since installing the style, making the menu bar and asking for
    // the icons could each map a plugin.
    const QSet<QByteArray> before = loadedImagePlugins();
    // The application owns its style and may delete it when another is set, so the name is kept
    // and the style made anew from it at the end.
    const QString previous = QApplication::style()->name();
    ApplicationStyle::install();
    const QStyle* style = QApplication::style();
    auto bar = std::make_unique<QMenuBar>();
    const QIcon horizontal = style->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    const QIcon vertical = style->standardIcon(QStyle::SP_ToolBarVerticalExtensionButton);
    QStyleOption rightToLeft;
    rightToLeft.direction = Qt::RightToLeft;
    const QIcon mirrored = style->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &rightToLeft);
    // This has to come before Fusion's own icons are made below, as those may load a plugin
    // themselves.
    EXPECT_EQ(loadedImagePlugins(), before);

    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const struct {
        const QIcon& icon;
        QStyle::StandardPixmap standard;
        const QStyleOption* option;
    } cases[] = {{horizontal, QStyle::SP_ToolBarHorizontalExtensionButton, nullptr},
                 {vertical, QStyle::SP_ToolBarVerticalExtensionButton, nullptr},
                 {mirrored, QStyle::SP_ToolBarHorizontalExtensionButton, &rightToLeft}};
    for (const auto& c : cases) {
        ASSERT_FALSE(c.icon.isNull()) << c.standard;
        const QIcon own = fusion->standardIcon(c.standard, c.option);
        for (const int size : {8, 16, 32})
            EXPECT_EQ(pixelsOf(c.icon, size), pixelsOf(own, size))
                << c.standard << " at " << size;
    }
    // Without this, a direction that was ignored by both styles would go unnoticed, for the icons
    // compared above would still be equal.
    EXPECT_FALSE(horizontal.pixmap(16).toImage() == mirrored.pixmap(16).toImage());
    // The bar goes before the style it was made under is replaced.
    bar.reset();
    QApplication::setStyle(previous);
}

// The user's choice of style stays the one the program draws with.
TEST(ApplicationStyleTest, GoesOverTheStyleTheApplicationChose)
{
    const QString previous = QApplication::style()->name();
    // A style other than Fusion is chosen first, so a wrapper that brought Fusion along regardless
    // would fail below.
    QApplication::setStyle(QStringLiteral("Windows"));
    ApplicationStyle::install();
    const auto* installed = qobject_cast<const QProxyStyle*>(QApplication::style());
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(installed->baseStyle()->name().toLower(), QStringLiteral("windows"));
    QApplication::setStyle(previous);
}

// Fusion, counting the scroll bars it draws.
class ScrollBarCountingStyle : public QProxyStyle {
public:
    ScrollBarCountingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int drawn = 0;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        // The function is const, so the count is raised through a cast; that is allowed because
        // the objects of this class are made non-const.
        if (control == CC_ScrollBar)
            ++const_cast<ScrollBarCountingStyle*>(this)->drawn;
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
};

// The state a scroll bar is put in for one comparison. The value has to lie between 0 and maximum,
// or QScrollBar would clamp it.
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
    // The range goes before the value: a new bar runs from 0 to 99, so a value of 2500 set first
    // would be cut to 99.
    bar.setRange(0, shape.maximum);
    bar.setPageStep(shape.page);
    bar.setValue(shape.value);
    bar.setEnabled(shape.enabled);
}

// At rest a bar shows what the style draws for it, drawn again only when something it shows
// changed (the value, the range, the size, whether it is enabled); a second bar that looks the same
// takes the same picture.
TEST(ApplicationStyleTest, ScrollBarsAtRestAreCopiedUntilWhatTheyShowChanges)
{
    // The ranges give both a long and a short handle: with a page of 394, a maximum of 58 lets it
    // fill 394 / 452 of the groove, about 87%, and one of 5000 only 394 / 5394, about 7%. The
    // other cases are a bar at its far end, a disabled one and a horizontal one.
    const Bar bars[] = {
        {Qt::Vertical, QSize(14, 394), 58, 394, 0, true},
        {Qt::Vertical, QSize(14, 394), 5000, 394, 2500, true},
        {Qt::Vertical, QSize(14, 200), 5000, 200, 5000, true},
        {Qt::Vertical, QSize(14, 394), 58, 394, 0, false},
        {Qt::Horizontal, QSize(300, 14), 900, 300, 120, true},
    };
    for (const Bar& shape : bars) {
        auto* counting = new ScrollBarCountingStyle;
        // The proxy takes ownership of the counting style, so counting is valid only while style
        // lives. Both styles are declared before the bars and so outlive them, as a widget doesn't
        // own the style set on it.
        ApplicationStyle style(counting);
        ScrollBarCountingStyle plainStyle;
        QScrollBar plain(shape.orientation);
        QScrollBar kept(shape.orientation);
        QScrollBar twin(shape.orientation);
        setUpBar(plain, plainStyle, shape);
        setUpBar(kept, style, shape);
        setUpBar(twin, style, shape);
        const QImage expected = plain.grab().toImage();
        EXPECT_EQ(kept.grab().toImage(), expected) << shape.maximum << " at " << shape.value;
        EXPECT_EQ(kept.grab().toImage(), expected);
        EXPECT_EQ(twin.grab().toImage(), expected);
        // Three grabs of two bars cost a single draw by the base style.
        EXPECT_EQ(counting->drawn, 1);

        // Each change from here on adds one draw: the value makes it 2, the size 3 and the enabled
        // state 4. A value of 0 moves to 10 and another one to 0, so it differs in every case.
        kept.setValue(shape.value == 0 ? 10 : 0);
        plain.setValue(kept.value());
        EXPECT_EQ(kept.grab().toImage(), plain.grab().toImage());
        EXPECT_EQ(counting->drawn, 2);
        kept.resize(shape.size + QSize(2, 2));
        plain.resize(kept.size());
        EXPECT_EQ(kept.grab().toImage(), plain.grab().toImage());
        EXPECT_EQ(counting->drawn, 3);
        kept.setEnabled(!shape.enabled);
        kept.grab();
        EXPECT_EQ(counting->drawn, 4);
    }
}

// A hovered or pressed bar shows that part lit: the style draws it each time.
TEST(ApplicationStyleTest, AScrollBarUnderThePointerIsDrawnByTheStyle)
{
    auto* counting = new ScrollBarCountingStyle;
    ApplicationStyle style(counting);
    QScrollBar bar(Qt::Vertical);
    setUpBar(bar, style, {Qt::Vertical, QSize(14, 394), 5000, 394, 2500, true});
    QImage canvas(bar.size(), QImage::Format_ARGB32_Premultiplied);
    for (const QStyle::State lit : {QStyle::State_MouseOver, QStyle::State_Sunken}) {
        QStyleOptionSlider option;
        // No pointer is over the bar here, so the option is filled from the widget and the lit
        // state added by hand.
        option.initFrom(&bar);
        option.rect = bar.rect();
        option.maximum = 5000;
        option.pageStep = 394;
        option.state |= lit;
        option.activeSubControls = QStyle::SC_ScrollBarSlider;
        const int before = counting->drawn;
        for (int time = 0; time < 2; ++time) {
            QPainter painter(&canvas);
            style.drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, &bar);
        }
        // Two paints with the same option must cost two draws; a bar at rest would have its second
        // one copied.
        EXPECT_EQ(counting->drawn, before + 2) << lit;
    }
}

// A disabled menu item in the dark appearance shows its faint ink alone, no light copy under it.
TEST(ApplicationStyleTest, DisabledTextIsNotEtchedInTheLightColour)
{
    // In the dark appearance a light etched copy would stand out as the lightest pixels of the
    // picture.
    Appearance::shared().setOverride(true);
    ApplicationStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    QMenu menu;
    menu.setStyle(&style);
    menu.addAction(QStringLiteral("Check for Updates\u2026"))->setEnabled(false);
    // The menu is never shown, so it is polished and sized by hand before it is rendered.
    menu.ensurePolished();
    menu.resize(menu.sizeHint());
    QImage image(menu.size(), QImage::Format_ARGB32);
    menu.render(&image);
    int lightest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            lightest = std::max(lightest, QColor(image.pixel(x, y)).lightness());
    const QColor faint = menu.palette().color(QPalette::Disabled, QPalette::Text);
    // Lightness runs from 0 to 255. If the faint ink had 100, a lightest pixel of 108 would pass
    // and one of 109 fail.
    EXPECT_LE(lightest, faint.lightness() + 8);
    // Appearance is shared, so the override is taken back for the tests that follow.
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
