#pragma once

#include "ui/ItemListLayout.h"

#include <QRect>
#include <QSize>

#include <optional>
#include <vector>

namespace keldra {

// Lays its widgets out like words in a paragraph: each at its size hint, left to right, starting a
// new row when the next would cross the width (never as the first of a row, so a wider widget
// overflows its own row), each centred vertically in its row. Widgets and rows stand `spacing`
// apart. With `fillsLast`, the last widget is widened to the end of its row, never narrowed: a text
// field there takes whatever room the chips before it leave.
class ParticipantsFlow : public ItemListLayout {
public:
    struct Row {
        std::vector<int> indices;
        int y = 0;
        int width = 0;
        int height = 0;

        bool operator==(const Row&) const = default;
    };

    ParticipantsFlow(int spacing, bool fillsLast, QWidget* parent = nullptr);

    bool fillsLast() const { return fillsLast_; }

    // The rows for the sizes; no width puts everything in one row. Always one row at least.
    static std::vector<Row> rows(const std::vector<QSize>& sizes, std::optional<int> maxWidth, int spacing);
    // The size measured for an offered width: that width (or the widest row without one) by the
    // bottom of the last row.
    static QSize measure(const std::vector<QSize>& sizes, std::optional<int> width, int spacing);
    // Where each size goes inside the area, in order.
    static std::vector<QRect> frames(const std::vector<QSize>& sizes, const QRect& area, int spacing, bool fillsLast);

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // Everything in one row.
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // The shown items and their size hints; hidden widgets take no place.
    std::vector<QLayoutItem*> shownItems() const;
    static std::vector<QSize> sizesOf(const std::vector<QLayoutItem*>& items);

    bool fillsLast_;
};

} // namespace keldra
