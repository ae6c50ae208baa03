#include "chat/views/MacChatMessageRow.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/MarkdownText.h"
#include "ui/Palette.h"
#include "ui/RoundedFill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace keldra {

namespace {

constexpr qreal chatRowBubbleRadius = 16;
constexpr int chatRowBubbleMaxWidth = 520;
constexpr qreal chatRowBubbleTint = 0.14;
constexpr QSize chatRowBubbleInset{14, 10};

QColor chatRowBubbleFill()
{
    QColor fill = Palette::accent();
    fill.setAlphaF(chatRowBubbleTint);
    return fill;
}

} // namespace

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
    rebuild();
}

void MacChatMessageRow::rebuild()
{
    while (QLayoutItem* item = line_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (section_.kind == DisplaySection::Kind::userQuery) {
        auto* bubble = new RoundedFill(chatRowBubbleRadius, chatRowBubbleFill, this);
        bubble->setObjectName(QStringLiteral("chat-user-bubble"));
        bubble->setMaximumWidth(chatRowBubbleMaxWidth);
        auto* inside = new QVBoxLayout(bubble);
        inside->setContentsMargins(chatRowBubbleInset.width(), chatRowBubbleInset.height(), chatRowBubbleInset.width(),
                                   chatRowBubbleInset.height());
        QLabel* text = Labels::plainText(QStringLiteral("chat-user-text"), Fonts::system(14), bubble);
        text->setText(section_.content);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A wrapping label asks for little width; short messages keep to one line up to the bubble's limit.
        int widest = 0;
        for (const QString& line : section_.content.split(u'\n'))
            widest = std::max(widest, text->fontMetrics().horizontalAdvance(line) + 2);
        text->setMinimumWidth(std::min(widest, chatRowBubbleMaxWidth - 2 * chatRowBubbleInset.width()));
        const auto paint = [text] { Labels::setTextColor(*text, Palette::primaryText()); };
        paint();
        connect(&Appearance::shared(), &Appearance::changed, text, paint);
        inside->addWidget(text);
        line_->addStretch(1);
        line_->addWidget(bubble);
        return;
    }
    MarkdownText::Inputs inputs;
    inputs.content = section_.content;
    inputs.lineSpacing = 4;
    auto* text = new MarkdownText(inputs, this);
    text->setObjectName(QStringLiteral("chat-assistant-text"));
    const auto paint = [text] { Labels::setTextColor(*text, Palette::primaryText()); };
    paint();
    connect(&Appearance::shared(), &Appearance::changed, text, paint);
    line_->addWidget(text, 1);
}

} // namespace keldra
