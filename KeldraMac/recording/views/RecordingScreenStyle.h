#pragma once

#include "ui/Color.h"

#include <QString>

class QFont;
class QPushButton;

namespace keldra::recording_style {

// The recording screen's colours, light and dark.
Color screenBackground();
Color selectedTabBackground();
Color track();
Color accent();
Color border();
Color notesHeaderDivider();
Color toolbarDivider();
Color tertiaryText();
Color secondaryText();
Color pauseText();
Color bannerText();
Color headingInk();
Color warningBackground();
Color systemRed();

// A plain button drawn as text on an optional fill, with its padding and corner radius, in the
// current appearance. Called again when the appearance changes.
void stylePlainButton(QPushButton& button, const QColor& text, const QColor& fill, const QColor& outline,
                      int radius, int horizontalPadding, int verticalPadding);
// A plain button of the given font.
QPushButton* plainButton(const QString& objectName, const QString& title, const QFont& font, QWidget* parent);

} // namespace keldra::recording_style
