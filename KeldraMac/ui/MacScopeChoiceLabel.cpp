/*
 * Turns one scope choice into menu text and a template icon and puts both on a QAction. An icon
 * request ends in menuIcon(), which looks the icon up by a key built from its three arguments and
 * composes it on a miss. The engine behind the icon keeps no pixels: it paints in image
 * coordinates, 27 or 8 wide and 16 high, scaled to the size requested. The cache is one map for
 * the whole process without a lock, so it belongs to the GUI thread.
 */
#include "ui/MacScopeChoiceLabel.h"

#include "ui/Symbols.h"

#include <QAction>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace keldra {

namespace {

constexpr qreal imageHeight = 16;
constexpr qreal box = 16;
// The dot ends at x = 6, so the box starts clear of it, and 11 + 16 gives the 27 of the wide
// image; change these together with imageSize().
constexpr qreal boxLeft = 11;
constexpr int scopeSymbolPointSize = 12;
constexpr char marksItselfProperty[] = "marksItsOwnChoice";

std::map<QString, QIcon>& cache()
{
    static std::map<QString, QIcon> icons;
    return icons;
}

// Draws the dot and symbol on demand at whatever size the menu asks, in the menu's text colour
// (the image is a template).
class ChoiceIconEngine : public QIconEngine {
public:
    ChoiceIconEngine(bool isSelected, std::optional<QString> symbol, bool hasIconColumn)
        : isSelected_(isSelected)
        , symbol_(std::move(symbol))
        , size_(MacScopeChoiceLabel::imageSize(hasIconColumn))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        // Read at paint time, so a cached icon is not tied to the palette in force when it was
        // composed.
        const QColor color = QGuiApplication::palette().color(
            mode == QIcon::Selected ? QPalette::HighlightedText : QPalette::Text);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / size_.width(), rect.height() / size_.height());
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
        if (isSelected_)
            painter->drawEllipse(QRectF(1, 5.5, 5, 5));
        if (symbol_) {
            const qreal dpr = std::max<qreal>(1, painter->device()->devicePixelRatioF());
            const QPixmap glyph = Symbols::pixmap(*symbol_, scopeSymbolPointSize, color, dpr * 2);
            const QSizeF glyphSize = glyph.deviceIndependentSize();
            // The source rectangle counts the glyph's own pixels, while the target is in image
            // coordinates.
            painter->drawPixmap(MacScopeChoiceLabel::symbolRect(glyphSize), glyph, glyph.rect());
        }
        painter->restore();
    }

    QSize actualSize(const QSize& requested, QIcon::Mode, QIcon::State) override
    {
        // Keeps the proportions: a 27 by 16 image asked for at 16 by 16 becomes 16 by 9.
        return size_.scaled(QSizeF(requested), Qt::KeepAspectRatio).toSize();
    }

    QPixmap pixmap(const QSize& requested, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(requested, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& requested, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        const QSize logical = actualSize(requested, mode, state);
        QPixmap result(logical * scale);
        // Set before the painter opens, so that paint() works in logical units: 27 by 16 at scale
        // 2 fills 54 by 32 pixels.
        result.setDevicePixelRatio(scale);
        result.fill(Qt::transparent);
        QPainter painter(&result);
        paint(&painter, QRect(QPoint(), logical), mode, state);
        return result;
    }

    QIconEngine* clone() const override { return new ChoiceIconEngine(*this); }

private:
    bool isSelected_;
    std::optional<QString> symbol_;
    QSizeF size_;
};

} // namespace

MacScopeChoiceLabel::MacScopeChoiceLabel(QString title, int count, bool isSelected, std::optional<QString> icon,
                                         bool hasIconColumn)
    : title_(std::move(title))
    , count_(count)
    , isSelected_(isSelected)
    , icon_(std::move(icon))
    , hasIconColumn_(hasIconColumn)
{
}

QString MacScopeChoiceLabel::text() const
{
    // Both values go in with one arg() call, so a title that itself contains "%2" is left as it
    // is.
    return QObject::tr("%1  %2").arg(title_, QString::number(count_));
}

QIcon MacScopeChoiceLabel::image() const
{
    // Without a column the symbol is dropped, as its box would start at 11, outside an image 8
    // wide.
    return menuIcon(isSelected_, hasIconColumn_ ? icon_ : std::nullopt, hasIconColumn_);
}

void MacScopeChoiceLabel::apply(QAction& action) const
{
    // Menu titles treat "&" as a mnemonic marker; the choice's name is shown as it is.
    action.setText(QString(text()).replace(u'&', QStringLiteral("&&")));
    action.setIcon(image());
    action.setIconVisibleInMenu(true);
    // Checkable comes first, because a checked state has no effect on an action that is not
    // checkable.
    action.setCheckable(isSelected_);
    action.setChecked(isSelected_);
    action.setProperty(marksItselfProperty, true);
}

bool MacScopeChoiceLabel::marksItself(const QAction& action)
{
    return action.property(marksItselfProperty).toBool();
}

QString MacScopeChoiceLabel::iconKey(bool isSelected, const std::optional<QString>& icon, bool hasIconColumn)
{
    const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    // A missing and an empty symbol share a key, such as "true||false"; both draw no symbol.
    return flag(isSelected) + u'|' + icon.value_or(QString()) + u'|' + flag(hasIconColumn);
}

QIcon MacScopeChoiceLabel::menuIcon(bool isSelected, const std::optional<QString>& icon, bool hasIconColumn)
{
    const QString key = iconKey(isSelected, icon, hasIconColumn);
    auto& icons = cache();
    if (const auto found = icons.find(key); found != icons.end())
        return found->second;
    std::optional<QString> symbol;
    // An unknown name still gets its own cache entry, but only the dot can appear in it.
    if (icon && !icon->isEmpty() && Symbols::exists(*icon))
        symbol = icon;
    QIcon image(new ChoiceIconEngine(isSelected, symbol, hasIconColumn));
    // Must precede the emplace: changing the icon afterwards would detach it from the cached copy.
    image.setIsMask(true);
    icons.emplace(key, image);
    return image;
}

const std::map<QString, QIcon>& MacScopeChoiceLabel::iconCache()
{
    return cache();
}

QRectF MacScopeChoiceLabel::symbolRect(QSizeF symbolSize)
{
    const qreal w = symbolSize.width();
    const qreal h = symbolSize.height();
    if (w <= 0 || h <= 0)
        return {};
    // A 20 by 10 symbol gets s = 0.8 and lands at (11, 4), 16 by 8; a 12 by 12 one keeps its size
    // at (13, 2).
    const qreal s = std::min({box / w, box / h, 1.0});
    return {boxLeft + (box - w * s) / 2, (imageHeight - h * s) / 2, w * s, h * s};
}

QSizeF MacScopeChoiceLabel::imageSize(bool hasIconColumn)
{
    return {hasIconColumn ? 27.0 : 8.0, imageHeight};
}

} // namespace keldra
