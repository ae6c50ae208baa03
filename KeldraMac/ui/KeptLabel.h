#pragma once

#include <QImage>
#include <QLabel>
#include <QStyleOption>

#include <functional>

namespace keldra {

// A plain-text label that copies what it last drew, its style sheet's background included, while
// everything it shows (text, size, state, colours, font, style sheet, alignment, margins) stays the
// same. Shaping a label's text and filling its rounded background again at every paint costs a
// row of key caps more than the rest of their window's frame. Other labels (rich text, pictures,
// selectable text) are drawn as by QLabel.
class KeptLabel : public QLabel {
public:
    explicit KeptLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    QPaintDevice* redirected(QPoint* offset) const override;

private:
    struct Look {
        QStyleOption option;
        QString text;
        QFont font;
        QString styleSheet;
        const QStyle* style = nullptr;
        Qt::Alignment alignment;
        int margin = 0;
        int indent = 0;
        bool wordWrap = false;
        QMargins contents;
        int frameStyle = 0;
        int lineWidth = 0;
        qreal ratio = 1;
    };

    bool keeps() const;
    Look look() const;
    static bool sameLook(const Look& a, const Look& b);
    // What Qt would draw before the paint event: the palette's fill, the style sheet's background.
    bool hasBackground() const;
    void paintBackground();
    // What the painting draws on the label, drawn onto a clear image of its size.
    QImage drawnImage(qreal ratio, const std::function<void()>& paint);

    QImage keptBackground_;
    QImage keptText_;
    Look keptLook_;
    QImage* drawingInto_ = nullptr;
};

} // namespace keldra
