#pragma once

#include "chat/DisplaySection.h"
#include "chat/views/ChatBubble.h"
#include "core/Timestamp.h"

#include <QWidget>

#include <vector>

class QAction;
class QHBoxLayout;
class QVBoxLayout;

namespace keldra {

class AnswerTextRun;
class MacDisplayRow;
class MacTypingIndicator;

// An answer of the assistant: a light card on the left holding the answer's rows with rules between
// them, or the typing dots while the answer has started and nothing has come yet; under it the
// time with a copy control while the pointer is over the answer and it has finished. The whole
// row takes the hover and the context menu ("Copy", which also works while the answer streams).
// Rewriting a streaming answer keeps each row's view, found by the row's id, with its fold.
// Consecutive text rows are drawn together as one text, with the rules between them.
class MacAssistantResponseView : public QWidget {
    Q_OBJECT

public:
    MacAssistantResponseView(std::vector<DisplayRow> rows, bool isStreaming, Timestamp date,
                             ChatBubbleShape bubbleShape = ChatBubbleShape::assistantResponse(),
                             QWidget* parent = nullptr);

    const std::vector<DisplayRow>& rows() const { return rows_; }
    bool isStreaming() const { return isStreaming_; }
    void setContent(std::vector<DisplayRow> rows, bool isStreaming);

    // The answer as plain text: text and instructions as written, list items after "• " or their
    // number, a notebook card's title; tool calls and agent progress are left out. Pieces are
    // separated by a blank line.
    static QString copyText(const std::vector<DisplayRow>& rows);
    QString copyText() const { return copyText(rows_); }
    void copyToPasteboard();
    bool isHovered() const { return isHovered_; }

    // The widgets drawing the rows, in order: consecutive text rows share one AnswerTextRun, every
    // other row has a MacDisplayRow of its own.
    const std::vector<QWidget*>& parts() const { return parts_; }
    // The view of a row drawn on its own; null for other ids.
    MacDisplayRow* rowView(const QString& id) const;
    // The run drawing a text row; null for other ids.
    AnswerTextRun* textRun(const QString& id) const;
    // The ids of the rows drawn, in order.
    std::vector<QString> shownRowIds() const;
    // The rules between parts, one fewer than the parts; a run draws the rules between its rows.
    const std::vector<QWidget*>& rowDividers() const { return dividers_; }
    // Shown only while the answer streams and has no rows.
    MacTypingIndicator* typingIndicator() const { return typing_; }
    ChatBubbleFrame* bubble() const { return bubble_; }
    ChatCopyButton* copyButton() const { return meta_->copyButton(); }
    ChatMetaLine* metaLine() const { return meta_; }
    QAction* copyAction() const { return copyAction_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void syncRows();
    std::vector<QWidget*> takeParts();
    void refreshCopyControl();

    std::vector<DisplayRow> rows_;
    bool isStreaming_;
    bool isHovered_ = false;
    ChatBubbleFrame* bubble_;
    QHBoxLayout* bubbleLine_;
    QVBoxLayout* rowColumn_;
    MacTypingIndicator* typing_;
    std::vector<QWidget*> parts_;
    std::vector<MacDisplayRow*> rowViews_;
    std::vector<AnswerTextRun*> textRuns_;
    std::vector<QWidget*> dividers_;
    ChatMetaLine* meta_;
    QAction* copyAction_;
};

} // namespace keldra
