#include "chat/views/MacAssistantResponseView.h"

#include "chat/views/MacDisplayRow.h"
#include "ui/Palette.h"
#include "ui/ProgressSpinner.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace keldra {

namespace {

constexpr QSize assistantBubbleInset{2, 2};

// Out of the answer at once, so that nothing finds the old row; freed once the event loop comes back.
void retireAnswerRow(QWidget* row)
{
    row->hide();
    row->setParent(nullptr);
    row->deleteLater();
}

QColor assistantBubbleFill()
{
    return Qt::transparent;
}

} // namespace

MacAssistantResponseView::MacAssistantResponseView(std::vector<DisplayRow> rows, bool isStreaming, Timestamp date,
                                                   ChatBubbleShape bubbleShape, QWidget* parent)
    : QWidget(parent)
    , rows_(std::move(rows))
    , isStreaming_(isStreaming)
    , rowColumn_(nullptr)
    , spinner_(new ProgressSpinner(Palette::accent(), this, 14))
    , copyButton_(new ChatCopyButton([this] { return plainText(); }, this))
{
    setObjectName(QStringLiteral("chat-assistant-response"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* bubble = new ChatBubbleFrame(bubbleShape, assistantBubbleFill, this);
    bubble->setObjectName(QStringLiteral("chat-assistant-bubble"));
    bubble->setToolTip(QLocale().toString(timestamp::toQDateTime(date).toLocalTime(), QLocale::ShortFormat));
    rowColumn_ = new QVBoxLayout(bubble);
    rowColumn_->setContentsMargins(assistantBubbleInset.width(), assistantBubbleInset.height(),
                                   assistantBubbleInset.width(), assistantBubbleInset.height());
    rowColumn_->setSpacing(10);
    column->addWidget(bubble);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(0, 0, 0, 0);
    footer->addWidget(spinner_);
    footer->addWidget(copyButton_);
    footer->addStretch(1);
    column->addLayout(footer);
    syncRows({});
}

void MacAssistantResponseView::setContent(std::vector<DisplayRow> rows, bool isStreaming)
{
    if (rows == rows_ && isStreaming == isStreaming_)
        return;
    std::vector<DisplayRow> previous = std::exchange(rows_, std::move(rows));
    isStreaming_ = isStreaming;
    syncRows(previous);
}

bool MacAssistantResponseView::showsLabels() const
{
    // One block of answer text reads as the answer; labels tell several apart.
    const auto labelled = std::count_if(rows_.begin(), rows_.end(), [](const DisplayRow& row) {
        return row.as<DisplayRow::Text>() || row.as<DisplayRow::BulletList>() || row.as<DisplayRow::NumberedList>()
            || row.as<DisplayRow::Instructions>();
    });
    return labelled > 1;
}

void MacAssistantResponseView::syncRows(const std::vector<DisplayRow>& previous)
{
    const bool labels = showsLabels();
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        if (index < rowViews_.size()) {
            if (index < previous.size() && previous[index] == rows_[index] && rowViews_[index]->showsLabel() == labels)
                continue;
            auto* replacement = new MacDisplayRow(rows_[index], labels, rowColumn_->parentWidget());
            delete rowColumn_->replaceWidget(rowViews_[index], replacement);
            retireAnswerRow(rowViews_[index]);
            rowViews_[index] = replacement;
            continue;
        }
        auto* added = new MacDisplayRow(rows_[index], labels, rowColumn_->parentWidget());
        rowColumn_->addWidget(added);
        rowViews_.push_back(added);
    }
    while (rowViews_.size() > rows_.size()) {
        MacDisplayRow* gone = rowViews_.back();
        rowViews_.pop_back();
        rowColumn_->removeWidget(gone);
        retireAnswerRow(gone);
    }
    spinner_->setVisible(isStreaming_);
    copyButton_->setEnabled(!isStreaming_);
}

QString MacAssistantResponseView::plainText() const
{
    QStringList parts;
    for (const DisplayRow& row : rows_)
        if (QString text = MacDisplayRow::plainText(row); !text.isEmpty())
            parts << text;
    return parts.join(QStringLiteral("\n\n"));
}

void MacAssistantResponseView::enterEvent(QEnterEvent* event)
{
    if (!isStreaming_)
        copyButton_->setHovered(true);
    QWidget::enterEvent(event);
}

void MacAssistantResponseView::leaveEvent(QEvent* event)
{
    copyButton_->setHovered(false);
    QWidget::leaveEvent(event);
}

} // namespace keldra
