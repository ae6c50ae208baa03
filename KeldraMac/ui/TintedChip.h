#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace keldra {

// A small label on a rounded wash of its tint: a badge's text, or a symbol in a square.
class TintedChip : public QWidget {
    Q_OBJECT

public:
    // Text in the tint on the tint at the given opacity, padded around it.
    TintedChip(const QString& text, const QFont& font, const QColor& tint, double washOpacity, QMargins padding,
               qreal radius, QWidget* parent = nullptr);
    // A symbol centred in a square of the given side.
    TintedChip(const QPixmap& symbol, int side, const QColor& tint, double washOpacity, qreal radius,
               QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QPixmap symbol_;
    QColor tint_;
    double washOpacity_;
    QMargins padding_;
    qreal radius_;
    QSize fixed_;
};

} // namespace keldra
