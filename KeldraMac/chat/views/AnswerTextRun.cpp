/*
 * Writes several answer rows into one text document and draws a thin rule between neighbouring
 * rows. writeDocument turns each row into one or two pieces and records in rowStarts_ where the
 * row begins in the document. rowText and ruleTops both work from those positions, so they hold
 * only for the document written last. The rules are no part of the text: paintEvent draws them
 * over it, at heights computed from the current layout.
 */
#include "chat/views/AnswerTextRun.h"

#include "chat/views/MacDisplayRow.h"
#include "ui/MarkdownDocumentBuilder.h"
#include "ui/MarkdownHardLineBreaks.h"
#include "ui/Palette.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <cmath>

namespace keldra {

namespace {

QTextCharFormat runHeadingFormat()
{
    QTextCharFormat format;
    format.setFont(MacDisplayRow::headingFont(true));
    format.setForeground(Palette::mutedInk());
    return format;
}

} // namespace

// The base constructor can't reach this class's writeDocument, and rows_ isn't set while it runs,
// so the first build is made from this body.
AnswerTextRun::AnswerTextRun(std::vector<DisplayRow> rows, QWidget* parent)
    : ChatMarkdownText(WrittenLater{}, parent)
    , rows_(std::move(rows))
{
    setObjectName(QStringLiteral("chat-text-rows"));
    rebuild();
}

bool AnswerTextRun::holds(const DisplayRow& row)
{
    const MacDisplayRow::Form form = MacDisplayRow::form(row);
    return form == MacDisplayRow::Form::text || form == MacDisplayRow::Form::question;
}

void AnswerTextRun::setRows(std::vector<DisplayRow> rows)
{
    if (rows == rows_)
        return;
    rows_ = std::move(rows);
    rebuild();
}

void AnswerTextRun::writeDocument(const MarkdownDocumentBuilder& builder, QTextDocument& document)
{
    const QTextCharFormat heading = runHeadingFormat();
    std::vector<MarkdownDocumentPiece> pieces;
    std::vector<std::size_t> firstPieces;
    for (const DisplayRow& row : rows_) {
        const auto& text = *row.as<DisplayRow::Text>();
        // Between rows, the room for the rule and the rule itself.
        const qreal above = pieces.empty() ? 0 : 2 * ruleRoom + 1;
        // A row gives one piece or two, so piece and row indexes drift apart. A headed row
        // followed by a plain one gives pieces 0, 1 and 2, and first pieces 0 and 2.
        firstPieces.push_back(pieces.size());
        const bool headed = MacDisplayRow::showsHeading(text);
        if (headed)
            pieces.push_back({.text = text.label, .isMarkdown = false, .plainFormat = heading, .spaceAbove = above});
        pieces.push_back({.text = markdownWithHardLineBreaks(text.content),
                          .italic = MacDisplayRow::form(row) == MacDisplayRow::Form::question,
                          .spaceAbove = headed ? qreal(MacDisplayRow::partSpacing) : above});
    }
    const std::vector<int> starts = builder.build(pieces, document);
    rowStarts_.clear();
    for (const std::size_t first : firstPieces)
        rowStarts_.push_back(starts[first]);
}

QString AnswerTextRun::rowText(std::size_t index) const
{
    if (index >= rowStarts_.size())
        return {};
    QTextCursor cursor(document());
    cursor.setPosition(rowStarts_[index]);
    // A row ends just before the separator ahead of the next row, the last one before the
    // document's closing separator. With starts 0 and 12 and a character count of 20, the rows
    // select 0 to 11 and 12 to 19.
    const int end = index + 1 < rowStarts_.size() ? rowStarts_[index + 1] - 1 : document()->characterCount() - 1;
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    return cursor.selection().toPlainText();
}

std::vector<int> AnswerTextRun::ruleTops() const
{
    // The tops are read from the layout, so it must match the present width first.
    layOutAt(width());
    std::vector<int> tops;
    for (std::size_t index = 1; index < rowStarts_.size(); ++index)
        tops.push_back(ruleTop(rowStarts_[index]));
    return tops;
}

int AnswerTextRun::ruleTop(int rowStart) const
{
    const QTextDocument& text = *document();
    const QAbstractTextDocumentLayout& layout = *text.documentLayout();
    // With a first line at 50 the rule lies at 45, which leaves 46 to 49 free below it.
    const QRectF first = layout.blockBoundingRect(text.findBlock(rowStart));
    // A row opens with a line of text, the rule in the room above it; or with a table, the rule
    // then in the room below the text before it.
    if (text.frameAt(rowStart) == text.rootFrame())
        return int(std::floor(first.top())) - ruleRoom - 1;
    const QTextBlock previous = text.findBlock(rowStart - 1);
    const QRectF before = layout.blockBoundingRect(previous);
    if (text.frameAt(previous.position()) == text.rootFrame())
        return int(std::ceil(before.bottom())) + ruleRoom;
    // With tables on both sides the rule goes midway between their nearest blocks: a bottom of 30
    // and a top of 41 give 35.
    return int(std::floor((before.bottom() + first.top()) / 2));
}

void AnswerTextRun::paintEvent(QPaintEvent* event)
{
    ChatMarkdownText::paintEvent(event);
    QPainter painter(this);
    const QColor rule = Palette::separator();
    for (const int top : ruleTops())
        painter.fillRect(QRect(0, top, width(), 1), rule);
}

} // namespace keldra
