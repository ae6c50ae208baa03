#pragma once

#include <QImage>
#include <QWidget>

#include <memory>

class QSvgRenderer;

namespace keldra {

// An image output: PNG or JPEG bytes, or SVG text drawn without anything it would fetch. It is
// drawn at most as wide as itself or 760 points and at most 520 points high, keeping its
// proportions, against the leading edge.
class OutputImageView : public QWidget {
public:
    static constexpr qreal maximumWidth = 760;
    static constexpr qreal maximumHeight = 520;

    ~OutputImageView() override;

    // None when the bytes are no PNG, JPEG or SVG image that can be read.
    static OutputImageView* make(const QByteArray& bytes, QWidget* parent = nullptr);

    // The image's own size in points.
    QSize naturalSize() const { return natural_; }
    // The size the image is drawn at within an available width.
    QSize drawnSize(int availableWidth) const;
    static QSize fitted(QSize natural, int availableWidth);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OutputImageView(QImage raster, std::unique_ptr<QSvgRenderer> vector, QSize natural, QWidget* parent);

    QImage raster_;
    std::unique_ptr<QSvgRenderer> vector_;
    QSize natural_;
};

} // namespace keldra
