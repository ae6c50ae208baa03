#pragma once

#include "ui/PaletteWidgets.h"

#include <QFont>
#include <QString>

#include <functional>

class QBoxLayout;
class QLabel;
class QPushButton;
class QUrl;
class QVBoxLayout;
class QWidget;

namespace keldra {
class RoundedFill;
}

// Small pieces the packet views share: plain labels, flat text buttons and the surface cards.
namespace keldra::packet_views {

using Role = PaletteWidgets::Role;

// Plain text in the role's colour; wraps when asked.
QLabel* label(const QString& objectName, const QString& text, const QFont& font, Role colour, QWidget* parent,
              bool wraps = false);
// A text button that opens a link from the backend: web addresses only.
QPushButton* linkButton(const QString& objectName, const QString& title, const QUrl& url, const QFont& font,
                        QWidget* parent);
// The label on a capsule of its colour at 12 %, padded 8 at the sides and `vertical` above and below.
RoundedFill* capsule(QLabel* label, std::function<QColor()> colour, int vertical, QWidget* parent);
// A card on the surface colour with a layout of its own inside the padding.
RoundedFill* card(qreal radius, int padding, QWidget* parent);
// The monospaced face at a pixel size, as the system face is sized.
QFont monospaced(qreal pixelSize, QFont::Weight weight = QFont::Normal);
// A backend's link that reads as a web address; none for anything else.
bool isWebLink(const QString& text);
// Markdown shown read-only in the document editor's styles, filling its space, with room above.
QWidget* readOnlyMarkdown(const QString& markdown, int topInset, QWidget* parent);
// A column layout of the widget (or a free one for none) with no margins.
QVBoxLayout* stack(QWidget* widget, int spacing);
// Removes and deletes every item of the layout, widgets included.
void clear(QBoxLayout& layout);

} // namespace keldra::packet_views
