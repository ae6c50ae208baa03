#pragma once

#include "chat/DisplaySection.h"
#include "chat/views/ChatBubble.h"
#include "core/Timestamp.h"

#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace keldra {

class MacDisplayRow;
class ProgressSpinner;

// An answer of the assistant: its rows on the left, a spinner while it is still arriving and nothing
// has come yet, and a copy button while the pointer is over it. Rewriting the rows of a streaming
// answer keeps the row views whose rows did not change.
class MacAssistantResponseView : public QWidget {
    Q_OBJECT

public:
    MacAssistantResponseView(std::vector<DisplayRow> rows, bool isStreaming, Timestamp date,
                             ChatBubbleShape bubbleShape, QWidget* parent = nullptr);

    const std::vector<DisplayRow>& rows() const { return rows_; }
    bool isStreaming() const { return isStreaming_; }
    void setContent(std::vector<DisplayRow> rows, bool isStreaming);
    // The row views, in order.
    const std::vector<MacDisplayRow*>& rowViews() const { return rowViews_; }
    ChatCopyButton* copyButton() const { return copyButton_; }
    // The answer's text as it is copied.
    QString plainText() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void syncRows(const std::vector<DisplayRow>& previous);
    bool showsLabels() const;

    std::vector<DisplayRow> rows_;
    bool isStreaming_;
    QVBoxLayout* rowColumn_;
    std::vector<MacDisplayRow*> rowViews_;
    ProgressSpinner* spinner_;
    ChatCopyButton* copyButton_;
};

} // namespace keldra
