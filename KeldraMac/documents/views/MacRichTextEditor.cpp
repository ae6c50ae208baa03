/*
 * Shows Markdown as formatted text, and turns the document back into Markdown as it is edited. The
 * document's signals drive this: contentsChange updates the stored Markdown lines of the touched
 * paragraphs, then contentsChanged settles text direction and emits markdownChanged if the result
 * differs from lastKnownMarkdown_. Code that sets the text, or makes several changes for one key,
 * holds isUpdating_ so that no half-finished state is published. Commands arrive from the router
 * through the Coordinator, and performEdit makes each programmatic change one undo step. Switching
 * between editing and reading installs another layout and writes the document anew.
 */
#include "documents/views/MacRichTextEditor.h"

#include "documents/MacEditorCommandRouter.h"
#include "documents/MacEditorCommandTarget.h"
#include "documents/MarkdownRichText.h"
#include "documents/MarkdownTables.h"
#include "documents/ParagraphDirection.h"
#include "documents/RichTextFormats.h"
#include "documents/RichTextMarkdown.h"
#include "documents/views/EditingDocumentLayout.h"
#include "documents/views/HRTextObject.h"
#include "documents/views/LayoutMetricsDevice.h"
#include "documents/views/RichTextRoleHighlighter.h"
#include "ui/Appearance.h"
#include "ui/ExternalLinks.h"
#include "ui/Palette.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QVariant>

#include <utility>

namespace keldra {

namespace {

namespace F = RichTextFormats;

// Pasted HTML is read here: it never loads a picture or any other resource.
class PasteScratchDocument final : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

} // namespace

// The router's target: commands, focus and whole-text replacement reach the editor through it.
class MacRichTextEditor::Coordinator final : public MacEditorCommandTarget {
public:
    explicit Coordinator(MacRichTextEditor& editor)
        : editor_(editor)
    {
        // This is the document whose undo history the toolbar's undo and redo act on.
        textView = editor.document();
    }

    void apply(MarkdownFormat format) override { editor_.apply(format); }
    void resignFocus() override { editor_.resignFocus(); }
    bool replaceEditorText(const QString& markdown) override { return editor_.replaceText(markdown); }

private:
    // The editor owns the coordinator through a unique_ptr, so this reference holds for the
    // coordinator's whole life.
    MacRichTextEditor& editor_;
};

MacRichTextEditor::MacRichTextEditor(const QString& markdown, Options options, QWidget* parent)
    : QTextEdit(parent)
    , options_(std::move(options))
    , coordinator_(std::make_unique<Coordinator>(*this))
    , layoutMetrics_(std::make_unique<LayoutMetricsDevice>(*viewport()))
{
    setAcceptRichText(true);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAccessibleName(options_.accessibleName);
    setPlaceholder(options_.placeholder);
    // Qt draws the placeholder with the viewport's font: the body's face, where typing begins.
    viewport()->setFont(F::body().chars.font());
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    // The document's own margin is taken off so that the text itself starts 36 from the side: with
    // Qt's default margin of 4, the viewport margin is 32 and the document adds the other 4.
    setViewportMargins(36 - static_cast<int>(document()->documentMargin()), options_.topInset,
        36 - static_cast<int>(document()->documentMargin()), options_.topInset);
    setCurrentCharFormat(F::body().chars);
    // Without tracking, mouse moves arrive only while a button is held, and mouseMoveEvent could
    // not show the hand over a link.
    setMouseTracking(true);

    // Created before installLayout, which registers it as the handler that draws rules.
    rule_ = new HRTextObject(document());
    installLayout();
    highlighter_ = new RichTextRoleHighlighter(document());

    // The layout runs right after contentsChange, measuring with what the refresh reads.
    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
        layoutMetrics_->refresh();
        // contentsChanged carries no range, so the one given here is kept for keepDirections,
        // which runs on that later signal.
        changedFrom_ = position;
        changedTo_ = position + added;
        noteChangedLines(position, added);
    });
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        keepDirections();
        if (!isUpdating_)
            publishMarkdown();
    });
    const auto recolour = [this] {
        QPalette colours = palette();
        colours.setColor(QPalette::Text, Palette::ink());
        colours.setColor(QPalette::PlaceholderText, Palette::faintestInk());
        setPalette(colours);
        // Grids hold their colours in their formats; colouring again is no change of the text, and
        // a grid's Markdown read back (in its own form) must not be published for it.
        const bool wasUpdating = std::exchange(isUpdating_, true);
        MarkdownTables::colourGrids(*document());
        highlighter_->rehighlight();
        isUpdating_ = wasUpdating;
    };
    // The first run has to come after the highlighter is created, because the lambda uses it
    // unchecked.
    recolour();
    connect(&Appearance::shared(), &Appearance::changed, this, recolour);

    isUpdating_ = true;
    replaceWhole(markdown);
    // The text is remembered as it was given, not as it converts back. Opening Markdown written in
    // another style therefore publishes nothing.
    lastKnownMarkdown_ = markdown;
    isUpdating_ = false;
    setCommandRouter(options_.commandRouter);
    updateState();
}

MacRichTextEditor::~MacRichTextEditor()
{
    // The document outlives the device that measures for it.
    document()->documentLayout()->setPaintDevice(viewport());
    // Another editor may have become the target since, and its registration must stay.
    if (router_ && router_->target() == coordinator_.get()) {
        resignFocus();
        router_->setTarget(nullptr);
    }
}

void MacRichTextEditor::setMarkdownText(const QString& markdown)
{
    // A host that hands back the text it got from markdownChanged changes nothing here, so the
    // caret and the undo history stay as they are.
    if (markdown != lastKnownMarkdown_ && !isUpdating_) {
        isUpdating_ = true;
        lastKnownMarkdown_ = markdown;
        applyRendered(markdown);
        isUpdating_ = false;
    }
    updateState();
}

void MacRichTextEditor::setPlaceholder(const QString& placeholder)
{
    setPlaceholderText(placeholder);
    setAccessibleDescription(placeholder);
}

void MacRichTextEditor::setEditable(bool editable)
{
    if (editable == options_.isEditable)
        return;
    // Set before the two calls below, which both read it: one to choose the layout, the other to
    // decide whether tables are written as grids.
    options_.isEditable = editable;
    // Tables are grids only while reading, so the text is laid out again.
    isUpdating_ = true;
    installLayout();
    // replaceWhole clears the undo history, so no step made before the switch can be undone after
    // it.
    replaceWhole(lastKnownMarkdown_);
    isUpdating_ = false;
    updateState();
}

// Editing text holds no grids and is laid out by a layout that moves the later paragraphs only
// when an edit changes their place; reading text keeps Qt's own layout, which lays grids out.
void MacRichTextEditor::installLayout()
{
    // setDocumentLayout deletes the layout it replaces. After a null, documentLayout() creates
    // Qt's default one on demand.
    document()->setDocumentLayout(
        options_.isEditable ? new EditingDocumentLayout(document(), layoutMetrics_.get()) : nullptr);
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    // Handlers and the paint device belong to the layout object, so each new layout needs them set
    // again.
    layout->registerHandler(F::ruleObjectType, rule_);
    layout->setPaintDevice(layoutMetrics_.get());
}

void MacRichTextEditor::setActive(bool active)
{
    options_.isActive = active;
    updateState();
}

void MacRichTextEditor::setCommandRouter(MacEditorCommandRouter* router)
{
    // The old router is cleared only while it still targets this editor; updateState then
    // registers with the new one.
    if (router_ && router_ != router && router_->target() == coordinator_.get())
        router_->setTarget(nullptr);
    router_ = router;
    options_.commandRouter = router;
    updateState();
}

void MacRichTextEditor::updateState()
{
    // setReadOnly chooses interaction flags of its own, so the flags wanted here have to be set
    // after it.
    setReadOnly(!options_.isEditable);
    setTextInteractionFlags(options_.isEditable ? Qt::TextEditorInteraction
                                                : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (options_.isEditable && router_)
        router_->registerTarget(coordinator_.get(), options_.isActive);
    if (!options_.isActive && hasFocus())
        clearFocus();
    // Focus on appearing is given once. An editor that is still hidden fails this test and gets
    // its turn from showEvent, which calls updateState again.
    if (options_.isActive && options_.focusOnAppear && options_.isEditable && !didFocusOnAppear_ && isVisible()) {
        didFocusOnAppear_ = true;
        // Runs when control is back in the event loop, after the current show or update has
        // finished; with this as the context, it is dropped if the editor is destroyed first.
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
    }
}

void MacRichTextEditor::showEvent(QShowEvent* event)
{
    QTextEdit::showEvent(event);
    updateState();
}

void MacRichTextEditor::resignFocus()
{
    if (hasFocus())
        clearFocus();
}

bool MacRichTextEditor::performEdit(
    const std::function<void(QTextCursor&)>& change, const std::optional<QTextCharFormat>& typing)
{
    // The widget's own flag is tested, not options_.isEditable, which is how replaceText can open
    // a reading editor for one change. The result tells the caller whether the change was made.
    if (isReadOnly())
        return false;
    isApplyingEdit_ = true;
    QTextCursor cursor = textCursor();
    // However many operations the change makes, the block turns them into one undo step. The
    // cursor is a copy, so the widget's caret follows when it is set back below.
    cursor.beginEditBlock();
    change(cursor);
    cursor.endEditBlock();
    setTextCursor(cursor);
    // Over a selection Qt would format the selected text, as a step of its own.
    if (typing && !cursor.hasSelection())
        setCurrentCharFormat(*typing);
    isApplyingEdit_ = false;
    return true;
}

void MacRichTextEditor::keepDirections()
{
    // A negative start means no change is waiting. replaceWhole applies directions itself, and the
    // states it passes through must not be touched.
    if (changedFrom_ < 0 || isReplacingWhole_)
        return;
    const QTextBlock first = document()->findBlock(changedFrom_);
    const QTextBlock last = document()->findBlock(changedTo_);
    // Cleared before the edit below, because that edit sends contentsChange and records a range of
    // its own.
    changedFrom_ = -1;
    // After an undo the text is as it was, directions included; joining a step there would also
    // drop the redo history.
    if (document()->availableRedoSteps() > 0 || !ParagraphDirection::isStale(first, last))
        return;
    QTextCursor cursor(document());
    // Joining the step just made lets one undo take back the text and its direction together.
    cursor.joinPreviousEditBlock();
    ParagraphDirection::apply(cursor, first, last);
    cursor.endEditBlock();
}

// Qt records typed text as a step that the next typed text joins. A direction changed after it
// would be a step of its own (undoing the text alone would leave the paragraph turned the wrong
// way), so the direction is set first, with the text in one edit block that later typing joins.
void MacRichTextEditor::insertTyped(const QString& typed, const std::function<void()>& insert)
{
    QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    QString text = block.text();
    // The direction is worked out for the paragraph as it will read once the typed text is in it.
    text.insert(cursor.positionInBlock(), typed);
    const Qt::LayoutDirection wanted = ParagraphDirection::forParagraph(*document(), text);
    // With a selection the forecast would still count the text about to be replaced, so that case
    // is left to keepDirections afterwards. Keys that type no text, and text that leaves the
    // direction as it is, need no extra step.
    if (typed.isEmpty() || cursor.hasSelection() || wanted == block.blockFormat().layoutDirection()) {
        insert();
        return;
    }
    cursor.beginEditBlock();
    QTextBlockFormat direction;
    direction.setLayoutDirection(wanted);
    // Merging changes the direction alone and keeps the paragraph's other block formatting.
    cursor.mergeBlockFormat(direction);
    insert();
    cursor.endEditBlock();
}

// The changed paragraphs are converted again at once and spliced into the joined lines in one
// move, so a keystroke costs the paragraph's conversion and a copy of the text for publishing.
void MacRichTextEditor::noteChangedLines(int position, int added)
{
    if (!linesKnown_)
        return;
    const QTextBlock firstBlock = document()->findBlock(position);
    const int first = firstBlock.blockNumber();
    const int last = document()->findBlock(position + added).blockNumber();
    const int count = document()->blockCount();
    // The block numbers are those after the change; taking off the growth in blocks gives the last
    // old line affected. If Return splits paragraph 2 of a five-paragraph text, first is 2, last
    // is 3 and the count goes from 5 to 6, so oldLast is 3 - 1 = 2: one old line gives way to two.
    const int oldLast = last - (count - knownBlockCount_);
    knownBlockCount_ = count;
    // An oldLast of first - 1 is valid and means that no old line is replaced. A position past the
    // end gives block number -1 and fails here. When the numbers do not fit the stored lines, the
    // lines are dropped and currentMarkdown builds them again.
    if (first < 0 || last < first || oldLast < first - 1 || oldLast >= static_cast<int>(lines_.size())) {
        linesKnown_ = false;
        return;
    }
    const auto from = static_cast<std::ptrdiff_t>(first);
    const auto oldEnd = static_cast<std::ptrdiff_t>(oldLast + 1);
    std::vector<QString> written;
    QString joined;
    QTextBlock block = firstBlock;
    for (int i = first; i <= last; ++i, block = block.next()) {
        written.push_back(RichTextMarkdown::blockMarkdown(block));
        joined += written.back() + u'\n';
    }
    // The offsets are measured on the old lines, so this must come before lines_ is changed.
    joinedLines_.replace(joinedLength(0, from), joinedLength(from, oldEnd), joined);
    // Typing within a paragraph keeps the number of lines, so they are overwritten in place and
    // the rest of the vector does not move.
    if (written.size() == static_cast<std::size_t>(oldEnd - from)) {
        std::move(written.begin(), written.end(), lines_.begin() + from);
        return;
    }
    lines_.erase(lines_.begin() + from, lines_.begin() + oldEnd);
    lines_.insert(
        lines_.begin() + from, std::make_move_iterator(written.begin()), std::make_move_iterator(written.end()));
}

qsizetype MacRichTextEditor::joinedLength(std::ptrdiff_t from, std::ptrdiff_t to) const
{
    // Each line counts one more for its line feed. For the lines "ab", "" and "c", joined as
    // "ab\n\nc\n", the length from 0 to 2 is 3 + 1 = 4, the offset where "c" begins.
    qsizetype length = 0;
    for (auto i = static_cast<std::size_t>(from); i < static_cast<std::size_t>(to); ++i)
        length += lines_[i].size() + 1;
    return length;
}

QString MacRichTextEditor::currentMarkdown()
{
    // Reading text can hold grids, which do not map to one line for each paragraph, so the
    // document is converted whole and the stored lines stay unused.
    if (!options_.isEditable)
        return RichTextMarkdown::markdown(*document());
    if (!linesKnown_) {
        knownBlockCount_ = document()->blockCount();
        lines_.clear();
        joinedLines_.clear();
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
            lines_.push_back(RichTextMarkdown::blockMarkdown(block));
            joinedLines_ += lines_.back() + u'\n';
        }
        linesKnown_ = true;
    }
    // Empty paragraphs at the end write nothing, nor does the last line's line feed.
    qsizetype end = joinedLines_.size();
    // The lines "ab", "" and "" are stored as "ab\n\n\n", 5 characters long. The two empty ones
    // bring end down to 3, and dropping the last line feed leaves 2, which is "ab". For a text of
    // empty lines alone end reaches 0, and the max below keeps the length from going negative.
    for (auto i = lines_.size(); i > 0 && lines_[i - 1].isEmpty(); --i)
        --end;
    return joinedLines_.left(std::max<qsizetype>(0, end - 1));
}

void MacRichTextEditor::publishMarkdown()
{
    QString markdown = currentMarkdown();
    if (markdown == lastKnownMarkdown_)
        return;
    // Stored before the signal goes out, so a receiver that calls setMarkdownText with the same
    // text finds no difference.
    lastKnownMarkdown_ = std::move(markdown);
    emit markdownChanged(lastKnownMarkdown_);
}

// Callers hold isUpdating_ around this call; otherwise the emptied document would be published as
// an edit.
void MacRichTextEditor::replaceWhole(const QString& markdown)
{
    const int oldPosition = textCursor().position();
    // Dropped before the document changes, so that the signals sent on the way do not splice lines
    // into text that is going away.
    linesKnown_ = false;
    isReplacingWhole_ = true;
    document()->clear();
    MarkdownRichText::write(*document(), markdown, !options_.isEditable);
    QTextCursor directions(document());
    directions.beginEditBlock();
    ParagraphDirection::apply(directions, document()->begin(), document()->lastBlock());
    // An empty text has no paragraph written: typing into it starts a body paragraph, not one in
    // the widget's own font.
    if (document()->isEmpty()) {
        directions.setBlockFormat(F::body().block);
        directions.setBlockCharFormat(F::body().chars);
    }
    directions.endEditBlock();
    isReplacingWhole_ = false;
    changedFrom_ = -1;
    // The text is set, not edited: it is no step of the history.
    document()->clearUndoRedoStacks();
    QTextCursor cursor(document());
    // characterCount includes the final paragraph separator, so the last valid position is one
    // less: 0 for an empty document. A caret beyond the end of a shorter text lands there.
    cursor.setPosition(std::min(oldPosition, document()->characterCount() - 1));
    setTextCursor(cursor);
    if (document()->isEmpty())
        setCurrentCharFormat(F::body().chars);
}

void MacRichTextEditor::applyRendered(const QString& markdown)
{
    // Reading text and an empty document are written whole. Otherwise only the stretch that
    // differs is replaced, as an undoable step, so the caret and the formatting around it stay.
    if (!options_.isEditable || document()->isEmpty()) {
        replaceWhole(markdown);
        return;
    }
    QTextDocument rendered;
    MarkdownRichText::write(rendered, markdown, false);
    // toPlainText gives one character for each cursor position, so offsets found in the strings
    // serve as positions in the documents.
    const QString oldText = document()->toPlainText();
    const QString newText = rendered.toPlainText();
    if (oldText == newText)
        return;
    const qsizetype shorter = std::min(oldText.size(), newText.size());
    qsizetype prefix = 0;
    while (prefix < shorter && oldText[prefix] == newText[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // The bound keeps the suffix from running into the prefix. From "aa" to "aaa" the prefix is 2
    // and the suffix must stay 0; without the bound the same letters would count twice and removed
    // would be -2.
    while (suffix < shorter - prefix && oldText[oldText.size() - 1 - suffix] == newText[newText.size() - 1 - suffix])
        ++suffix;
    // From "one two" to "one big two" the prefix is 4 and the suffix 3, so nothing is removed and
    // the 4 characters "big " are inserted at 4.
    const int removed = static_cast<int>(oldText.size() - prefix - suffix);
    const int inserted = static_cast<int>(newText.size() - prefix - suffix);
    QTextCursor source(&rendered);
    source.setPosition(static_cast<int>(prefix));
    source.setPosition(static_cast<int>(prefix) + inserted, QTextCursor::KeepAnchor);
    const QTextDocumentFragment fragment = source.selection();

    const int caret = textCursor().position();
    const int start = static_cast<int>(prefix);
    // A caret before the change stays, one inside the replaced text goes to the end of the new
    // text, and one after it moves by the difference. With 4 characters inserted at 4 and none
    // removed, a caret at 6 goes to 10.
    const int newCaret = caret <= start ? caret
        : caret < start + removed       ? start + inserted
                                        : caret + inserted - removed;
    // Taken before the edit, since moving the caret resets the format for the next typed text;
    // performEdit sets it again.
    const QTextCharFormat typing = currentCharFormat();
    performEdit(
        [&](QTextCursor& cursor) {
            cursor.setPosition(start);
            cursor.setPosition(start + removed, QTextCursor::KeepAnchor);
            // Qt inserts no empty fragment, and then leaves the selection in place.
            if (fragment.isEmpty())
                cursor.removeSelectedText();
            else
                cursor.insertFragment(fragment);
            cursor.setPosition(std::min(newCaret, document()->characterCount() - 1));
        },
        typing);
}

bool MacRichTextEditor::replaceText(const QString& markdown)
{
    const bool wasEditable = options_.isEditable;
    // performEdit refuses a read-only widget, so it is opened for this change and set back below.
    setReadOnly(false);
    QTextDocument rendered;
    MarkdownRichText::write(rendered, markdown, false);
    const QTextDocumentFragment fragment(&rendered);
    // This method does not set isUpdating_, so unlike text from setMarkdownText, the replacement
    // is published as an edit and can be undone.
    const bool allowed = performEdit(
        [&](QTextCursor& cursor) {
            cursor.select(QTextCursor::Document);
            cursor.insertFragment(fragment);
            cursor.movePosition(QTextCursor::End);
        },
        F::body().chars);
    setReadOnly(!wasEditable);
    return allowed;
}

MacRichTextEditor::Line MacRichTextEditor::line(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    // The fields are filled at the time of the call, so the line describes the paragraph as it
    // stood before any later edit.
    Line line;
    line.position = block.position();
    line.text = block.text();
    line.blockType = F::blockType(block.blockFormat());
    line.marker = F::markerOf(line.blockType, line.text);
    return line;
}

std::optional<MarkdownFormat> MacRichTextEditor::formatShortcut(const QKeyEvent& event)
{
    // Other flags, such as the one for the keypad, are masked out so that the comparisons below
    // can be exact. Ctrl+Alt+B matches none of them.
    const Qt::KeyboardModifiers modifiers
        = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (modifiers == Qt::ControlModifier) {
        switch (event.key()) {
        case Qt::Key_B:
            return MarkdownFormat::bold;
        case Qt::Key_I:
            return MarkdownFormat::italic;
        case Qt::Key_K:
            return MarkdownFormat::link;
        default:
            return std::nullopt;
        }
    }
    // With Shift held, many keyboard layouts report the backslash key as a bar, so either key code
    // is accepted.
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier)
        && (event.key() == Qt::Key_Backslash || event.key() == Qt::Key_Bar))
        return MarkdownFormat::clearFormatting;
    return std::nullopt;
}

bool MacRichTextEditor::event(QEvent* event)
{
    // A move to another screen or a new size is laid out with the screen's resolution as it is.
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::ScreenChangeInternal:
    case QEvent::StyleChange:
    case QEvent::FontChange:
        // Done before the base class handles the event, so a layout it starts measures with the
        // fresh resolution.
        layoutMetrics_->refresh();
        break;
    default:
        break;
    }
    // The editor's own shortcuts win over any window-wide action on the same keys.
    if (event->type() == QEvent::ShortcutOverride && options_.isEditable
        && formatShortcut(*static_cast<QKeyEvent*>(event))) {
        // Accepting the override makes Qt deliver the key as an ordinary press, and keyPressEvent
        // then finds the same format and applies it.
        event->accept();
        return true;
    }
    return QTextEdit::event(event);
}

void MacRichTextEditor::keyPressEvent(QKeyEvent* event)
{
    if (isReadOnly()) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    if (const std::optional<MarkdownFormat> format = formatShortcut(*event)) {
        apply(*format);
        event->accept();
        return;
    }
    // Held over the key and any shortcut it completes, so the pair is published once, at the end.
    isUpdating_ = true;
    const QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    const bool plainKey = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
    bool handled = false;
    // The handlers return false when they have done the work themselves, hence the negation; on
    // true the key goes on to Qt. For a bare caret they get the one character to be removed: at 5,
    // Backspace passes 4 to 5 and Delete passes 5 to 6. Backspace at the start and Delete at the
    // end have no such character and go straight to Qt.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && plainKey)
        handled = !handleReturn(start, end);
    else if (event->key() == Qt::Key_Backspace && plainKey && (start != end || start > 0))
        handled = !handleDeletion(start == end ? start - 1 : start, end);
    else if (event->key() == Qt::Key_Delete && plainKey && (start != end || end < document()->characterCount() - 1))
        handled = !handleDeletion(start, start == end ? end + 1 : end);
    if (handled) {
        event->accept();
    } else {
        insertTyped(event->text(), [&] { QTextEdit::keyPressEvent(event); });
        // These checks need the typed character to be in the text already, so they follow the
        // insertion.
        if (event->text() == QLatin1String(" "))
            applyTypedShortcut();
        else if (event->text() == QLatin1String("-"))
            applyRuleShortcut();
    }
    isUpdating_ = false;
    publishMarkdown();
}

void MacRichTextEditor::inputMethodEvent(QInputMethodEvent* event)
{
    if (isReadOnly()) {
        event->ignore();
        return;
    }
    isUpdating_ = true;
    // A commit that replaces earlier text is no plain insertion, so the direction cannot be
    // forecast from it. An empty string makes insertTyped pass the event straight on, as it does
    // while text is still being composed.
    const QString typed = event->replacementLength() == 0 ? event->commitString() : QString();
    insertTyped(typed, [&] { QTextEdit::inputMethodEvent(event); });
    if (event->commitString() == QLatin1String(" "))
        applyTypedShortcut();
    else if (event->commitString() == QLatin1String("-"))
        applyRuleShortcut();
    isUpdating_ = false;
    publishMarkdown();
}

bool MacRichTextEditor::canInsertFromMimeData(const QMimeData* source) const
{
    return !isReadOnly() && (source->hasHtml() || source->hasText());
}

void MacRichTextEditor::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly())
        return;
    // HTML that yields no Markdown falls through to the plain text, if the source has any.
    if (source->hasHtml() && handlePaste(*source))
        return;
    if (!source->hasText())
        return;
    const QString text = MarkdownRichText::normalizedLineEnds(source->text());
    performEdit([&](QTextCursor& cursor) { cursor.insertText(text, currentCharFormat()); });
}

// Pasted rich text arrives in the editor's own styles: it is read as Markdown and converted back.
bool MacRichTextEditor::handlePaste(const QMimeData& source)
{
    PasteScratchDocument scratch;
    scratch.setHtml(source.html());
    const QString markdown = RichTextMarkdown::markdown(scratch);
    if (markdown.isEmpty())
        return false;
    // Several lines come in as a fragment, with their own paragraph formats. A single line goes
    // inline below, so the paragraph it lands in keeps its type.
    if (markdown.contains(u'\n')) {
        QTextDocument rendered;
        MarkdownRichText::write(rendered, markdown, false);
        const QTextDocumentFragment fragment(&rendered);
        return performEdit([&](QTextCursor& cursor) { cursor.insertFragment(fragment); });
    }
    const QTextBlock block = textCursor().block();
    const QTextCharFormat base = F::hasBlockType(block.blockFormat()) ? currentCharFormat() : F::body().chars;
    QTextCharFormat last = base;
    const bool allowed = performEdit([&](QTextCursor& cursor) {
        // The selection goes first, inside the same edit block, so one undo brings it back and
        // takes the pasted text out.
        cursor.removeSelectedText();
        MarkdownRichText::insertInline(cursor, markdown, base);
        last = cursor.charFormat();
    });
    // Typing goes on in the format of the last pasted character, which has to be set after
    // performEdit has placed the caret.
    if (allowed)
        setCurrentCharFormat(last);
    return allowed;
}

void MacRichTextEditor::mouseMoveEvent(QMouseEvent* event)
{
    // Qt's handler may set a cursor shape of its own, so the choice here comes after it.
    QTextEdit::mouseMoveEvent(event);
    const bool overLink = (event->modifiers() & Qt::ControlModifier) && !anchorAt(event->pos()).isEmpty();
    viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

// Links open on Ctrl+click only, and only web addresses.
void MacRichTextEditor::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier)) {
        // A Ctrl+click that hits no link goes on to Qt as a normal release.
        if (const QString href = anchorAt(event->pos()); !href.isEmpty()) {
            ExternalLinks::open(QUrl(href));
            event->accept();
            return;
        }
    }
    QTextEdit::mouseReleaseEvent(event);
}

} // namespace keldra
