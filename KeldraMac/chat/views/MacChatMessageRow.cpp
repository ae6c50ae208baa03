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

// The answer's rows as one Markdown text, until each kind of row has a view of its own.
QString chatRowMarkdown(const DisplaySection::AssistantResponse& answer)
{
    QStringList blocks;
    for (const DisplayRow& row : answer.rows) {
        if (const auto* text = row.as<DisplayRow::Text>()) {
            blocks.append(text->content);
        } else if (const auto* instructions = row.as<DisplayRow::Instructions>()) {
            blocks.append(instructions->content);
        } else if (const auto* bullets = row.as<DisplayRow::BulletList>()) {
            QStringList lines{QStringLiteral("**%1**").arg(bullets->label)};
            for (const QString& item : bullets->items)
                lines.append(QStringLiteral("- ") + item);
            blocks.append(lines.join(u'\n'));
        } else if (const auto* numbered = row.as<DisplayRow::NumberedList>()) {
            QStringList lines{QStringLiteral("**%1**").arg(numbered->label)};
            for (qsizetype index = 0; index < qsizetype(numbered->items.size()); ++index)
                lines.append(QStringLiteral("%1. %2").arg(index + 1).arg(numbered->items[std::size_t(index)]));
            blocks.append(lines.join(u'\n'));
        }
    }
    return blocks.join(QStringLiteral("\n\n"));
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
    if (const auto* query = section_.as<DisplaySection::UserQuery>()) {
        auto* bubble = new RoundedFill(chatRowBubbleRadius, chatRowBubbleFill, this);
        bubble->setObjectName(QStringLiteral("chat-user-bubble"));
        bubble->setMaximumWidth(chatRowBubbleMaxWidth);
        auto* inside = new QVBoxLayout(bubble);
        inside->setContentsMargins(chatRowBubbleInset.width(), chatRowBubbleInset.height(), chatRowBubbleInset.width(),
                                   chatRowBubbleInset.height());
        QLabel* text = Labels::plainText(QStringLiteral("chat-user-text"), Fonts::system(14), bubble);
        text->setText(query->content);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A wrapping label asks for little width; short messages keep to one line up to the bubble's limit.
        int widest = 0;
        for (const QString& line : query->content.split(u'\n'))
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
    if (const auto* answer = section_.as<DisplaySection::AssistantResponse>())
        inputs.content = chatRowMarkdown(*answer);
    else if (const auto* card = section_.as<DisplaySection::AssetCard>())
        inputs.content = card->goal;
    inputs.lineSpacing = 4;
    auto* text = new MarkdownText(inputs, this);
    text->setObjectName(QStringLiteral("chat-assistant-text"));
    const auto paint = [text] { Labels::setTextColor(*text, Palette::primaryText()); };
    paint();
    connect(&Appearance::shared(), &Appearance::changed, text, paint);
    line_->addWidget(text, 1);
}

} // namespace keldra
