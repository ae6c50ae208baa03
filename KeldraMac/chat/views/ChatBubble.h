#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class QPainterPath;
class QRectF;
class QToolButton;

namespace keldra {

// The corner radii of a message bubble: the corner nearest the sender is the tight one.
struct ChatBubbleShape {
    qreal topLeft = 16;
    qreal topRight = 16;
    qreal bottomRight = 16;
    qreal bottomLeft = 16;

    static ChatBubbleShape userQuery() { return {16, 16, 8, 16}; }
    static ChatBubbleShape assistantResponse() { return {16, 16, 16, 8}; }

    QPainterPath path(const QRectF& rect) const;

    bool operator==(const ChatBubbleShape&) const = default;
};

// A widget that paints its background in a bubble's shape, in a colour read at every paint so it
// follows the appearance.
class ChatBubbleFrame : public QWidget {
public:
    ChatBubbleFrame(ChatBubbleShape shape, std::function<QColor()> fill, QWidget* parent = nullptr);

    const ChatBubbleShape& shape() const { return shape_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChatBubbleShape shape_;
    std::function<QColor()> fill_;
};

// The copy button of a message: shown while the pointer is over the message, copies the text to
// the clipboard and shows a tick until the pointer leaves.
class ChatCopyButton : public QWidget {
    Q_OBJECT

public:
    ChatCopyButton(std::function<QString()> text, QWidget* parent = nullptr);

    bool isCopied() const { return copied_; }
    void copy();
    // The message's hover state; leaving resets the tick.
    void setHovered(bool hovered);
    bool isHovered() const { return hovered_; }

private:
    void restyle();

    std::function<QString()> text_;
    QToolButton* button_;
    bool hovered_ = false;
    bool copied_ = false;
};

} // namespace keldra
