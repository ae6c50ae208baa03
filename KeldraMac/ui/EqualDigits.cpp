/*
 * Lays out text so that the digits 0 to 9 take equal widths even in a font where they differ,
 * which keeps a changing number from shifting. EqualDigitsLine turns the missing width into letter
 * spacing; the functions in EqualDigits measure, draw and cut text through it, and the label and
 * item delegate build on those. Measuring and drawing share one layout, so the sizes asked for
 * match what is painted.
 */
#include "ui/EqualDigits.h"

#include "ui/Ellipsis.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace keldra {

namespace {

// Accepts an index past the end, which the line's constructor relies on when it looks one
// character ahead of the last and at the start of an empty text. Digits of other scripts do not
// count.
bool isEqualDigitAt(const QString& text, qsizetype i)
{
    // A digit carrying a mark stays whole: spacing it would split the cluster.
    return i >= 0 && i < text.size() && text[i] >= u'0' && text[i] <= u'9'
        && !(i + 1 < text.size() && text[i + 1].isMark());
}

// How much narrower each digit is than the widest, in the face without its own tracking.
std::array<qreal, 10> equalDigitSpares(QFont font)
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    const QFontMetricsF metrics(font);
    std::array<qreal, 10> advances{};
    for (int digit = 0; digit < 10; ++digit)
        advances[digit] = metrics.horizontalAdvance(QString(QChar(u'0' + digit)));
    const qreal widest = *std::max_element(advances.begin(), advances.end());
    // Advances of 5 for "1" and 8 for the widest digit give spares of 3 and 0.
    for (qreal& advance : advances)
        advance = widest - advance;
    return advances;
}

// The text on one line, each digit given its spare width as letter spacing: half of it after the
// character before (the lead, for the first) and the rest after the digit. The halves are whole
// 64ths, the text engine's unit, so that any two digits add up to exactly the same width.
class EqualDigitsLine {
public:
    EqualDigitsLine(const QFont& font, const QString& text)
        : layout_(text, font)
    {
        const std::array<qreal, 10> spares = equalDigitSpares(font);
        const auto spare = [&](qsizetype i) { return isEqualDigitAt(text, i) ? spares[text[i].unicode() - u'0'] : 0.0; };
        // Rounds half the spare down to a 64th: 3.05 gives floor(97.6) / 64, or 97/64.
        const auto before = [&](qsizetype i) { return std::floor(spare(i) * 32) / 64; };
        // A format's letter spacing replaces the font's own, so absolute tracking has to be added
        // back to it.
        const qreal tracking = font.letterSpacingType() == QFont::AbsoluteSpacing ? font.letterSpacing() : 0;
        QList<QTextLayout::FormatRange> ranges;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // For "11" with a spare of 3 per digit, the lead is 1.5, the first digit gets 3 - 1.5
            // + 1.5 = 3 and the last 3 - 1.5 + 0 = 1.5, which makes 6 in all. A character before a
            // digit gets that digit's first half.
            const qreal after = spare(i) - before(i) + before(i + 1);
            // Characters without extra width keep the layout font's own spacing.
            if (after == 0)
                continue;
            QTextCharFormat format;
            format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            format.setFontLetterSpacing(tracking + after);
            ranges.append({static_cast<int>(i), 1, format});
        }
        // Letter spacing goes after a character, so the first digit's leading half has no place in
        // the layout; width() and draw() add it.
        lead_ = before(0);
        layout_.setFormats(ranges);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(Qt::LeftToRight);
        layout_.setTextOption(option);
        layout_.beginLayout();
        line_ = layout_.createLine();
        layout_.endLayout();
    }

    qreal width() const { return line_.isValid() ? lead_ + line_.horizontalAdvance() : 0; }
    qreal ascent() const { return line_.isValid() ? line_.ascent() : 0; }
    qreal height() const { return line_.isValid() ? line_.height() : 0; }
    void draw(QPainter& painter, const QPointF& topLeft) const { layout_.draw(&painter, topLeft + QPointF(lead_, 0)); }

private:
    QTextLayout layout_;
    // Refers into layout_, so it is usable only while that lives and is not laid out again.
    QTextLine line_;
    qreal lead_ = 0;
};

} // namespace

namespace EqualDigits {

qreal width(const QFont& font, const QString& text)
{
    return EqualDigitsLine(font, text).width();
}

void draw(QPainter& painter, const QPointF& baseline, const QString& text)
{
    const EqualDigitsLine line(painter.font(), text);
    // The layout draws from its top left corner, so the ascent is taken off to put the text on the
    // given baseline.
    line.draw(painter, baseline - QPointF(0, line.ascent()));
}

void draw(QPainter& painter, const QRectF& rect, Qt::Alignment alignment, const QString& text)
{
    // Takes the painter's font, which must be set before the call. The alignment must already be
    // visual, as only its right and centre bits are tested across; nothing is clipped, so a text
    // wider than the rectangle runs over its edge.
    const EqualDigitsLine line(painter.font(), text);
    qreal x = rect.left();
    if (alignment & Qt::AlignRight)
        x = rect.right() - line.width();
    else if (alignment & Qt::AlignHCenter)
        x = rect.center().x() - line.width() / 2;
    qreal y = rect.top();
    if (alignment & Qt::AlignBottom)
        y = rect.bottom() - line.height();
    else if (alignment & Qt::AlignVCenter)
        y = rect.center().y() - line.height() / 2;
    line.draw(painter, QPointF(x, y));
}

QString elided(const QFont& font, const QString& text, qreal width)
{
    // Measures with equalised digits, so the cut agrees with what draw() will take up.
    return Ellipsis::elided(text, width, [&font](const QString& shown) { return EqualDigits::width(font, shown); });
}

} // namespace EqualDigits

EqualDigitsLabel::EqualDigitsLabel(const QString& objectName, const QFont& font, QWidget* parent)
    : QLabel(parent)
{
    setObjectName(objectName);
    setTextFormat(Qt::PlainText);
    setFont(font);
}

QSize EqualDigitsLabel::sizeHint() const
{
    const int inset = 2 * margin();
    const QMargins frame = contentsMargins();
    // Rounded up, as a width of 80.25 cut to 80 would lose part of the last character.
    return QSize(static_cast<int>(std::ceil(EqualDigits::width(font(), text()))),
               static_cast<int>(std::ceil(QFontMetricsF(font()).height())))
        + QSize(inset + frame.left() + frame.right(), inset + frame.top() + frame.bottom());
}

QSize EqualDigitsLabel::minimumSizeHint() const
{
    // Painting neither wraps nor elides, so a smaller label would cut the text off.
    return sizeHint();
}

void EqualDigitsLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Replaces QLabel's painting altogether, so the frame has to be drawn here.
    drawFrame(&painter);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    EqualDigits::draw(painter, area, QStyle::visualAlignment(layoutDirection(), alignment()), text());
}

void EqualDigitsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QWidget* widget = item.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The style's text area, less the margin it leaves inside it, as the standard item draws.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // Taken while the item still has its text, which a style may use to place the area.
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget).adjusted(margin, 0, -margin, 0);
    const QString text = item.text;
    // With the text emptied, the style draws the rest of the item, such as background and icon,
    // and the text is not painted twice.
    item.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    if (text.isEmpty())
        return;
    const QPalette::ColorGroup group = !(item.state & QStyle::State_Enabled) ? QPalette::Disabled
        : (item.state & QStyle::State_Active)                                 ? QPalette::Normal
                                                                              : QPalette::Inactive;
    // The view goes on using this painter for other items, so the font, pen and clip must not leak
    // out.
    painter->save();
    painter->setFont(item.font);
    painter->setPen(item.palette.color(group, item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setClipRect(area, Qt::IntersectClip);
    // Cuts at the end of the text, whatever elide mode the view has set.
    EqualDigits::draw(*painter, area, QStyle::visualAlignment(item.direction, item.displayAlignment),
                      EqualDigits::elided(item.font, text, area.width()));
    painter->restore();
}

QSize EqualDigitsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // The base hint already counts the plain text, so only the difference is added: 30 plain and
    // 32.4 equalised add 3. A negative difference never narrows the hint.
    const qreal extra = EqualDigits::width(item.font, item.text) - QFontMetricsF(item.font).horizontalAdvance(item.text);
    return QStyledItemDelegate::sizeHint(option, index) + QSize(static_cast<int>(std::ceil(std::max<qreal>(extra, 0))), 0);
}

} // namespace keldra
