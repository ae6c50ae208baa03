#pragma once

#include <QPointF>
#include <QString>
#include <QTransform>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace keldra {

// One text of a kernel-rendered SVG, drawn natively over the SVG's shapes. Placed by the
// element's transforms alone: its x, y, dx and dy are not read.
struct ChartLabel {
    enum class Anchor { start, middle, end };

    QString text;
    QPointF point;      // SVG units, origin top left, y downward
    double angle = 0;   // radians, clockwise on screen
    Anchor anchor = Anchor::start;
    double fontSize = 11;
    bool bold = false;
    QString color;      // as written
    double opacity = 1; // 0 to 1

    bool operator==(const ChartLabel&) const = default;

    // Walks the SVG with an XML parser; labels completed before a syntax error stay.
    static std::vector<ChartLabel> collect(const QString& svg);

    // Follows the nesting of one parse: the combined transform of each open group and the text
    // element being read.
    class Collector {
    public:
        using Attributes = std::map<QString, QString>;

        void startElement(const QString& name, const Attributes& attributes);
        void characters(const QString& text);
        void endElement(const QString& name);

        std::vector<ChartLabel> labels;

    private:
        std::vector<QTransform> groups_{QTransform()};
        std::optional<std::pair<Attributes, QTransform>> open_;
        QString characters_;
    };
};

// translate, rotate and scale functions of an SVG transform attribute, in SVG's order; others
// (matrix, skew) have no effect. No attribute is the identity.
QTransform parseSVGTransform(const std::optional<QString>& attribute);

} // namespace keldra
