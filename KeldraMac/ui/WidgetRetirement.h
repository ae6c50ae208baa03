#pragma once

class QLayout;
class QScrollArea;
class QWidget;

namespace keldra {

// Screens made again from a model's change often are so from a click inside what they replace: the
// old widgets must outlive the click that is still running in them. These take them out of view at
// once and delete them once control is back in the event loop.
namespace WidgetRetirement {

// Hides the widget, takes it out of its parent and deletes it later.
void retire(QWidget* widget);

// Takes every item out of the layout, retiring its widgets and emptying nested layouts.
void retireItems(QLayout& layout);

// Gives the scroll area its new content; the one it had is retired, not deleted at once as
// QScrollArea::setWidget would.
void replaceContent(QScrollArea& scroll, QWidget* content);

} // namespace WidgetRetirement

} // namespace keldra
