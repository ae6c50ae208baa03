#pragma once

#include "ui/AccessibleRow.h"
#include "ui/ScrollAwareAccessible.h"

#include <QAccessible>
#include <QPoint>
#include <QRect>
#include <QString>

namespace keldra {

// A widget that paints its rows itself tells assistive technology what they read and where they
// are drawn, in the widget's own coordinates.
class PaintedRows {
public:
    virtual ~PaintedRows() = default;
    virtual int paintedRowCount() const = 0;
    virtual QString paintedRowText(int position) const = 0;
    virtual QRect paintedRowRect(int position) const = 0;
    // The row at a point of the widget; -1 outside every row.
    virtual int paintedRowAt(QPoint point) const = 0;
};

// What assistive technology sees of a widget with painted rows: a list whose items are its rows,
// each read as the widget paints it. The rows are not widgets, so they are made here.
class PaintedRowsAccessible : public ScrollAwareAccessible {
public:
    explicit PaintedRowsAccessible(QWidget* widget);

    // Makes every widget with painted rows use this interface; once is enough.
    static void install();
    // For a widget whose base class's constructor already had its interface made (a scroll area
    // does while assistive technology runs): that plain one is dropped for this one.
    static void adopt(QWidget& widget);

    const PaintedRows* rows() const;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    // The rows' interfaces by position.
    mutable AccessibleRowIds children_;
};

} // namespace keldra
