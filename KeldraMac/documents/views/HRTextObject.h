#pragma once

#include <QObject>
#include <QTextObjectInterface>

namespace keldra {

// Lays out and draws a horizontal rule's character: 12 pixels high, as wide as the line less 24
// (at least 40), a 1-pixel line across its middle in the rule colour.
class HRTextObject final : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    using QObject::QObject;

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
        const QTextFormat& format) override;
};

} // namespace keldra
