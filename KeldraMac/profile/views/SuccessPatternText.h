#pragma once

#include "ui/Palette.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <cstddef>

class QLabel;
class QPushButton;
class QWidget;

namespace keldra::success_pattern_text {

// A palette entry at an opacity: kept on the widget, so that restyle() can redraw it in the other
// appearance.
struct Ink {
    std::size_t entry = Palette::Entry::primaryText;
    double opacity = 1.0;

    QColor color() const;
};

inline constexpr Ink primary{Palette::Entry::primaryText};
inline constexpr Ink secondary{Palette::Entry::secondaryText};
inline constexpr Ink tertiary{Palette::Entry::tertiaryLabel};
inline constexpr Ink accent{Palette::Entry::accent};
inline constexpr Ink faint{Palette::Entry::faintInk};
inline constexpr Ink success{Palette::Entry::successGreen};
inline constexpr Ink failure{Palette::Entry::red, 0.8};

// A wrapped line of plain text.
QLabel* line(const QString& objectName, const QString& text, const QFont& font, Ink ink, QWidget* parent);

// A chromeless button whose title is drawn as a link.
QPushButton* link(const QString& objectName, const QString& title, const QFont& font, Ink ink, QWidget* parent);

enum class ButtonStyle { prominent, bordered, borderless };
// A review control in the small size.
QPushButton* control(const QString& objectName, const QString& title, ButtonStyle style, QWidget* parent);

// Redraws the text, links and controls made above, the root's own included, in the current
// appearance.
void restyle(QWidget& root);

} // namespace keldra::success_pattern_text
