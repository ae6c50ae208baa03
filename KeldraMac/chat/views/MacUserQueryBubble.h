#pragma once

#include "chat/views/ChatBubble.h"
#include "core/Timestamp.h"

#include <QString>
#include <QWidget>

class QLabel;

namespace keldra {

// The user's message: a tinted bubble on the right, its text selectable, with a copy button while
// the pointer is over it.
class MacUserQueryBubble : public QWidget {
    Q_OBJECT

public:
    MacUserQueryBubble(QString content, Timestamp date, ChatBubbleShape bubbleShape, QWidget* parent = nullptr);

    const QString& content() const { return content_; }
    ChatCopyButton* copyButton() const { return copyButton_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString content_;
    ChatCopyButton* copyButton_;
};

} // namespace keldra
