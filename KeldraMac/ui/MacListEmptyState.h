#pragma once

#include <QString>

class QColor;
class QPainter;
class QRect;

namespace keldra {

// The empty state painted as a list's row: a symbol over a serif title and a muted subtitle,
// centred and wrapped to the row's width, with room above and below.
struct MacListEmptyState {
    // Most lists draw the symbol in the accent; a quiet list draws it in muted ink.
    enum class SymbolTone { accent, muted };

    QString symbol;
    QString title;
    QString subtitle;
    // Off when a control follows the text: the room below is then the caller's.
    bool roomBelow = true;
    SymbolTone symbolTone = SymbolTone::accent;

    int height(int width) const;
    void paint(QPainter& painter, const QRect& rect) const;

private:
    QColor symbolColor() const;
    void paintFace(QPainter& painter, const QRect& rect, qreal ratio) const;
};

} // namespace keldra
