#include "threads/views/SkeletonParts.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/RoundedRectPixmap.h"
#include "ui/SkeletonBar.h"
#include "ui/Symbols.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <algorithm>

#include <cmath>

namespace keldra::skeleton {

namespace {

class Card : public QWidget {
public:
    Card(Ink background, qreal radius, bool outlined)
        : background_(background)
        , radius_(radius)
        , outlined_(outlined)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        RoundedRectPixmap{.size = QSizeF(size()),
                          .radius = radius_,
                          .fill = background_(),
                          .outline = outlined_ ? Palette::border() : QColor()}
            .draw(painter);
    }

private:
    Ink background_;
    qreal radius_;
    bool outlined_;
};

class Glyph : public QWidget {
public:
    Glyph(QString symbol, qreal pointSize, Ink ink, QSize size)
        : symbol_(std::move(symbol))
        , pointSize_(pointSize)
        , ink_(ink)
    {
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintGlyph(painter, rect());
    }

    void paintGlyph(QPainter& painter, const QRect& area) const
    {
        const QPixmap image = Symbols::pixmap(symbol_, int(std::round(pointSize_)), ink_(), devicePixelRatioF());
        const QSizeF size = image.deviceIndependentSize();
        painter.drawPixmap(QPointF(area.center()) - QPointF(size.width() / 2 - 0.5, size.height() / 2 - 0.5), image);
    }

private:
    QString symbol_;
    qreal pointSize_;
    Ink ink_;
};

class Tile : public Glyph {
public:
    Tile(const QString& symbol, Ink tileInk, Ink symbolInk)
        : Glyph(symbol, 11, symbolInk, {24, 24})
        , tileInk_(tileInk)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(shape, tileInk_());
        paintGlyph(painter, rect());
    }

private:
    Ink tileInk_;
};

class Caption : public QWidget {
public:
    Caption(QString text, const QFont& font, Ink ink)
        : text_(std::move(text))
        , ink_(ink)
    {
        setFont(font);
        setFixedSize(fontMetrics().size(Qt::TextSingleLine, text_));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(ink_());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    QString text_;
    Ink ink_;
};

class Line : public QWidget {
public:
    Line(Qt::Orientation orientation, Ink ink)
        : ink_(ink)
    {
        if (orientation == Qt::Horizontal) {
            setFixedHeight(1);
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        } else {
            setFixedWidth(1);
            setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), ink_()); }

private:
    Ink ink_;
};

// Holds a column at its own height and cuts it off at the lower edge: the skeleton never
// scrolls, so whatever lies below the window stays hidden.
class Clip : public QWidget {
public:
    explicit Clip(QWidget* content)
        : content_(content)
    {
        content_->setParent(this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    QSize sizeHint() const override { return content_->sizeHint(); }
    QSize minimumSizeHint() const override { return {content_->minimumSizeHint().width(), 0}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        const int width = event->size().width();
        const int height = content_->hasHeightForWidth() ? content_->heightForWidth(width) : content_->sizeHint().height();
        content_->setGeometry(0, 0, width, std::max(height, event->size().height()));
    }

private:
    QWidget* content_;
};

QBoxLayout* stack(QBoxLayout::Direction direction, int spacing)
{
    auto* layout = new QBoxLayout(direction);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

QBoxLayout* column(int spacing)
{
    return stack(QBoxLayout::TopToBottom, spacing);
}

QBoxLayout* row(int spacing)
{
    return stack(QBoxLayout::LeftToRight, spacing);
}

void add(QBoxLayout* stack, QWidget* child)
{
    const bool across = stack->direction() == QBoxLayout::LeftToRight;
    const bool fills = across ? child->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag
                              : child->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
    stack->addWidget(child, 0, fills ? Qt::Alignment() : across ? Qt::AlignVCenter : Qt::AlignLeft);
}

void add(QBoxLayout* stack, QBoxLayout* child)
{
    stack->addLayout(child);
}

QWidget* bar(std::optional<qreal> width, qreal height, qreal radius)
{
    return new SkeletonBar(width, height, radius);
}

QWidget* block(QBoxLayout* content, int paddingAbove, int paddingBelow)
{
    auto* holder = new QWidget;
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    content->setContentsMargins(0, paddingAbove, 0, paddingBelow);
    holder->setLayout(content);
    return holder;
}

QWidget* card(QBoxLayout* content, int padding, Ink background, qreal radius, bool outlined)
{
    auto* holder = new Card(background, radius, outlined);
    content->setContentsMargins(padding, padding, padding, padding);
    holder->setLayout(content);
    return holder;
}

QWidget* glyph(const QString& symbol, qreal pointSize, Ink ink)
{
    const int side = int(std::ceil(pointSize * 1.25));
    return new Glyph(symbol, pointSize, ink, {side, side});
}

QWidget* tile(const QString& symbol, Ink tileInk, Ink symbolInk)
{
    return new Tile(symbol, tileInk, symbolInk);
}

QWidget* caption(const QString& text, const QFont& font, Ink ink)
{
    return new Caption(text, font, ink);
}

QFont titleFont()
{
    QFont font = Fonts::system(11, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    return font;
}

QWidget* clipped(QWidget* content)
{
    return new Clip(content);
}

QWidget* divider(Qt::Orientation orientation, Ink ink)
{
    return new Line(orientation, ink);
}

} // namespace keldra::skeleton
