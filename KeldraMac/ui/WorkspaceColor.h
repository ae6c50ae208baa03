#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

#include <optional>

namespace keldra {

// A workspace's colour from its stored text: "#1A2B3C", with or without the hash mark and
// surrounding spaces. No text is the faint ink; text without hex digits at its start is black,
// and only the low 24 bits of what is read count.
QColor workspaceColor(const std::optional<QString>& text);

// A 12-point dot in the colour, drawn by menus in its own colour rather than tinted.
QIcon workspaceDotImage(const QColor& color);

} // namespace keldra
