/*
 * Fills the font and colour tables that a MarkdownStyle carries, one slot per MarkdownRole. The
 * standard style is the starting point; the Charter fonts and the heading colours replace a whole
 * group of it, while the spacing modifier changes one field in place. The font lists are
 * positional, so a change to the order of the enum has to be made in them too.
 */
#include "ui/MarkdownStyle.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QFontDatabase>

namespace keldra {

namespace {

constexpr qreal standardBodySize = 14;
constexpr qreal calloutSize = 12;

QFont systemHeading(qreal factor)
{
    return Fonts::system(standardBodySize * factor, QFont::DemiBold);
}

} // namespace

QFont charterFont(QFont::Weight weight, qreal size)
{
    const bool bold = weight == QFont::Bold || weight == QFont::DemiBold || weight == QFont::Medium;
    return Fonts::named(bold ? QStringLiteral("Charter-Bold") : QStringLiteral("Charter-Roman"), size);
}

QFont monospacedFont(qreal size)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The size goes through Fonts::system, so whatever that does to a size holds for code as it
    // does for body text.
    font.setPointSizeF(Fonts::system(size).pointSizeF());
    return font;
}

MarkdownStyle MarkdownStyle::standard()
{
    MarkdownStyle style;
    const QFont body = Fonts::system(standardBodySize);
    QFont tableHeader = body;
    tableHeader.setWeight(QFont::DemiBold);
    // The factors scale 14, so heading1 is 28 and heading5 is 12.25.
    style.fonts = {systemHeading(2), systemHeading(1.5), systemHeading(1.25), systemHeading(1),
        systemHeading(0.875), systemHeading(0.85), body, monospacedFont(calloutSize), body, tableHeader, body, body, body};
    style.textColor = Palette::shared()[Palette::Entry::primaryText];
    return style;
}

MarkdownFontGroup CharterFontGroup::fonts() const
{
    QFont quote = Fonts::named(QStringLiteral("Charter-Italic"), 16);
    return {charterFont(QFont::Bold, 22), charterFont(QFont::Bold, 20), charterFont(QFont::Bold, 18),
        charterFont(QFont::Bold, 17), charterFont(QFont::Bold, 16), charterFont(QFont::Normal, 16),
        charterFont(QFont::Normal, 16), monospacedFont(calloutSize), quote, charterFont(QFont::Bold, 15),
        charterFont(QFont::Normal, 15), charterFont(QFont::Normal, 16), charterFont(QFont::Normal, 16)};
}

MarkdownForegroundGroup VantleHeadingStyleGroup::foregrounds() const
{
    // Starts with every slot empty, so the roles outside the loop get no colour of their own.
    MarkdownForegroundGroup group;
    for (const MarkdownRole role : {MarkdownRole::heading1, MarkdownRole::heading2, MarkdownRole::heading3,
             MarkdownRole::heading4, MarkdownRole::heading5, MarkdownRole::heading6})
        group[std::size_t(role)] = vantleGreen;
    return group;
}

void MarkdownComponentSpacingModifier::apply(MarkdownStyle& style) const
{
    if (spacing)
        style.componentSpacing = *spacing;
}

} // namespace keldra
