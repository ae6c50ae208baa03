#pragma once

class QWidget;

namespace keldra::accessibility {

// Reads a widget as a heading: its accessible name, else the text it shows. A heading inside a
// subtree hidden from assistive technology stays hidden.
void markHeading(QWidget* widget);
bool isHeading(const QWidget* widget);

} // namespace keldra::accessibility
