#pragma once

class QLayout;
class QScrollArea;
class QWidget;

namespace keldra {

// Empties a layout that is about to be filled again. Its widgets leave the widget tree at once, so
// that nothing finds them any more, and are deleted once control returns to the event loop, since
// one of them may be the sender of the signal that asked for the rebuild. A widget holding the
// focus hands it to its parent first rather than along the chain. Nested layouts are emptied the
// same way.
void discardLayoutItems(QLayout& layout);
// The same for one widget, wherever it is.
void discardWidget(QWidget* widget);
// Takes a widget out of a layout being rebuilt, to be put in the new one: it waits hidden in the
// holder, and a focus inside it goes to the holder rather than along the chain. Returns the widget
// that had the focus, for restoreFocus once the new layout is in place (hold it in a QPointer: the
// rebuild may delete it).
QWidget* setWidgetAside(QWidget& widget, QWidget& holder);
// Focuses a widget set aside again if it is shown in the new layout.
void restoreFocus(QWidget* focused);
// Gives the scroll area its new content and discards the old as above, where QScrollArea::setWidget
// would delete it at once.
void replaceScrollWidget(QScrollArea& scroll, QWidget* content);

} // namespace keldra
