#pragma once

#include "api/models/EmailConversation.h"

#include <QWidget>

class QVBoxLayout;

namespace keldra {

// One other message of the opened email's conversation: sender, a "This email" badge for the
// matching message, the date, and a two-line preview or, expanded, the whole message laid out.
// Pressing the header expands or folds it in place.
class EmailConversationRow : public QWidget {
    Q_OBJECT

public:
    EmailConversationRow(EmailConversationMessage message, bool expanded, QWidget* parent = nullptr);

    const EmailConversationMessage& message() const { return message_; }
    bool expanded() const { return expanded_; }
    void setExpanded(bool expanded);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* header();
    void restyle();
    void renderBody();

    EmailConversationMessage message_;
    bool expanded_;
    QVBoxLayout* layout_;
    QWidget* header_ = nullptr;
    QWidget* body_ = nullptr;
};

} // namespace keldra
