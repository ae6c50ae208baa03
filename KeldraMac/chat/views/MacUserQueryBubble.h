#pragma once

#include "chat/views/ChatBubble.h"
#include "core/Timestamp.h"

#include <QString>
#include <QWidget>

class QAction;

namespace keldra {

class CommandChip;
class MarkdownText;

// The user's message: a dark green bubble on the right with the text in white, the slash command
// it began with as a chip above the rest, and under it the time with a copy control while the
// pointer is over the row. The whole row, the room left of the bubble included, takes the hover and
// the context menu ("Copy").
class MacUserQueryBubble : public QWidget {
    Q_OBJECT

public:
    MacUserQueryBubble(QString content, Timestamp date, ChatBubbleShape bubbleShape = ChatBubbleShape::userQuery(),
                       QWidget* parent = nullptr);

    // The bubble's fill, the same in both appearances.
    static QColor fillColour();

    const QString& content() const { return content_; }
    bool isHovered() const { return isHovered_; }
    // The message exactly as sent, a leading command included, onto the clipboard.
    void copyToPasteboard();

    ChatBubbleFrame* bubble() const { return bubble_; }
    // None when the message does not begin with a known command.
    CommandChip* chip() const { return chip_; }
    // None when the message is a command alone.
    MarkdownText* text() const { return text_; }
    ChatCopyButton* copyButton() const { return meta_->copyButton(); }
    ChatMetaLine* metaLine() const { return meta_; }
    QAction* copyAction() const { return copyAction_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovered(bool hovered);

    QString content_;
    ChatBubbleFrame* bubble_;
    CommandChip* chip_ = nullptr;
    MarkdownText* text_ = nullptr;
    ChatMetaLine* meta_;
    QAction* copyAction_;
    bool isHovered_ = false;
};

} // namespace keldra
