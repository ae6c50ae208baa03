#pragma once

#include "ui/ItemListLayout.h"

namespace keldra {

// Lays its widgets out like words: each at its size hint, left to right, starting a new line when
// the next one would cross the width (unless it is the first on its line). Widgets and lines stand
// `spacing` apart; a line is as high as its tallest widget, and each widget sits at its line's top.
class MacFlowLayout : public ItemListLayout {
public:
    explicit MacFlowLayout(int spacing, QWidget* parent = nullptr);

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // One line of everything: the width it needs without wrapping.
    QSize sizeHint() const override;
    // None: the lines follow whatever width they are given.
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items inside the area (only when apply) and returns the height of the lines.
    int arrange(const QRect& area, bool apply) const;
};

} // namespace keldra
