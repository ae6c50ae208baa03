#pragma once

#include <QFont>
#include <QString>

namespace keldra::Fonts {

// The system face at a point size (Qt pixels one for one) and weight.
QFont system(qreal pointSize, QFont::Weight weight = QFont::Normal);

// The system's fixed-pitch face, sized as system() sizes.
QFont monospaced(qreal pointSize, QFont::Weight weight = QFont::Normal);

// A face named as the views name it ("Charter-Bold", "Charter-Roman"): the serif faces map to the
// packaged face of the same family, falling back to the system face when it is missing.
QFont named(const QString& postScriptName, qreal pointSize);

// The capitals of a section's header: the 11-point bold system face, tracked by 1 point.
QFont sectionTitle();

} // namespace keldra::Fonts
