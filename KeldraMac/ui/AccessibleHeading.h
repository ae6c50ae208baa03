#pragma once

struct QMetaObject;

namespace keldra::accessibility {

// Reads every widget of the class (exactly that class, not its subclasses) as a heading, with the
// name it is given, unless it is hidden from assistive technology.
void readAsHeading(const QMetaObject& type);

} // namespace keldra::accessibility
