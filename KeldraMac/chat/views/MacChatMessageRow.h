#pragma once

#include "chat/ChatViewModel.h"

#include <QWidget>

class QHBoxLayout;

namespace keldra {

// One user or assistant section of a conversation: the user's message as a bubble on the right, the
// assistant's answer as Markdown on the left. A changed section of the same id (an answer that grew
// while streaming) is shown by setSection in the same row.
class MacChatMessageRow : public QWidget {
    Q_OBJECT

public:
    explicit MacChatMessageRow(DisplaySection section, QWidget* parent = nullptr);

    const DisplaySection& section() const { return section_; }
    void setSection(DisplaySection section);

private:
    void rebuild();

    DisplaySection section_;
    QHBoxLayout* line_;
};

} // namespace keldra
