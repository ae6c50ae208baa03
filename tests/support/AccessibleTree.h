#pragma once

#include <QStringList>

#include <functional>
#include <optional>

class QAccessibleInterface;
class QObject;

namespace keldra::test {

// What a screen reader walking down from the interface would stumble on, one line each: a child
// counted but not given, an item view that gives fewer children than the rows its events name.
QStringList accessibleTreeFaults(QAccessibleInterface* root);

// The nodes under the interface that read as on screen while their widget is hidden.
QStringList showingWhileHidden(QAccessibleInterface* root);

// What a screen reader would say wrongly of the controls under the interface, one kind each, one
// line per node:
// controls (buttons, pickers, editors) with no name, or one of marks alone ("…");
QStringList namelessControls(QAccessibleInterface* root);
// text that is a drawn mark alone ("○", "·"), read out as though it said something;
QStringList decorativeText(QAccessibleInterface* root);
// buttons read as check boxes (only a check box may be) or radio buttons (only one of an exclusive set);
QStringList buttonsOfTheWrongKind(QAccessibleInterface* root);
// controls that disclose a part but do not say whether it is open: `disclosed` tells of a node's
// object whether it is open, or nothing for one that discloses nothing (by default, what a bool
// property "open" says);
using Disclosed = std::function<std::optional<bool>(const QObject* object)>;
QStringList disclosuresWithoutState(QAccessibleInterface* root, const Disclosed& disclosed = {});
// pickers named by the choice they show rather than by what they choose;
QStringList pickersNamedByValue(QAccessibleInterface* root);
// editors whose placeholder assistive tools never hear;
QStringList hiddenPlaceholders(QAccessibleInterface* root);
// interfaces of ours that read as on screen while scrolled out of view.
QStringList showingWhileScrolledOut(QAccessibleInterface* root);

} // namespace keldra::test
