/*
 * Shows an answer as a column of widgets in a bubble and keeps those widgets alive while new
 * content streams in. setContent() stores the rows and calls syncRows(), which gets the ordered
 * widgets from takeParts(), matches the number of dividers and rebuilds the column only if needed.
 * Neighbouring text rows share one widget; other rows get one each. Hovering and streaming
 * together decide whether the copy button shows.
 */
#include "chat/views/MacAssistantResponseView.h"

#include "chat/views/AnswerTextRun.h"
#include "chat/views/MacDisplayRow.h"
#include "chat/views/MacTypingIndicator.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace keldra {

namespace {

constexpr int answerTrailingRoom = 24;

// A rule between two rows, with 4 points above and below it, where the rows are not in one text
// run; one plain widget that paints it.
class AnswerRowDivider : public QWidget {
public:
    explicit AnswerRowDivider(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("chat-row-divider"));
        // With room of 4 on each side the widget is 9 high and the rule is painted at y 4.
        setFixedHeight(AnswerTextRun::ruleRoom + 1 + AnswerTextRun::ruleRoom);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, AnswerTextRun::ruleRoom, width(), 1), Palette::separator());
    }
};

// Takes the part kept under an id out of the previous ones; null when none was.
template <typename Part>
Part* keptPart(std::multimap<QString, Part*>& previous, const QString& id)
{
    // Rows may share an id, so the map can hold several parts under it. Erasing by iterator
    // removes just the one handed out, so no part is given to two rows; erasing by id would drop
    // the others too.
    const auto found = previous.find(id);
    if (found == previous.end())
        return nullptr;
    Part* part = found->second;
    previous.erase(found);
    return part;
}

// Numbers start at 1 and follow the position in the list: the items "a" and "b" give "1. a" and
// "2. b" on two lines.
QString numberedCopyLines(const std::vector<QString>& items)
{
    QStringList lines;
    int number = 0;
    for (const QString& item : items)
        lines << QString::number(++number) + QStringLiteral(". ") + item;
    return lines.join(u'\n');
}

} // namespace

// The bubble must exist before the column and the typing indicator, which are built inside it. The
// meta line receives a function instead of a text because the rows can still change.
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
    // Takes the width the bubble leaves over, so that the bubble stays at the leading side; 24 is
    // the preferred width of this room, not a minimum.
    bubbleLine_->addSpacerItem(new QSpacerItem(answerTrailingRoom, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    stack->addLayout(bubbleLine_);
    stack->addWidget(meta_, 0, Qt::AlignLeft);

    rowColumn_->setContentsMargins(16, 12, 16, 12);
    rowColumn_->setSpacing(0);
    // The typing indicator stays item 0 of the column for good; syncRows() relies on this when it
    // clears only the items after it.
    rowColumn_->addWidget(typing_, 0, Qt::AlignLeft);
    syncRows();
    copyAction_ = addCopyMenuAction(*this, [this] { copyToPasteboard(); });
}

void MacAssistantResponseView::setContent(std::vector<DisplayRow> rows, bool isStreaming)
{
    // Unchanged content returns before any widget is touched.
    if (rows == rows_ && isStreaming == isStreaming_)
        return;
    rows_ = std::move(rows);
    isStreaming_ = isStreaming;
    syncRows();
}

void MacAssistantResponseView::syncRows()
{
    // From here until it is replaced below, parts_ still lists the previous widgets, some of them
    // perhaps retired. It is therefore only compared by address and must not be dereferenced.
    std::vector<QWidget*> parts = takeParts();
    // Three parts need two dividers, so the full column counts 1 + 3 + 2 = 6 items. The check for
    // an empty list keeps the unsigned subtraction from wrapping round.
    const std::size_t dividerCount = parts.empty() ? 0 : parts.size() - 1;
    while (dividers_.size() > dividerCount) {
        retireMessagePart(dividers_.back());
        dividers_.pop_back();
    }
    while (dividers_.size() < dividerCount)
        dividers_.push_back(new AnswerRowDivider(bubble_));

    // Laid out again only when the order of the parts changed.
    if (parts != parts_ || rowColumn_->count() != int(1 + parts.size() + dividerCount)) {
        // Deleting a layout item does not delete its widget, so kept parts and dividers can be
        // added again below.
        while (rowColumn_->count() > 1)
            delete rowColumn_->takeAt(1);
        for (std::size_t index = 0; index < parts.size(); ++index) {
            if (index > 0)
                rowColumn_->addWidget(dividers_[index - 1]);
            rowColumn_->addWidget(parts[index]);
        }
        // Parts made while the bubble is hidden show with it; showing each now would lay it out
        // at a size it never keeps.
        for (QWidget* part : parts)
            if (part->isHidden())
                part->show();
        for (QWidget* divider : dividers_)
            if (divider->isHidden())
                divider->show();
    }
    parts_ = std::move(parts);
    // The indicator shows only while an answer is streaming and has no row yet; the first row
    // hides it.
    typing_->setVisible(rows_.empty() && isStreaming_);
    refreshCopyControl();
    // Qt does not pass size changes up from widgets it counts as hidden (an answer built before it
    // shows, or in a tab behind): measure the rows and the bubble again.
    for (QWidget* part : parts_)
        part->updateGeometry();
    rowColumn_->invalidate();
    bubble_->updateGeometry();
    bubbleLine_->invalidate();
    updateGeometry();
}

// Splits rows_ into widgets in order, reusing old ones where it can. Text rows t1 and t2, a card c
// and a text row t3 give three parts: a run of t1 and t2, a view of c and a run of t3.
std::vector<QWidget*> MacAssistantResponseView::takeParts()
{
    // A row of its own keeps its view while its id stays; a run of text rows keeps its view while
    // its first row does. What is not kept is dropped.
    std::multimap<QString, MacDisplayRow*> previousViews;
    for (MacDisplayRow* view : rowViews_)
        previousViews.emplace(view->row().id(), view);
    std::multimap<QString, AnswerTextRun*> previousRuns;
    // front() needs a run with at least one row, which holds because a run below always starts
    // with the row that began it.
    for (AnswerTextRun* run : textRuns_)
        previousRuns.emplace(run->rows().front().id(), run);
    // The old lists are emptied only after the maps have taken over their widgets.
    rowViews_.clear();
    textRuns_.clear();
    std::vector<QWidget*> parts;
    // The loop has no step of its own: one branch moves on by one row, the other to the end of the
    // run.
    for (auto row = rows_.begin(); row != rows_.end();) {
        if (!AnswerTextRun::holds(*row)) {
            MacDisplayRow* view = keptPart(previousViews, row->id());
            if (view)
                view->setRow(*row);
            else
                view = new MacDisplayRow(*row, bubble_);
            rowViews_.push_back(view);
            parts.push_back(view);
            ++row;
            continue;
        }
        // The current row already belongs to the run, so the end lies at least one row further on
        // and the loop cannot stall.
        const auto end = std::find_if_not(row, rows_.end(), &AnswerTextRun::holds);
        std::vector<DisplayRow> runRows(row, end);
        AnswerTextRun* run = keptPart(previousRuns, row->id());
        if (run)
            run->setRows(std::move(runRows));
        else
            run = new AnswerTextRun(std::move(runRows), bubble_);
        textRuns_.push_back(run);
        parts.push_back(run);
        row = end;
    }
    // What is still in the maps was claimed by no row, so it is retired here and in the loop
    // below.
    for (const auto& [id, gone] : previousViews)
        retireMessagePart(gone);
    for (const auto& [id, gone] : previousRuns)
        retireMessagePart(gone);
    return parts;
}

MacDisplayRow* MacAssistantResponseView::rowView(const QString& id) const
{
    const auto found = std::find_if(rowViews_.begin(), rowViews_.end(),
                                    [&id](const MacDisplayRow* view) { return view->row().id() == id; });
    return found == rowViews_.end() ? nullptr : *found;
}

// Matches any row of a run, whereas takeParts() keeps a run by its first row alone.
AnswerTextRun* MacAssistantResponseView::textRun(const QString& id) const
{
    const auto holdsRow = [&id](const AnswerTextRun* run) {
        const std::vector<DisplayRow>& rows = run->rows();
        return std::any_of(rows.begin(), rows.end(), [&id](const DisplayRow& row) { return row.id() == id; });
    };
    const auto found = std::find_if(textRuns_.begin(), textRuns_.end(), holdsRow);
    return found == textRuns_.end() ? nullptr : *found;
}

// Reads the ids back from the laid-out widgets, not from rows_, opening each run into its rows.
// Dividers are not in parts_ and so add nothing.
std::vector<QString> MacAssistantResponseView::shownRowIds() const
{
    std::vector<QString> ids;
    for (QWidget* part : parts_) {
        if (const auto* run = qobject_cast<const AnswerTextRun*>(part)) {
            for (const DisplayRow& row : run->rows())
                ids.push_back(row.id());
        } else if (const auto* view = qobject_cast<const MacDisplayRow*>(part)) {
            ids.push_back(view->row().id());
        }
    }
    return ids;
}

// Joins the rows with a blank line between them, and the items of a list with single line breaks.
// A text "Hi" and bullets "a" and "b" give "Hi", a blank line, "• a" and "• b". Row kinds not
// tested here are left out of the copy.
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
    // The menu action goes through the button's own copy(), so both ways of copying share one
    // path.
    meta_->copyButton()->copy();
}

void MacAssistantResponseView::refreshCopyControl()
{
    // Called after content changes as well as on hover, so when streaming ends under a resting
    // pointer the button appears without a new enter event.
    meta_->copyButton()->setShown(isHovered_ && !isStreaming_);
}

void MacAssistantResponseView::enterEvent(QEnterEvent* event)
{
    // The flag is set first because refreshCopyControl() reads it; leaveEvent() keeps the same
    // order.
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
