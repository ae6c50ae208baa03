/*
 * Settles how a mark looks once its form is known. Styled::make takes the form over and adds
 * colour, opacity, stroke, interpolation and symbol size, which small helpers read from the unit's
 * mark. An unusable setting is replaced by a default, so a bad value changes the look but does not
 * stop the mark from being made.
 */
#include "charts/Styled.h"

#include <cmath>

namespace keldra {

std::optional<QColor> chartColor(const std::optional<QString>& hex)
{
    if (!hex)
        return std::nullopt;
    const QStringView trimmed = trimmedChartBlanks(*hex);
    if (!trimmed.startsWith(u'#'))
        return std::nullopt;
    QString digits = trimmed.mid(1).toString();
    if (digits.size() == 3) {
        QString doubled;
        // Each digit is doubled, so #1af reads as #11aaff.
        for (const QChar c : digits)
            doubled.append(c).append(c);
        digits = doubled;
    }
    if (digits.size() != 6)
        return std::nullopt;
    // Checked by hand because toUInt also takes forms such as a leading plus sign, and its failure
    // value 0 would pass for black.
    for (const QChar c : digits)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return std::nullopt;
    // 11aaff splits into red 17, green 170 and blue 255.
    const uint rgb = digits.toUInt(nullptr, 16);
    return QColor::fromRgb(int((rgb >> 16) & 0xff), int((rgb >> 8) & 0xff), int(rgb & 0xff));
}

MarkStroke markStrokeStyle(const ChartUnitModel& unit)
{
    MarkStroke stroke;
    const std::optional<double>& width = unit.mark.strokeWidth;
    // A width or dash that is not a finite length draws nothing sensible: the defaults stand.
    if (width && std::isfinite(*width) && *width >= 0)
        stroke.width = *width;
    if (unit.mark.strokeDash) {
        bool usable = true;
        // One negative or infinite length rejects the whole pattern, since dropping it would shift
        // dashes and gaps.
        for (const double length : *unit.mark.strokeDash)
            usable = usable && std::isfinite(length) && length >= 0;
        if (usable)
            stroke.dash = *unit.mark.strokeDash;
    }
    return stroke;
}

MarkInterpolation markInterpolation(const ChartUnitModel& unit)
{
    const QString text = unit.mark.interpolate.value_or(QString());
    if (text == u"monotone")
        return MarkInterpolation::monotone;
    if (text == u"step" || text == u"step-after")
        return MarkInterpolation::stepAfter;
    if (text == u"step-before")
        return MarkInterpolation::stepBefore;
    return MarkInterpolation::linear;
}

double markOpacity(const VLMark& mark)
{
    const double opacity = mark.opacity.value_or(1);
    // NaN fails the finite test and gives 1 as well.
    return std::isfinite(opacity) && opacity >= 0 && opacity <= 1 ? opacity : 1;
}

QColor Styled::fixedColor(const ChartUnitModel& unit, const MarkColors& colors)
{
    if (const std::optional<QColor> own = chartColor(unit.mark.color))
        return *own;
    return unit.mark.type == VLMarkType::rule ? colors.rust : colors.accent;
}

Styled Styled::make(MarkForm content, const ChartUnitModel& unit, const ChartMarkDatum& datum, const ChartModel& model,
                    const MarkColors& colors)
{
    Styled styled;
    styled.content = std::move(content);
    // A series outranks a colour value when the datum has both; the fixed colour is used only when
    // it has neither.
    if (datum.series) {
        styled.foreground = MarkForeground{MarkForeground::Kind::bySeries, seriesLabel(model), *datum.series, 0, QColor()};
    } else if (!datum.colorValue) {
        styled.foreground = MarkForeground{MarkForeground::Kind::fixed, QString(), QString(), 0, fixedColor(unit, colors)};
    } else {
        styled.foreground = MarkForeground{MarkForeground::Kind::byValue, valueLabel(model), QString(), *datum.colorValue, QColor()};
    }
    styled.opacity = markOpacity(unit.mark);
    styled.stroke = markStrokeStyle(unit);
    styled.interpolation = markInterpolation(unit);
    // The condition groups as (not a line, or points on) ? 36 : 0, so only a line without points
    // has no symbol.
    styled.symbolSize = unit.mark.type != VLMarkType::line || unit.mark.point ? 36 : 0;
    return styled;
}

} // namespace keldra
