#pragma once

#include <QFont>
#include <QLabel>
#include <QString>
#include <QStyledItemDelegate>

class QPainter;
class QPointF;
class QRectF;

namespace keldra {

// One line of text whose digits all take the advance of the font's widest digit, each centred in
// that width, so that a changing time or a column of numbers does not jitter whatever face the
// desktop gives. Qt 6.4 cannot ask a face for its tabular figures, so the spacing is set per digit.
namespace EqualDigits {

qreal width(const QFont& font, const QString& text);
// Draws the text in the painter's font and pen, its baseline starting at the point.
void draw(QPainter& painter, const QPointF& baseline, const QString& text);
// Draws the text placed in the rectangle by the alignment, as QPainter::drawText places one line.
void draw(QPainter& painter, const QRectF& rect, Qt::Alignment alignment, const QString& text);
// The text cut at its end, with an ellipsis, to fit the width when drawn so.
QString elided(const QFont& font, const QString& text, qreal width);

} // namespace EqualDigits

// A plain-text label of one line drawn with digits of equal width.
class EqualDigitsLabel : public QLabel {
    Q_OBJECT

public:
    EqualDigitsLabel(const QString& objectName, const QFont& font, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The standard item look with the cell's text drawn with digits of equal width.
class EqualDigitsDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace keldra
