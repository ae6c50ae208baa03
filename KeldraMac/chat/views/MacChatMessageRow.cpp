/*
 * Draws one conversation section as a bubble or an answer view, and hides itself when the section
 * calls for neither. The constructor and setSection() lead to rebuild(), which replaces the child
 * view; setSection() avoids that when one answer follows another. Visibility joins the owner's
 * wish with whether there is a child to draw, so setVisible() and rebuild() both keep hidItself_
 * up to date.
 */
#include "chat/views/MacChatMessageRow.h"

#include "chat/views/MacAssistantResponseView.h"
#include "chat/views/MacUserQueryBubble.h"
#include "ui/LayoutItems.h"

#include <QHBoxLayout>

namespace keldra {

MacChatMessageRow::MacChatMessageRow(DisplaySection section, QWidget* parent)
    : QWidget(parent)
    , section_(std::move(section))
    , line_(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("chat-message-row"));
    line_->setContentsMargins(0, 0, 0, 0);
    line_->setSpacing(0);
    rebuild();
}

void MacChatMessageRow::setSection(DisplaySection section)
{
    if (section == section_)
        return;
    section_ = std::move(section);
    // A streaming answer is rewritten many times a second: its view keeps the rows that stayed.
    if (const auto* answer = section_.as<DisplaySection::AssistantResponse>(); answer && assistantResponse_) {
        // An answer that replaces a user's message finds assistantResponse_ null and goes to
        // rebuild() instead.
        assistantResponse_->setContent(answer->rows, answer->isStreaming);
        return;
    }
    rebuild();
}

void MacChatMessageRow::setVisible(bool visible)
{
    // The request is kept even when the row stays hidden, so rebuild() can honour it once a
    // section brings something to draw.
    wantsVisible_ = visible;
    hidItself_ = visible && drawsNothing();
    QWidget::setVisible(visible && !drawsNothing());
}

void MacChatMessageRow::rebuild()
{
    discardLayoutItems(*line_);
    userQuery_ = nullptr;
    assistantResponse_ = nullptr;
    if (const auto* query = section_.as<DisplaySection::UserQuery>()) {
        userQuery_ = new MacUserQueryBubble(query->content, query->date, ChatBubbleShape::userQuery(), this);
        line_->addWidget(userQuery_);
    } else if (const auto* answer = section_.as<DisplaySection::AssistantResponse>()) {
        assistantResponse_ = new MacAssistantResponseView(answer->rows, answer->isStreaming, answer->date,
                                                          ChatBubbleShape::assistantResponse(), this);
        line_->addWidget(assistantResponse_);
    }
    if (drawsNothing()) {
        if (!hidItself_) {
            // Calls the base class, since the row's own setVisible() would record this as the
            // owner's wish.
            QWidget::setVisible(false);
            hidItself_ = true;
        }
    } else if (hidItself_) {
        hidItself_ = false;
        if (wantsVisible_)
            QWidget::setVisible(true);
        else // Nobody hid or showed it: it follows its parent again.
            setAttribute(Qt::WA_WState_ExplicitShowHide, false);
    }
}

} // namespace keldra
