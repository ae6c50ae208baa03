#pragma once

#include "core/TextSearch.h"
#include "notebooks/NotebookCommand.h"

#include <QList>
#include <QPlainTextEdit>
#include <QRectF>
#include <QString>

#include <functional>
#include <vector>

namespace keldra {

struct TextEdit;

// The editable source of a notebook cell: plain code text with an optional gutter of line numbers,
// the partner of the bracket beside the caret marked, Return, Tab and typed brackets and quotes
// helped by the cell text-edit rules, the run and leave keys handed to the notebook, and a height
// that follows the text. Lengths are Qt pixels, one for each point.
class CellTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    // One number of the gutter and the rectangle it is drawn in, in the view's coordinates.
    struct LineNumber {
        int number = 0;
        QRectF rect;
    };

    static constexpr qreal gutterWithLineNumbers = 36;
    static constexpr qreal leftMarginWithoutLineNumbers = 4;
    static constexpr qreal rightMargin = 4;
    static constexpr qreal smallestContainerWidth = 40;
    static constexpr qreal verticalInset = 8;
    static constexpr qreal lineNumbersRightEdge = 28;

    explicit CellTextView(QWidget* parent = nullptr);
    ~CellTextView() override;

    const QString& language() const { return language_; }
    void setLanguage(const QString& language) { language_ = language; }
    // Takes the keyboard focus once, when the view is first shown in a window.
    bool focusWhenShown() const { return focusWhenShown_; }
    void setFocusWhenShown(bool focus) { focusWhenShown_ = focus; }
    bool showsLineNumbers() const { return showsLineNumbers_; }
    void setShowsLineNumbers(bool shows);
    const std::function<void(NotebookCommand)>& onCommand() const { return onCommand_; }
    void setOnCommand(std::function<void(NotebookCommand)> onCommand) { onCommand_ = std::move(onCommand); }
    // The bracket beside the caret and its partner while they are marked.
    const QList<TextRange>& markedBrackets() const { return markedBrackets_; }
    // The text view's delegate, owned by the view from now on.
    QObject* delegate() const { return delegate_; }
    void setDelegate(QObject* delegate);

    // The text exactly as held: line breaks as "\n" and every other character as it was typed
    // (QTextDocument::toPlainText would turn no-break spaces into spaces).
    QString text() const;
    TextRange selection() const;
    // Puts an outside text in place of the whole text without an undo step. The undo history goes
    // with the old text, whose positions its steps name; the caret stays as far as the new text
    // reaches.
    void replaceText(const QString& text);
    // While replaceText runs: the changes it makes are not the user's.
    bool isReplacingText() const { return replacingText_; }

    // Applies one edit of the text-edit rules as one undo step and puts the caret at its cursor. A
    // view that takes no edits changes nothing and keeps its caret.
    void apply(const TextEdit& edit);
    void updateBracketMarks();

    QPointF textContainerOrigin() const;
    qreal textContainerWidth() const;
    // The height the text takes at the current width, with the insets.
    qreal intrinsicHeight() const;
    // The height the text would take in a frame of that width, with the insets.
    qreal heightForFrameWidth(qreal width) const;
    // What the gutter draws, line by line; empty without line numbers.
    std::vector<LineNumber> lineNumbers() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    class Gutter;

    enum class KeyAction { standard, run, runAndNext, newline, indent, outdent, leave };
    KeyAction actionFor(const QKeyEvent& event) const;
    bool hasMarkedText() const;
    void send(NotebookCommand command);
    bool typePaired(const QString& typed);
    void layOutMargins();
    qreal gutterWidth() const;
    qreal containerWidthForFrame(qreal frameWidth) const;
    void paintLineNumbers(QPainter& painter) const;
    void markBracketPair(qsizetype at, qsizetype partner);

    QString language_;
    bool focusWhenShown_ = false;
    bool showsLineNumbers_ = true;
    std::function<void(NotebookCommand)> onCommand_;
    QList<TextRange> markedBrackets_;
    QObject* delegate_ = nullptr;
    Gutter* gutter_ = nullptr;
    bool replacingText_ = false;
};

} // namespace keldra
