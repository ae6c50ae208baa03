#include "chat/views/MacDisplayRow.h"

#include "chat/views/AgentProgressView.h"
#include "chat/views/MacToolUseRow.h"
#include "chat/views/NotebookCardView.h"
#include "ui/Fonts.h"
#include "ui/MarkdownText.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

namespace keldra {

namespace {

QString displayListMarkdown(const std::vector<QString>& items, bool numbered)
{
    QStringList lines;
    int number = 1;
    for (const QString& item : items)
        lines << (numbered ? QStringLiteral("%1. ").arg(number++) : QStringLiteral("- ")) + item;
    return lines.join(u'\n');
}

QLabel* displayRowLabel(const QString& name, const QString& text, const QFont& font, PaletteWidgets::Role colour,
                        QWidget* parent)
{
    QLabel* label = PaletteWidgets::text(name, font, colour, parent);
    label->setText(text);
    label->setWordWrap(true);
    return label;
}

MarkdownText* displayRowMarkdown(const QString& content, QWidget* parent)
{
    MarkdownText::Inputs inputs;
    inputs.content = content;
    inputs.lineSpacing = 4;
    auto* text = new MarkdownText(inputs, parent);
    text->setObjectName(QStringLiteral("chat-assistant-text"));
    PaletteWidgets::followTextColour(*text, &Palette::primaryText);
    return text;
}

} // namespace

MacDisplayRow::MacDisplayRow(DisplayRow row, bool showLabel, QWidget* parent)
    : QWidget(parent)
    , row_(std::move(row))
    , showLabel_(showLabel)
{
    setObjectName(QStringLiteral("chat-display-row"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const auto addLabel = [&](const QString& label) {
        if (showLabel_ && !label.isEmpty())
            column->addWidget(displayRowLabel(QStringLiteral("chat-row-label"), label.toUpper(),
                                              Fonts::system(11, QFont::DemiBold), &Palette::mutedInk, this));
    };
    if (const auto* text = row_.as<DisplayRow::Text>()) {
        addLabel(text->label);
        column->addWidget(displayRowMarkdown(text->content, this));
    } else if (const auto* text = row_.as<DisplayRow::Instructions>()) {
        addLabel(text->label);
        column->addWidget(displayRowMarkdown(text->content, this));
    } else if (const auto* list = row_.as<DisplayRow::BulletList>()) {
        addLabel(list->label);
        column->addWidget(displayRowMarkdown(displayListMarkdown(list->items, false), this));
    } else if (const auto* list = row_.as<DisplayRow::NumberedList>()) {
        addLabel(list->label);
        column->addWidget(displayRowMarkdown(displayListMarkdown(list->items, true), this));
    } else if (const auto* tools = row_.as<DisplayRow::ToolUse>()) {
        column->addWidget(new MacToolUseRow(tools->tools, this));
    } else if (const auto* agent = row_.as<DisplayRow::AgentProgressRow>()) {
        column->addWidget(new AgentProgressView(agent->progress, this));
    } else if (const auto* notebook = row_.as<DisplayRow::NotebookCardRow>()) {
        column->addWidget(new NotebookCardView(notebook->card, notebook->progress, {}, this));
    }
}

QString MacDisplayRow::plainText(const DisplayRow& row)
{
    if (const auto* text = row.as<DisplayRow::Text>())
        return text->content;
    if (const auto* text = row.as<DisplayRow::Instructions>())
        return text->content;
    if (const auto* list = row.as<DisplayRow::BulletList>())
        return displayListMarkdown(list->items, false);
    if (const auto* list = row.as<DisplayRow::NumberedList>())
        return displayListMarkdown(list->items, true);
    return {};
}

} // namespace keldra
