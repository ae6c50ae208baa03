#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace keldra {

struct ThreadIconStyle {
    QString iconName;
    QColor color;
    QColor background;
};

// The icon a Thread shows and its tint: no name gives the default "text.bubble"; a name picks one
// of the eight accent pairs by a stable hash of its UTF-8 bytes, the same on every machine and run.
ThreadIconStyle threadIconStyle(const std::optional<QString>& symbolName);

// Whether the icon set has a symbol of this name. Answers are cached for the run; names longer
// than 64 characters are refused without a lookup.
bool isAvailableSymbol(const QString& name);

} // namespace keldra
