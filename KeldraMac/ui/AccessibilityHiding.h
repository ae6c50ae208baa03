#pragma once

class QRect;
class QWidget;

namespace keldra::accessibility {

// Hides a widget and everything inside it from assistive technology, or shows it again, without
// changing what is drawn. Interfaces already handed out for the subtree are rebuilt.
void setHidden(QWidget* widget, bool hidden);
// Whether the widget or one of its ancestors is hidden from assistive technology.
bool isHidden(const QWidget* widget);
// Whether the widget lies wholly outside the viewport of a scroll area it is inside: scrolled out
// of view, though Qt counts it as visible. Interfaces of ours read such a widget as offscreen.
bool isScrolledOut(const QWidget* widget);
// Whether that part of the widget (in its own coordinates: a row it paints) lies wholly outside the
// viewport of a scroll area it is inside, or of its own when the widget is one.
bool isScrolledOut(const QWidget* widget, const QRect& part);
// Reads the hidden widgets above as hidden, and every item view that is not on screen (Qt reads
// the rows of a hidden view as showing wherever they lie inside its rectangle); once is enough.
void install();

} // namespace keldra::accessibility
