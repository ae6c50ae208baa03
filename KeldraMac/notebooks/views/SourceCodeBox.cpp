/*
 * Nests a padded text widget in a sideways scroller inside a rounded panel, each owned through the
 * one around it, so deleting the panel deletes them all. The padded widget's minimum size decides
 * when the scroll bar is needed. The scroller derives its own height from that and asks for a new
 * layout on resize.
 */
#include "notebooks/views/SourceCodeBox.h"

#include "notebooks/views/MonospacedText.h"
#include "ui/Palette.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace keldra {

namespace {

// The sideways scroller: as tall as the code, and the scroll bar when the code is wider.
class SourceCodeScroll final : public QScrollArea {
public:
    explicit SourceCodeScroll(QWidget* parent) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        viewport()->setAutoFillBackground(false);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // The bar's height counts only when the code is wider than the scroller: code 500 by 80 in a
    // width of 300 with a bar 15 high gives 95, and in a width of 600 it gives 80.
    QSize sizeHint() const override
    {
        const QSize content = widget() ? widget()->minimumSizeHint() : QSize();
        const bool scrolls = content.width() > width();
        return {content.width(), content.height() + (scrolls ? horizontalScrollBar()->sizeHint().height() : 0)};
    }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    // The height hint depends on the width, so the layout must ask for it again after a resize.
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        updateGeometry();
    }
};

} // namespace

SourceCodeBox::SourceCodeBox(QString code, QString language, qreal pointSize, QWidget* parent)
    : RoundedPanel(Palette::sourceBackground, 1.0, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new SourceCodeScroll(this);
    auto* padded = new QWidget(scroll);
    auto* padding = new QVBoxLayout(padded);
    padding->setContentsMargins(12, 12, 12, 12);
    text_ = new MonospacedText(std::move(code), std::move(language), pointSize, MonospacedText::Lines::unwrapped, padded);
    padding->addWidget(text_);
    // setWidget turns the widget's background fill on, so turning it off has to come afterwards.
    scroll->setWidget(padded);
    // The scroller fills what it holds; the box's colour shows through instead.
    padded->setAutoFillBackground(false);
    layout->addWidget(scroll);
}

} // namespace keldra
