/*
 * Writes plain text into the document of a MarkdownText and extends its selection from the
 * keyboard. A selecting key is first claimed as a shortcut override, then arrives as a key press
 * that moves the text cursor. Both steps ask keyboardMove(), so the keys claimed are the same ones
 * that are handled.
 */
#include "ui/SelectableText.h"

#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>

#include <optional>

namespace keldra {

namespace {

// Where a selecting key moves the selection's end.
std::optional<QTextCursor::MoveOperation> selectionMove(const QKeyEvent& event)
{
    static constexpr std::pair<QKeySequence::StandardKey, QTextCursor::MoveOperation> moves[] = {
        {QKeySequence::SelectNextChar, QTextCursor::NextCharacter},
        {QKeySequence::SelectPreviousChar, QTextCursor::PreviousCharacter},
        {QKeySequence::SelectNextWord, QTextCursor::NextWord},
        {QKeySequence::SelectPreviousWord, QTextCursor::PreviousWord},
        {QKeySequence::SelectNextLine, QTextCursor::Down},
        {QKeySequence::SelectPreviousLine, QTextCursor::Up},
        {QKeySequence::SelectStartOfLine, QTextCursor::StartOfLine},
        {QKeySequence::SelectEndOfLine, QTextCursor::EndOfLine},
        {QKeySequence::SelectStartOfDocument, QTextCursor::Start},
        {QKeySequence::SelectEndOfDocument, QTextCursor::End},
    };
    // matches() compares with the platform's own bindings, so no key combination is fixed here.
    for (const auto& [key, move] : moves)
        if (event.matches(key))
            return move;
    return std::nullopt;
}

} // namespace

SelectableText::SelectableText(const QString& objectName, const QString& text, const QFont& font,
                               PaletteWidgets::Role ink, qreal lineSpacing, QWidget* parent)
    : MarkdownText({.content = text, .lineSpacing = lineSpacing, .bodyFont = font}, WrittenLater{}, parent)
    , ink_(ink)
{
    setObjectName(objectName);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Comes last because writing the text needs ink_ and this class's writeDocument(), and neither
    // is available while the base class is being constructed.
    rebuild();
}

void SelectableText::writeDocument(const MarkdownDocumentBuilder&, QTextDocument& document)
{
    document.clear();
    document.setDocumentMargin(0);
    QTextBlockFormat block;
    // LineDistanceHeight adds the spacing to the line's own height; at zero or below the block
    // keeps its normal height.
    if (inputs().lineSpacing > 0)
        block.setLineHeight(inputs().lineSpacing, QTextBlockFormat::LineDistanceHeight);
    QTextCharFormat chars;
    // The font can be dereferenced because the constructor always supplies one. FontPropertiesAll
    // also applies the properties the font never set explicitly.
    chars.setFont(*inputs().bodyFont, QTextCharFormat::FontPropertiesAll);
    // The role becomes a fixed colour here, so a new ink shows only once the document is written
    // again.
    chars.setForeground(ink_());
    QTextCursor cursor(&document);
    cursor.setBlockFormat(block);
    // Gives the block itself the font, so an empty text still has a line of the right height.
    cursor.setBlockCharFormat(chars);
    // Each line break starts a block of the same format.
    cursor.insertText(text(), chars);
}

std::optional<QTextCursor::MoveOperation> SelectableText::keyboardMove(const QKeyEvent& event) const
{
    if (!(textInteractionFlags() & Qt::TextSelectableByKeyboard))
        return std::nullopt;
    return selectionMove(event);
}

bool SelectableText::event(QEvent* event)
{
    // The selecting keys go to the focused text before any window shortcut on the same keys.
    if (event->type() == QEvent::ShortcutOverride && keyboardMove(*static_cast<QKeyEvent*>(event))) {
        // Accepting the override makes Qt send the key on as an ordinary key press, which
        // keyPressEvent() then handles.
        event->accept();
        return true;
    }
    return MarkdownText::event(event);
}

void SelectableText::keyPressEvent(QKeyEvent* event)
{
    const std::optional<QTextCursor::MoveOperation> move = keyboardMove(*event);
    if (!move) {
        MarkdownText::keyPressEvent(event);
        return;
    }
    // Lines up and down are the lines as laid out at this width.
    layOutAt(width());
    // Without a cursor yet, selection starts at the beginning of the document, so selecting the
    // next character takes the first one.
    QTextCursor cursor = textCursor().isNull() ? QTextCursor(document()) : textCursor();
    // KeepAnchor leaves the fixed end in place, so moving back towards it shrinks the selection.
    cursor.movePosition(*move, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    event->accept();
}

} // namespace keldra
