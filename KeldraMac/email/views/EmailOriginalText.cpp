/*
 * Shows an email body as plain paragraphs with highlighted ranges. The text is cut at blank lines,
 * each paragraph keeps its offset in the whole body, and the highlights, which count from the
 * start of the body, are shifted by that offset and clipped to the paragraph. The document is
 * rebuilt in full from the stored text at construction and at each appearance change, since the
 * colours are written into its formats.
 */
#include "email/views/EmailOriginalText.h"

#include "email/EmailBodyDocument.h"
#include "email/views/EmailTextView.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace keldra {

namespace {

bool isTrimmedAway(QChar c)
{
    return c.isSpace();
}

// Trims the range [from, to) at both ends and moves the offset along with the start: two leading
// spaces in a range from 10 give offset 12. A range of nothing but white space adds no paragraph.
void appendParagraph(const QString& text, qsizetype from, qsizetype to, std::vector<EmailBodyParagraph>& into)
{
    while (from < to && isTrimmedAway(text[from]))
        ++from;
    while (to > from && isTrimmedAway(text[to - 1]))
        --to;
    if (from < to)
        into.push_back({text.mid(from, to - from), from});
}

} // namespace

EmailOriginalText::EmailOriginalText(QString text, std::vector<EmailHighlight> highlights, bool compact, QWidget* parent)
    : QWidget(parent)
    , text_(std::move(text))
    , highlights_(std::move(highlights))
    , compact_(compact)
    , view_(new EmailTextView(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    render();
    connect(&Appearance::shared(), &Appearance::changed, this, &EmailOriginalText::render);
}

std::vector<EmailBodyParagraph> EmailOriginalText::paragraphs(const QString& text)
{
    // At least two line breaks in direct succession are needed, so a single break stays inside its
    // paragraph, and so does a line holding only spaces.
    static const QRegularExpression blankLines(QStringLiteral("(?:\\r?\\n){2,}"));
    std::vector<EmailBodyParagraph> found;
    qsizetype start = 0;
    auto matches = blankLines.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        appendParagraph(text, start, match.capturedStart(), found);
        start = match.capturedEnd();
    }
    // The rest after the last blank line, or the whole text when there was none.
    appendParagraph(text, start, text.size(), found);
    return found;
}

std::vector<std::pair<qsizetype, qsizetype>> EmailOriginalText::marked(const EmailBodyParagraph& paragraph,
                                                                     const std::vector<EmailHighlight>& highlights)
{
    std::vector<std::pair<qsizetype, qsizetype>> ranges;
    const qsizetype length = paragraph.text.size();
    for (const EmailHighlight& highlight : highlights) {
        // The clamps cut off what lies outside: for a paragraph at offset 10 with length 5, a
        // highlight 8 to 12 becomes 0 to 2, while one from 20 to 25 becomes 10 to 5 and is dropped
        // below.
        const qsizetype start = std::max<qsizetype>(qsizetype(highlight.start) - paragraph.offset, 0);
        const qsizetype end = std::min<qsizetype>(length, qsizetype(highlight.end) - paragraph.offset);
        if (start < end)
            ranges.emplace_back(start, end);
    }
    return ranges;
}

void EmailOriginalText::render()
{
    QTextDocument* document = view_->document();
    document->clear();
    QTextCursor cursor(document);
    QTextCharFormat base;
    base.setFont(Fonts::system(compact_ ? 11 : 13));
    base.setForeground(Palette::primaryText());
    QColor fill = Palette::accent();
    fill.setAlphaF(0.28f);
    QTextCharFormat mark;
    mark.setBackground(fill);
    mark.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    mark.setUnderlineColor(Palette::accent());
    bool first = true;
    for (const EmailBodyParagraph& paragraph : paragraphs(text_)) {
        QTextBlockFormat block;
        block.setTopMargin(first ? 0 : 8);
        // A cleared document still has one empty block, so the first paragraph formats that one;
        // inserting another would leave a blank line on top.
        if (first)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        first = false;
        const int start = cursor.position();
        // The marked ranges count units of paragraph.text but are applied to the displayed string,
        // so they fit only while both have the same units in the same places.
        cursor.insertText(EmailBodyDocument::displayed(paragraph.text), base);
        for (const auto& [from, to] : marked(paragraph, highlights_)) {
            cursor.setPosition(start + int(from));
            cursor.setPosition(start + int(to), QTextCursor::KeepAnchor);
            // Merging adds the fill and underline and leaves the base font and text colour in
            // place.
            cursor.mergeCharFormat(mark);
        }
        // Drops the selection as well; otherwise the next insertBlock would replace the range just
        // marked.
        cursor.movePosition(QTextCursor::End);
    }
}

} // namespace keldra
