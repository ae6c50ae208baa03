/*
 * Maps vertical positions to block ids and turns drags, clicks and keys into whole-block
 * selections. A drag fixes its starting block on the first dragChanged that finds one, and later
 * calls stretch the range from there until dragEnded forgets it; without that call the next drag
 * would continue from the old start. Changes are made on a copy and go through setSelection, which
 * notifies only when something differs. takes and handleKey both ask keyAction, so they agree on
 * which keys are handled.
 */
#include "notebooks/BlockDragSelection.h"

#include "notebooks/MarkdownRtf.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <limits>

namespace keldra {

namespace {

// Strips line breaks only, so the indentation of the first line survives: "\n  x\n" becomes "  x".
QString withoutOuterLineBreaks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == u'\n')
        ++start;
    while (end > start && text[end - 1] == u'\n')
        --end;
    return text.mid(start, end - start);
}

qreal distanceTo(const QRectF& frame, qreal y)
{
    // Expects y outside the frame. For a frame from 10 to 30, y = 4 gives 6 and y = 37 gives 7.
    return y < frame.top() ? frame.top() - y : y - frame.bottom();
}

// The selected blocks' sources in document order, trimmed of line breaks and joined by blank lines.
QString selectedMarkdown(const std::vector<DocumentBlock>& blocks, const std::set<QString>& selected)
{
    QStringList sources;
    // Walks the blocks rather than the set, because the set sorts ids as text and would put "10-a"
    // before "2-a". Selected ids without a block drop out.
    for (const DocumentBlock& block : blocks)
        if (selected.contains(block.id))
            sources << withoutOuterLineBreaks(block.source);
    return sources.join(QStringLiteral("\n\n"));
}

} // namespace

BlockDragSelection::BlockDragSelection(QObject* parent) : QObject(parent) {}

void BlockDragSelection::setSelection(BlockSelection selection)
{
    // The comparison includes the anchor, so a change of anchor alone also notifies.
    if (selection == selection_)
        return;
    selection_ = std::move(selection);
    emit selectionChanged();
}

void BlockDragSelection::clear()
{
    if (!selection_.selected.empty())
        setSelection({});
}

// Both frame edges count as inside, so where two frames touch, the earlier block in the order
// wins. The strict comparison does the same for ties: between frames 0 to 20 and 30 to 50, y = 25
// is 5 from both and gives the first. The result is empty only when no block in the order has a
// frame.
std::optional<QString> BlockDragSelection::blockId(qreal y) const
{
    std::optional<QString> nearest;
    qreal best = std::numeric_limits<qreal>::infinity();
    for (const QString& id : order) {
        const auto frame = frames.constFind(id);
        if (frame == frames.cend())
            continue;
        if (frame->top() <= y && y <= frame->bottom())
            return id;
        if (const qreal distance = distanceTo(*frame, y); distance < best) {
            best = distance;
            nearest = id;
        }
    }
    return nearest;
}

void BlockDragSelection::dragChanged(qreal startY, qreal currentY)
{
    if (!dragStart_) {
        // Looked up once per drag, so the start stays the same block even if the frames move
        // later. If no block is found, the next call tries again.
        dragStart_ = blockId(startY);
        crossed_ = false;
        clear();
        if (!dragStart_)
            return;
    }
    const std::optional<QString> current = blockId(currentY);
    if (!current)
        return;
    // A drag that stays within its first block selects nothing here. Once it has crossed into
    // another, returning narrows the range to the first block alone instead of leaving the last
    // range standing.
    if (*current != *dragStart_ || crossed_) {
        crossed_ = true;
        BlockSelection next = selection_;
        next.select(*dragStart_, *current, order);
        setSelection(std::move(next));
    }
}

void BlockDragSelection::dragEnded()
{
    dragStart_.reset();
    crossed_ = false;
}

void BlockDragSelection::click(qreal y, bool extending)
{
    std::optional<QString> start = selection_.anchor;
    // Without an anchor the range starts at the set's first id in text order, and select then
    // makes that id the anchor.
    if (!start && !selection_.selected.empty())
        start = *selection_.selected.begin();
    if (extending && start) {
        if (const std::optional<QString> target = blockId(y)) {
            BlockSelection next = selection_;
            next.select(*start, *target, order);
            setSelection(std::move(next));
            return;
        }
    }
    // Reached by a plain click, and by an extending click with no block to start from or none to
    // reach.
    clear();
}

BlockDragSelection::KeyAction BlockDragSelection::keyAction(int key, Qt::KeyboardModifiers modifiers) const
{
    // With nothing selected every key passes, so Ctrl+A and Ctrl+C keep their usual meaning
    // elsewhere in the window.
    if (selection_.selected.empty())
        return KeyAction::pass;
    // The keypad flag says where the key is, not what is held.
    if ((modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        if (key == Qt::Key_C)
            return KeyAction::copy;
        if (key == Qt::Key_A)
            return KeyAction::selectAll;
        // The modifiers must match exactly, so Ctrl+Shift+C passes on. Escape below is accepted
        // with other modifiers.
        return KeyAction::pass;
    }
    return key == Qt::Key_Escape ? KeyAction::clear : KeyAction::pass;
}

bool BlockDragSelection::takes(int key, Qt::KeyboardModifiers modifiers) const
{
    return keyAction(key, modifiers) != KeyAction::pass;
}

bool BlockDragSelection::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    switch (keyAction(key, modifiers)) {
    case KeyAction::pass:
        return true;
    case KeyAction::copy:
        copy();
        return false;
    case KeyAction::selectAll: {
        BlockSelection all;
        all.selected = {order.cbegin(), order.cend()};
        // first() must not be called on an empty list; an empty order gives an empty selection
        // without an anchor.
        if (!order.isEmpty())
            all.anchor = order.first();
        setSelection(std::move(all));
        return false;
    }
    case KeyAction::clear:
        setSelection({});
        return false;
    }
    return true;
}

void BlockDragSelection::copySelectedBlocks(const std::vector<DocumentBlock>& blocks) const
{
    const QString markdown = selectedMarkdown(blocks, selection_.selected);
    if (markdown.isEmpty())
        return;
    auto* mime = new QMimeData;
    mime->setText(markdown);
    // RTF is added only when the conversion succeeds; the plain text is there either way.
    if (const std::optional<QByteArray> rtf = rtfData(markdown))
        mime->setData(QStringLiteral("text/rtf"), *rtf);
    // The clipboard takes ownership of the MIME data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
}

} // namespace keldra
