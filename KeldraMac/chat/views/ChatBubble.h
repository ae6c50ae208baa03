#pragma once

#include "core/Timestamp.h"

#include <QAbstractButton>
#include <QColor>
#include <QLocale>
#include <QPixmap>
#include <QString>
#include <QTimeZone>
#include <QWidget>

#include <chrono>
#include <functional>

class QAction;
class QGraphicsOpacityEffect;
class QLabel;
class QPainter;
class QPainterPath;
class QRectF;

namespace keldra {

// The corner radii of a message bubble: the bottom corner on the speaker's side is the tight one.
struct ChatBubbleShape {
    qreal topLeft = 16;
    qreal topRight = 16;
    qreal bottomRight = 16;
    qreal bottomLeft = 16;

    static ChatBubbleShape userQuery() { return {16, 16, 8, 16}; }
    static ChatBubbleShape assistantResponse() { return {16, 16, 16, 8}; }

    // Smooth corners: each bends in a little before its radius, so edge and corner meet without a
    // kink.
    QPainterPath path(const QRectF& rect) const;

    bool operator==(const ChatBubbleShape&) const = default;
};

// A widget that paints its background in a bubble's shape, outlined when given a border, with the
// bubbles' faint shadow below it. Colours are read at every paint so they follow the appearance.
//
// The shadow is painted by hand under the bubble, on the holder's background: a blur effect on the
// bubble would draw the whole bubble with its contents into an image and blur it at every paint,
// which for a long answer costs far more than the answer itself. The shadow is the same blur of the
// bubble's outline, blurred once on a small copy of the shape and stretched along the edges.
class ChatBubbleFrame : public QWidget {
public:
    ChatBubbleFrame(ChatBubbleShape shape, std::function<QColor()> fill, std::function<QColor()> border = {},
                    QWidget* parent = nullptr);

    const ChatBubbleShape& shape() const { return shape_; }
    // The bubble's shadow colour, the same in both appearances.
    static QColor shadowColour();
    // How far the shadow reaches past each edge of the bubble.
    static QMargins shadowMargins();
    // Paints the shadow of the bubble at its place in the holder.
    void paintShadow(QPainter& painter) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintBubble(QPainter& painter, const QRectF& rect) const;
    // How far the roundest corner reaches along the edges.
    int cornerReach() const;
    QImage shadowImage(QSize source, qreal ratio) const;
    void followHolder();
    void refreshShadowArea();

    ChatBubbleShape shape_;
    std::function<QColor()> fill_;
    std::function<QColor()> border_;
    QWidget* holder_ = nullptr;
    QRect shadowed_;
};

// The small square icon the message actions use: the symbol at 11 points in the secondary text
// colour, centred on a 24-point tile in the card colour with a hairline border.
QPixmap actionIconTile(const QString& systemName, qreal devicePixelRatio = 1);

// A plain button drawn as an action icon tile.
class ActionIconTileButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit ActionIconTileButton(QString systemName, QWidget* parent = nullptr);

    const QString& systemName() const { return systemName_; }
    void setSystemName(QString systemName);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString systemName_;
};

// The copy control of a message. A copy puts the text on the clipboard and shows a check mark,
// which returns to the copy symbol 1.5 s after that copy: each copy schedules its own reset and
// none is cancelled, so the first reset ends the mark of several quick copies. It fades in and out
// with setShown and takes no clicks while hidden.
class ChatCopyButton : public QWidget {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds copiedResetDelay{1500};
    // Runs the action once after the delay, on the main thread; tests put a hand-driven one in.
    using Scheduler = std::function<void(std::chrono::milliseconds delay, std::function<void()> action)>;

    ChatCopyButton(std::function<QString()> text, QWidget* parent = nullptr);

    bool isCopied() const { return copied_; }
    void copy();
    bool isShown() const { return shown_; }
    void setShown(bool shown);
    void setScheduler(Scheduler scheduler);

    ActionIconTileButton* button() const { return button_; }

signals:
    void copiedChanged(bool copied);

private:
    void setCopied(bool copied);

    std::function<QString()> text_;
    Scheduler scheduler_;
    ActionIconTileButton* button_;
    QGraphicsOpacityEffect* opacity_;
    bool shown_ = false;
    bool copied_ = false;
};

// The line under a bubble: the copy control, then the time the message was sent.
class ChatMetaLine : public QWidget {
    Q_OBJECT

public:
    ChatMetaLine(Timestamp date, std::function<QString()> copyText, QWidget* parent = nullptr);

    ChatCopyButton* copyButton() const { return copyButton_; }
    QLabel* timeLabel() const { return time_; }

    // Hour and minute in the locale's own form ("3:07 PM", "15:07").
    static QString timeText(Timestamp date, const QTimeZone& zone = QTimeZone::systemTimeZone(),
                            const QLocale& locale = QLocale());

private:
    ChatCopyButton* copyButton_;
    QLabel* time_;
};

// Puts "Copy" in the widget's context menu; the text widgets inside leave their menus to it, so the
// whole message answers.
QAction* addCopyMenuAction(QWidget& message, std::function<void()> copy);
// Hands right clicks on the widget up to the message around it.
void leaveContextMenuToMessage(QWidget& widget);
// Takes a part out of a message at once, so that nothing finds it any more, and frees it once the
// event loop comes back (a part may be replaced from its own click).
void retireMessagePart(QWidget* part);

} // namespace keldra
