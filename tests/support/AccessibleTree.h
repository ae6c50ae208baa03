#pragma once

#include <QStringList>

class QAccessibleInterface;

namespace keldra::test {

// What a screen reader walking down from the interface would stumble on, one line each: a child
// counted but not given, an item view that gives fewer children than the rows its events name.
QStringList accessibleTreeFaults(QAccessibleInterface* root);

// The nodes under the interface that read as on screen while their widget is hidden.
QStringList showingWhileHidden(QAccessibleInterface* root);

} // namespace keldra::test
