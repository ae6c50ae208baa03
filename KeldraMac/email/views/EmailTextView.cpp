/*
 * A text browser that is as tall as its document and never scrolls itself, leaving that to
 * whatever surrounds it. A change of width or content leads to fitHeight, which fixes the height
 * and tells the widgets above. Anchors are not opened here but handed to the onAnchor callback, by
 * mouse or keyboard, and onMenu supplies the context menu.
 */
#include "email/views/EmailTextView.h"

#include "email/EmailBodyDocument.h"
#include "ui/Palette.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include <cmath>
#include <QTextBlock>

namespace keldra {

EmailTextView::EmailTextView(QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    document()->setDocumentMargin(0);
    // Follows the layout of the current document only; another document set later would need its
    // own connection.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, &EmailTextView::fitHeight);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl&) {
        // The keyboard's activation: the anchor is the one the cursor selected.
        const QString anchor = textCursor().charFormat().anchorHref();
        if (!anchor.isEmpty() && onAnchor)
            onAnchor(anchor);
    });
}

// Returns nothing for every address, so the document cannot pull in pictures or other resources by
// itself.
QVariant EmailTextView::loadResource(int, const QUrl&)
{
    return {};
}

void EmailTextView::fitHeight()
{
    // Rounded up so the last line is not cut: 120.4 becomes 121.
    const int height = int(std::ceil(document()->size().height()));
    // Stops the cycle in which a new height causes a resize, which calls this method again.
    if (minimumHeight() == height && maximumHeight() == height)
        return;
    setFixedHeight(height);
    // Fitted inside a layout pass, the new height does not always reach the layouts above: each
    // is told again.
    for (QWidget* above = parentWidget(); above && !above->isWindow(); above = above->parentWidget())
        above->updateGeometry();
}

void EmailTextView::resizeEvent(QResizeEvent* event)
{
    QTextBrowser::resizeEvent(event);
    // The text must be wrapped to the new width first, because the height measured next depends on
    // it.
    document()->setTextWidth(viewport()->width());
    fitHeight();
}

void EmailTextView::mousePressEvent(QMouseEvent* event)
{
    pressedAnchor_ = event->button() == Qt::LeftButton ? anchorAt(event->position().toPoint()) : QString();
    QTextBrowser::mousePressEvent(event);
}

void EmailTextView::mouseReleaseEvent(QMouseEvent* event)
{
    const QString anchor = anchorAt(event->position().toPoint());
    // A tap needs press and release on the same anchor address and no selection, so dragging
    // across a link to select its text does not open it.
    const bool tapped = event->button() == Qt::LeftButton && !anchor.isEmpty() && anchor == pressedAnchor_
        && !textCursor().hasSelection();
    pressedAnchor_.clear();
    if (tapped && onAnchor) {
        event->accept();
        onAnchor(anchor);
        // The base class does not see this release, so it cannot report the same link again
        // through anchorClicked.
        return;
    }
    QTextBrowser::mouseReleaseEvent(event);
}

void EmailTextView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!onMenu)
        return;
    const int position = cursorForPosition(event->pos()).position();
    if (QMenu* menu = onMenu(position, this)) {
        // popup returns at once, so the menu has to outlive this call and deletes itself when
        // closed.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
    }
}

void EmailTextView::paintEvent(QPaintEvent* event)
{
    // The text is painted first, and the bars then go on top of it with a painter of their own.
    QTextBrowser::paintEvent(event);
    paintQuoteBars();
}

// Each quote level takes ten points at the block's leading edge: a bar two points wide, then space.
void EmailTextView::paintQuoteBars()
{
    QPainter painter(viewport());
    const QAbstractTextDocumentLayout* layout = document()->documentLayout();
    const int scrolled = verticalScrollBar()->value();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const int depth = block.blockFormat().intProperty(EmailBodyDocument::quoteDepthProperty);
        if (depth <= 0)
            continue;
        const QRectF bounds = layout->blockBoundingRect(block);
        // The block's rectangle holds its lines only; its margins lie outside it.
        const qreal top = bounds.top() - scrolled;
        const qreal height = bounds.height();
        // A block of depth 2 gets bars at x = 0 and x = 10, one for each level.
        for (int level = 0; level < depth; ++level)
            painter.fillRect(QRectF(level * 10, top, 2, height), Palette::faintestInk());
    }
}

} // namespace keldra
