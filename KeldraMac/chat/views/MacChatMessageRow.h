#pragma once

#include "chat/DisplaySection.h"

#include <QWidget>

class QHBoxLayout;

namespace keldra {

class MacAssistantResponseView;
class MacUserQueryBubble;

// The row of a user's or the assistant's section: the user's message as a bubble on the right, the
// answer on the left. An asset card draws nothing here and the row stays hidden, so it takes no
// space in a layout: the list draws asset cards itself. A changed section of the same id (an answer
// that grew while streaming) is shown by setSection in the same row.
class MacChatMessageRow : public QWidget {
    Q_OBJECT

public:
    explicit MacChatMessageRow(DisplaySection section, QWidget* parent = nullptr);

    const DisplaySection& section() const { return section_; }
    void setSection(DisplaySection section);

    MacUserQueryBubble* userQuery() const { return userQuery_; }
    MacAssistantResponseView* assistantResponse() const { return assistantResponse_; }
    // Whether the row has nothing to draw for its section.
    bool drawsNothing() const { return !userQuery_ && !assistantResponse_; }

    void setVisible(bool visible) override;

private:
    void rebuild();

    DisplaySection section_;
    QHBoxLayout* line_;
    MacUserQueryBubble* userQuery_ = nullptr;
    MacAssistantResponseView* assistantResponse_ = nullptr;
    // What the owner last asked for; the row shows only when it also has something to draw.
    bool wantsVisible_ = false;
    // Hidden because the section draws nothing, not by the owner.
    bool hidItself_ = false;
};

} // namespace keldra
