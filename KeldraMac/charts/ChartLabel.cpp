/*
 * Extracts the texts of an SVG together with their position, angle and style. collect feeds the
 * parser's events to a Collector, which keeps a stack of group transforms and the one text element
 * that is open; when that element ends, labelOf turns its attributes and combined transform into a
 * label. The events must arrive in document order, since a start pushes or opens what the matching
 * end pops or closes.
 */
#include "charts/ChartLabel.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>

namespace keldra {

namespace {

// A plain decimal number as written, without surrounding blanks; non-finite values are refused
// so that no position or size becomes infinite.
std::optional<double> labelNumber(const QString& text)
{
    if (text.isEmpty() || text.trimmed().size() != text.size())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QString> attributeOf(const ChartLabel::Collector::Attributes& attributes, const char* name)
{
    const auto it = attributes.find(QString::fromLatin1(name));
    if (it == attributes.end())
        return std::nullopt;
    return it->second;
}

// Weights from 600 up count as bold, as does the word "bold"; "bolder" does not.
bool isBoldWeight(const std::optional<QString>& weight)
{
    if (!weight)
        return false;
    if (*weight == QLatin1String("bold"))
        return true;
    bool ok = false;
    const qlonglong number = weight->toLongLong(&ok);
    return ok && weight->trimmed().size() == weight->size() && number > 599;
}

ChartLabel::Anchor anchorOf(const std::optional<QString>& anchor)
{
    if (anchor == QLatin1String("middle"))
        return ChartLabel::Anchor::middle;
    if (anchor == QLatin1String("end"))
        return ChartLabel::Anchor::end;
    return ChartLabel::Anchor::start;
}

ChartLabel labelOf(const QString& text, const ChartLabel::Collector::Attributes& attributes, const QTransform& transform)
{
    ChartLabel label;
    label.text = text;
    // "13px" gives 13; a missing, zero, negative or unreadable size such as "2em" gives 11.
    const auto fontSize = labelNumber(attributeOf(attributes, "font-size").value_or(QString()).remove(QLatin1String("px")));
    label.fontSize = fontSize && *fontSize > 0 ? *fontSize : 11;
    label.bold = isBoldWeight(attributeOf(attributes, "font-weight"));
    // The combined matrix carries the local origin to (dx, dy) and the direction of the baseline
    // to (m11, m12). For rotate(-90) that direction is (0, -1), so the angle is -π/2 and the text
    // runs upward on screen.
    label.point = QPointF(transform.dx(), transform.dy());
    label.angle = std::atan2(transform.m12(), transform.m11());
    label.anchor = anchorOf(attributeOf(attributes, "text-anchor"));
    label.color = attributeOf(attributes, "fill").value_or(QStringLiteral("#000000"));
    const auto opacity = labelNumber(attributeOf(attributes, "opacity").value_or(QString()));
    // An opacity outside 0 to 1 is replaced by 1, not clamped.
    label.opacity = opacity && *opacity >= 0 && *opacity <= 1 ? *opacity : 1;
    return label;
}

QTransform transformFunction(const QString& name, const std::vector<double>& numbers)
{
    const auto at = [&numbers](std::size_t i, double fallback) { return i < numbers.size() ? numbers[i] : fallback; };
    if (name == QLatin1String("translate"))
        return QTransform::fromTranslate(at(0, 0), at(1, 0));
    if (name == QLatin1String("rotate")) {
        const double radians = at(0, 0) * M_PI / 180;
        const double cos = std::cos(radians);
        const double sin = std::sin(radians);
        return QTransform(cos, sin, -sin, cos, 0, 0);
    }
    // Just scale is left here, as the pattern in parseSVGTransform lets no other name through.
    // scale(2) applies 2 to both axes; without a number the result is the identity.
    if (numbers.empty())
        return {};
    return QTransform::fromScale(numbers[0], at(1, numbers[0]));
}

} // namespace

// "translate(10,0) scale(2)" takes (1, 0) to (2, 0) and then to (12, 0); multiplied the other way
// round it would give (22, 0).
QTransform parseSVGTransform(const std::optional<QString>& attribute)
{
    if (!attribute)
        return {};
    static const QRegularExpression function(QStringLiteral("(translate|rotate|scale)\\(([^)]*)\\)"));
    static const QRegularExpression separators(QStringLiteral("[, ]"));
    QTransform result;
    for (auto match = function.globalMatch(*attribute); match.hasNext();) {
        const auto found = match.next();
        std::vector<double> numbers;
        for (const QString& piece : found.captured(2).split(separators, Qt::SkipEmptyParts)) {
            if (const auto number = labelNumber(piece))
                numbers.push_back(*number);
        }
        // A point goes through the later-listed function first.
        result = transformFunction(found.captured(1), numbers) * result;
    }
    return result;
}

void ChartLabel::Collector::startElement(const QString& name, const Attributes& attributes)
{
    // QTransform applies the left factor first: the element's own transform, then that of the
    // groups around it, already combined.
    const QTransform combined = parseSVGTransform(attributeOf(attributes, "transform")) * groups_.back();
    if (name == QLatin1String("g")) {
        // Pushed for a group without a transform too, because a closing g pops one entry.
        groups_.push_back(combined);
    } else if (name == QLatin1String("text")) {
        open_.emplace(attributes, combined);
        characters_.clear();
    }
}

void ChartLabel::Collector::characters(const QString& text)
{
    // Text can arrive in several pieces and inside nested elements such as tspan, so it is
    // gathered until the text element ends.
    if (open_)
        characters_ += text;
}

void ChartLabel::Collector::endElement(const QString& name)
{
    if (name == QLatin1String("g")) {
        // The identity at the bottom stays, so that startElement can always read groups_.back().
        if (groups_.size() > 1)
            groups_.pop_back();
        return;
    }
    if (name != QLatin1String("text") || !open_)
        return;
    // Taking the value out also closes the element, so later characters are ignored until the next
    // text starts.
    const auto [attributes, transform] = *std::exchange(open_, std::nullopt);
    const QString text = characters_.trimmed();
    if (!text.isEmpty())
        labels.push_back(labelOf(text, attributes, transform));
}

std::vector<ChartLabel> ChartLabel::collect(const QString& svg)
{
    Collector collector;
    QXmlStreamReader reader(svg.toUtf8());
    // atEnd is also true after a parse error, which ends the loop.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            Collector::Attributes attributes;
            for (const auto& attribute : reader.attributes())
                attributes[attribute.qualifiedName().toString()] = attribute.value().toString();
            collector.startElement(reader.name().toString(), attributes);
            break;
        }
        case QXmlStreamReader::Characters:
            collector.characters(reader.text().toString());
            break;
        case QXmlStreamReader::EndElement:
            collector.endElement(reader.name().toString());
            break;
        default:
            break;
        }
    }
    // A member of a local is not moved implicitly; without the move the labels would be copied.
    return std::move(collector.labels);
}

} // namespace keldra
