#include "chat/views/MacAssistantResponseView.h"

#include "chat/views/MacDisplayRow.h"
#include "chat/views/MacTypingIndicator.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStringList>
#include <QVBoxLayout>

#include <map>

namespace keldra {

namespace {

constexpr int answerTrailingRoom = 24;

// A rule between two rows, with 4 points above and below it; one plain widget that paints it, as
// a long answer holds many.
class AnswerRowDivider : public QWidget {
public:
    explicit AnswerRowDivider(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("chat-row-divider"));
        setFixedHeight(dividerRoom + 1 + dividerRoom);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, dividerRoom, width(), 1), Palette::separator());
    }

private:
    static constexpr int dividerRoom = 4;
};

QString numberedCopyLines(const std::vector<QString>& items)
{
    QStringList lines;
    int number = 0;
    for (const QString& item : items)
        lines << QString::number(++number) + QStringLiteral(". ") + item;
    return lines.join(u'\n');
}

} // namespace

MacAssistantResponseView::MacAssistantResponseView(std::vector<DisplayRow> rows, bool isStreaming, Timestamp date,
                                                   ChatBubbleShape bubbleShape, QWidget* parent)
    : QWidget(parent)
    , rows_(std::move(rows))
    , isStreaming_(isStreaming)
    , bubble_(new ChatBubbleFrame(bubbleShape, &Palette::panelBackground, &Palette::border, this))
    , bubbleLine_(new QHBoxLayout)
    , rowColumn_(new QVBoxLayout(bubble_))
    , typing_(new MacTypingIndicator(bubble_))
    , meta_(new ChatMetaLine(date, [this] { return copyText(); }, this))
{
    setObjectName(QStringLiteral("chat-assistant-response"));
    bubble_->setObjectName(QStringLiteral("chat-assistant-bubble"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    bubbleLine_->setSpacing(0);
    bubbleLine_->addWidget(bubble_, 0, Qt::AlignBottom);
    bubbleLine_->addSpacerItem(new QSpacerItem(answerTrailingRoom, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    stack->addLayout(bubbleLine_);
    stack->addWidget(meta_, 0, Qt::AlignLeft);

    rowColumn_->setContentsMargins(16, 12, 16, 12);
    rowColumn_->setSpacing(0);
    rowColumn_->addWidget(typing_, 0, Qt::AlignLeft);
    syncRows();
    copyAction_ = addCopyMenuAction(*this, [this] { copyToPasteboard(); });
}

void MacAssistantResponseView::setContent(std::vector<DisplayRow> rows, bool isStreaming)
{
    if (rows == rows_ && isStreaming == isStreaming_)
        return;
    rows_ = std::move(rows);
    isStreaming_ = isStreaming;
    syncRows();
}

void MacAssistantResponseView::syncRows()
{
    // Each row keeps its view while its id stays; a view whose id went is dropped.
    std::multimap<QString, MacDisplayRow*> previous;
    for (MacDisplayRow* view : rowViews_)
        previous.emplace(view->row().id(), view);
    std::vector<MacDisplayRow*> views;
    views.reserve(rows_.size());
    for (const DisplayRow& row : rows_) {
        if (const auto found = previous.find(row.id()); found != previous.end()) {
            found->second->setRow(row);
            views.push_back(found->second);
            previous.erase(found);
        } else {
            views.push_back(new MacDisplayRow(row, bubble_));
        }
    }
    for (const auto& [id, gone] : previous)
        retireMessagePart(gone);

    const std::size_t dividerCount = views.empty() ? 0 : views.size() - 1;
    while (dividers_.size() > dividerCount) {
        retireMessagePart(dividers_.back());
        dividers_.pop_back();
    }
    while (dividers_.size() < dividerCount)
        dividers_.push_back(new AnswerRowDivider(bubble_));

    // Laid out again only when the order of the parts changed.
    if (views != rowViews_ || rowColumn_->count() != int(1 + views.size() + dividerCount)) {
        while (rowColumn_->count() > 1)
            delete rowColumn_->takeAt(1);
        for (std::size_t index = 0; index < views.size(); ++index) {
            if (index > 0)
                rowColumn_->addWidget(dividers_[index - 1]);
            rowColumn_->addWidget(views[index]);
        }
        // Parts made while the bubble is hidden show with it; showing each now would lay it out
        // at a size it never keeps.
        for (QWidget* part : views)
            if (part->isHidden())
                part->show();
        for (QWidget* divider : dividers_)
            if (divider->isHidden())
                divider->show();
    }
    rowViews_ = std::move(views);
    typing_->setVisible(rows_.empty() && isStreaming_);
    refreshCopyControl();
    // Qt does not pass size changes up from widgets it counts as hidden (an answer built before it
    // shows, or in a tab behind): measure the rows and the bubble again.
    for (MacDisplayRow* view : rowViews_)
        view->updateGeometry();
    rowColumn_->invalidate();
    bubble_->updateGeometry();
    bubbleLine_->invalidate();
    updateGeometry();
}

QString MacAssistantResponseView::copyText(const std::vector<DisplayRow>& rows)
{
    QStringList pieces;
    for (const DisplayRow& row : rows) {
        if (const auto* text = row.as<DisplayRow::Text>()) {
            pieces << text->content;
        } else if (const auto* list = row.as<DisplayRow::BulletList>()) {
            QStringList lines;
            for (const QString& item : list->items)
                lines << QStringLiteral("\u2022 ") + item;
            pieces << lines.join(u'\n');
        } else if (const auto* list = row.as<DisplayRow::NumberedList>()) {
            pieces << numberedCopyLines(list->items);
        } else if (const auto* text = row.as<DisplayRow::Instructions>()) {
            pieces << text->content;
        } else if (const auto* notebook = row.as<DisplayRow::NotebookCardRow>()) {
            pieces << notebook->card.title;
        }
    }
    return pieces.join(QStringLiteral("\n\n"));
}

void MacAssistantResponseView::copyToPasteboard()
{
    meta_->copyButton()->copy();
}

void MacAssistantResponseView::refreshCopyControl()
{
    meta_->copyButton()->setShown(isHovered_ && !isStreaming_);
}

void MacAssistantResponseView::enterEvent(QEnterEvent* event)
{
    isHovered_ = true;
    refreshCopyControl();
    QWidget::enterEvent(event);
}

void MacAssistantResponseView::leaveEvent(QEvent* event)
{
    isHovered_ = false;
    refreshCopyControl();
    QWidget::leaveEvent(event);
}

} // namespace keldra
