#pragma once

#include "charts/ChartLabel.h"

#include <QString>

#include <memory>
#include <vector>

class QSvgRenderer;

namespace keldra {

// One process-wide cache from a kernel SVG's text to its shapes (the SVG without its texts,
// parsed once) and its labels. Main thread only. Its cost is capped: an entry dropped for room is
// rebuilt at its next lookup.
class ChartSVGCache {
public:
    struct Parsed {
        // None when the SVG does not parse.
        std::shared_ptr<QSvgRenderer> shapes;
        std::vector<ChartLabel> labels;
    };

    static constexpr qsizetype maximumCost = 64 * 1024 * 1024;

    static std::shared_ptr<const Parsed> parsed(const QString& svg);

    // The SVG without its text elements, without links of <image> elements other than data:
    // addresses (the renderer would read them from disk) and without a document type's internal
    // subset (whose entities could bring such links back).
    static QString drawableShapes(const QString& svg);
    // Lookups that had to parse, for tests.
    static int parseCount();
};

} // namespace keldra
