#pragma once

#include <QString>

namespace keldra {

// The SVG without links of <image> elements other than data: addresses (QtSvg would read them from
// disk) and without a document type's internal subset (whose entities could bring such links back).
QString svgWithoutOutsideReferences(const QString& svg);

} // namespace keldra
