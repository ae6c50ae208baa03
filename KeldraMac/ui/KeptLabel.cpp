#include "ui/KeptLabel.h"

#include <QPainter>
#include <QStyle>

namespace keldra {

KeptLabel::KeptLabel(QWidget* parent) : QLabel(parent)
{
    // The background Qt would fill before each paint event is drawn by paintBackground instead, so
    // that it is kept as well.
    setAttribute(Qt::WA_NoSystemBackground);
}

bool KeptLabel::keeps() const
{
    // Selected text shows as nothing else of the look says. Under a painter that a render or an
    // effect shares, the label's own painters draw through it and not into an image.
    const Qt::TextInteractionFlags selecting =
        Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
    return textFormat() == Qt::PlainText && pixmap().isNull() && !movie() && !(textInteractionFlags() & selecting) &&
           !sharedPainter();
}

KeptLabel::Look KeptLabel::look() const
{
    Look look;
    look.option.initFrom(this);
    look.text = text();
    look.font = font();
    look.styleSheet = styleSheet();
    look.style = style();
    look.alignment = alignment();
    look.margin = margin();
    look.indent = indent();
    look.wordWrap = wordWrap();
    look.contents = contentsMargins();
    look.frameStyle = frameStyle();
    look.lineWidth = lineWidth();
    look.ratio = devicePixelRatioF();
    return look;
}

bool KeptLabel::sameLook(const Look& a, const Look& b)
{
    return a.option.rect == b.option.rect && a.option.state == b.option.state &&
           a.option.direction == b.option.direction && a.option.palette.cacheKey() == b.option.palette.cacheKey() &&
           a.text == b.text && a.font == b.font && a.styleSheet == b.styleSheet && a.style == b.style &&
           a.alignment == b.alignment && a.margin == b.margin && a.indent == b.indent && a.wordWrap == b.wordWrap &&
           a.contents == b.contents && a.frameStyle == b.frameStyle && a.lineWidth == b.lineWidth &&
           a.ratio == b.ratio;
}

bool KeptLabel::hasBackground() const
{
    return autoFillBackground() || testAttribute(Qt::WA_StyledBackground);
}

void KeptLabel::paintBackground()
{
    QPainter painter(this);
    if (autoFillBackground())
        painter.fillRect(rect(), palette().brush(backgroundRole()));
    if (testAttribute(Qt::WA_StyledBackground)) {
        QStyleOption option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    }
}

QImage KeptLabel::drawnImage(qreal ratio, const std::function<void()>& paint)
{
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    // The painters opened on the label meanwhile draw into the image.
    drawingInto_ = &image;
    paint();
    drawingInto_ = nullptr;
    return image;
}

void KeptLabel::paintEvent(QPaintEvent* event)
{
    if (!keeps()) {
        if (hasBackground())
            paintBackground();
        QLabel::paintEvent(event);
        return;
    }
    const Look now = look();
    if (keptText_.isNull() || !sameLook(now, keptLook_)) {
        // Two pictures, blended one after the other as Qt draws the two: the text blended over the
        // background in a picture of its own would come out a shade apart where the two overlap.
        keptBackground_ = hasBackground() ? drawnImage(now.ratio, [this] { paintBackground(); }) : QImage();
        keptText_ = drawnImage(now.ratio, [this, event] { QLabel::paintEvent(event); });
        keptLook_ = now;
    }
    QPainter painter(this);
    if (!keptBackground_.isNull())
        painter.drawImage(QPoint(0, 0), keptBackground_);
    painter.drawImage(QPoint(0, 0), keptText_);
}

QPaintDevice* KeptLabel::redirected(QPoint* offset) const
{
    if (!drawingInto_)
        return QLabel::redirected(offset);
    if (offset)
        *offset = QPoint();
    return drawingInto_;
}

} // namespace keldra
