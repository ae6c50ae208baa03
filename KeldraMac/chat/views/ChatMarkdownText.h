#pragma once

#include "ui/MarkdownText.h"

namespace keldra {

// Message text as Markdown, each line break the author typed kept as a break; its right clicks go
// to the message. It asks for the width of its longest line, so that a bubble fits a short text.
class ChatMarkdownText : public MarkdownText {
    Q_OBJECT

public:
    explicit ChatMarkdownText(const QString& content, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    // For texts written from more than one message part.
    ChatMarkdownText(WrittenLater, QWidget* parent);
};

} // namespace keldra
