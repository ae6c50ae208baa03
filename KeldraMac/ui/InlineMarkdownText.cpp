/*
 * Renders inline Markdown into a QTextDocument and paints it, cut to a number of lines if asked.
 * rebuild() fills document_ at construction and on each appearance change; measuring and painting
 * then set its width as they need it. When the text breaks its line limit, drawn() makes a
 * shortened clone for the present width and keeps it, so painting and link hits work on the same
 * text. Source lines are joined by line separators within a single block, which line counting and
 * cutting rely on.
 */
#include "ui/InlineMarkdownText.h"

#include "platform/CmarkLibrary.h"
#include "ui/Appearance.h"
#include "ui/Ellipsis.h"
#include "ui/ExternalLinks.h"
#include "ui/Fonts.h"
#include "ui/MarkdownHardLineBreaks.h"
#include "ui/MarkdownStyle.h"
#include "ui/MarkdownSyntaxTree.h"
#include "ui/SystemColors.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <cmath>
#include <cstring>

namespace keldra {

namespace {

constexpr int maxStyledDepth = 48;
constexpr qreal codeScale = 0.92;

struct RunFlags {
    bool strong = false;
    bool emphasis = false;
    bool strikethrough = false;
    std::optional<QString> link;
};

// A line that a Markdown parser would read as the start of a block gets its marker escaped, so that
// only inline syntax is interpreted.
QString escapeBlockStart(const QString& line)
{
    // The \4 refers to the fourth capturing group, the repeated rule character, so a new capturing
    // group in front of it would shift the number. "# Plan" becomes "\# Plan" and shows its hash
    // sign.
    static const QRegularExpression wholeLine(QStringLiteral(
        R"(^(#{1,6}(\s|$)|[-+*](\s|$)|>|```|~~~|<|\[[^\]]*\]:|([-*_])(\s*\4){2,}\s*$))"));
    // Matches the digits and only looks ahead at the delimiter, so the backslash lands between
    // them: "12. Call" becomes "12\. Call". A backslash before a digit would itself be shown.
    static const QRegularExpression orderedItem(QStringLiteral(R"(^\d{1,9}(?=[.)](\s|$)))"));
    if (wholeLine.match(line).hasMatch())
        return u'\\' + line;
    if (const QRegularExpressionMatch item = orderedItem.match(line); item.hasMatch())
        return line.left(item.capturedLength()) + u'\\' + line.mid(item.capturedLength());
    return line;
}

class InlineBuilder {
public:
    InlineBuilder(const InlineMarkdownText::Inputs& inputs, bool dark, QTextDocument& document)
        : inputs_(inputs)
        , dark_(dark)
        , cursor_(&document)
    {
    }

    void build()
    {
        const QStringList lines = inputs_.text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // A line separator breaks the line without starting a new block, which a newline would
            // do.
            if (i > 0)
                insert(QString(QChar::LineSeparator), {});
            buildLine(lines[i]);
        }
    }

private:
    void buildLine(const QString& line)
    {
        // Outer spaces and tabs are taken off and inserted as they are. Left on, four leading
        // spaces would parse as a code block and other outer white space would be lost.
        qsizetype start = 0;
        qsizetype end = line.size();
        while (start < end && isSpaceOrTab(line[start]))
            ++start;
        while (end > start && isSpaceOrTab(line[end - 1]))
            --end;
        insert(line.left(start), {});
        const QString core = line.mid(start, end - start);
        if (!core.isEmpty()) {
            const MarkdownSyntaxTree tree(escapeBlockStart(core).toUtf8(), MarkdownSyntaxTree::Syntax::inlineOnly);
            cmark_node* paragraph = cmark::api().cmark_node_first_child(tree.root());
            // Anything but exactly one paragraph means the line was read as block syntax after
            // all, so it is inserted as typed, markers included.
            if (paragraph && cmark::api().cmark_node_get_type(paragraph) == CMARK_NODE_PARAGRAPH && !cmark::api().cmark_node_next(paragraph))
                renderChildren(paragraph, {}, 0);
            else
                insert(core, {});
        }
        insert(line.mid(end), {});
    }

    void renderChildren(cmark_node* container, const RunFlags& flags, int depth)
    {
        for (cmark_node* node = cmark::api().cmark_node_first_child(container); node; node = cmark::api().cmark_node_next(node))
            render(node, flags, depth);
    }

    void render(cmark_node* node, const RunFlags& flags, int depth)
    {
        // A copy, so a style set here reaches this node's children but not its siblings.
        RunFlags inner = flags;
        switch (cmark::api().cmark_node_get_type(node)) {
        case CMARK_NODE_TEXT:
        // Inline HTML is not interpreted: its tags appear as text.
        case CMARK_NODE_HTML_INLINE:
            insert(QString::fromUtf8(cmark::api().cmark_node_get_literal(node)), flags);
            return;
        case CMARK_NODE_SOFTBREAK:
            insert(QStringLiteral(" "), flags);
            return;
        case CMARK_NODE_LINEBREAK:
            insert(QString(QChar::LineSeparator), flags);
            return;
        case CMARK_NODE_CODE:
            insertCode(QString::fromUtf8(cmark::api().cmark_node_get_literal(node)), flags);
            return;
        case CMARK_NODE_STRONG:
            inner.strong = true;
            break;
        case CMARK_NODE_EMPH:
            inner.emphasis = true;
            break;
        case CMARK_NODE_LINK:
            inner.link = QString::fromUtf8(cmark::api().cmark_node_get_url(node));
            break;
        default:
            // Strikethrough is recognised by its type name. Other kinds also land here and add no
            // style; an image, for example, shows its alternative text through its children.
            if (const char* type = cmark::api().cmark_node_get_type_string(node); type && std::strcmp(type, "strikethrough") == 0)
                inner.strikethrough = true;
            break;
        }
        // Nodes at depth 48 or more are still walked and their text inserted; only their own style
        // is left out.
        renderChildren(node, depth < maxStyledDepth ? inner : flags, depth + 1);
    }

    QFont runFont(const RunFlags& flags) const
    {
        // Emphasis is tested first in both families, so text that is strong and emphasised comes
        // out italic without the bold weight.
        if (inputs_.useCharter) {
            if (flags.emphasis)
                return Fonts::named(QStringLiteral("Charter-Italic"), inputs_.fontSize);
            if (flags.strong)
                return Fonts::named(QStringLiteral("Charter-Bold"), inputs_.fontSize);
            return charterFont(inputs_.weight, inputs_.fontSize);
        }
        if (flags.emphasis) {
            QFont font = Fonts::system(inputs_.fontSize);
            font.setItalic(true);
            return font;
        }
        return Fonts::system(inputs_.fontSize, flags.strong ? QFont::DemiBold : inputs_.weight);
    }

    QTextCharFormat format(const QFont& font, const RunFlags& flags) const
    {
        QTextCharFormat format;
        format.setFont(font, QTextCharFormat::FontPropertiesAll);
        // Has to follow setFont, which with FontPropertiesAll writes the font's own strike-out
        // value into the format.
        format.setFontStrikeOut(flags.strikethrough);
        format.setForeground(inputs_.color.resolve(dark_));
        if (flags.link) {
            format.setAnchor(true);
            format.setAnchorHref(*flags.link);
            // Replaces the text colour set above, so a link has the accent colour whatever the
            // inputs ask for.
            format.setForeground(SystemColors::accent().resolve(dark_));
        }
        return format;
    }

    void insert(const QString& text, const RunFlags& flags)
    {
        if (!text.isEmpty())
            cursor_.insertText(text, format(runFont(flags), flags));
    }

    void insertCode(const QString& text, const RunFlags& flags)
    {
        // Code keeps strike-out and link from the flags but not bold or italic. At font size 15 it
        // is set at 0.92 * 15 = 13.8.
        cursor_.insertText(text, format(monospacedFont(codeScale * inputs_.fontSize), flags));
    }

    const InlineMarkdownText::Inputs& inputs_;
    bool dark_;
    QTextCursor cursor_;
};

} // namespace

InlineMarkdownText::InlineMarkdownText(Inputs inputs, QWidget* parent)
    : QWidget(parent)
    , inputs_(std::move(inputs))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts call heightForWidth only when the size policy announces it.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Without tracking, move events come only while a button is held, and the cursor would not
    // change over links.
    setMouseTracking(true);
    document_.setDocumentMargin(0);
    document_.setUndoRedoEnabled(false);
    connect(&Appearance::shared(), &Appearance::changed, this, &InlineMarkdownText::rebuild);
    rebuild();
}

void InlineMarkdownText::build(const Inputs& inputs, bool dark, QTextDocument& document)
{
    document.clear();
    QTextCursor cursor(&document);
    QTextBlockFormat block;
    block.setAlignment(Qt::AlignLeading);
    if (inputs.lineSpacing > 0)
        block.setLineHeight(inputs.lineSpacing, QTextBlockFormat::LineDistanceHeight);
    // Set before any text goes in, so the one block that InlineBuilder fills carries the alignment
    // and line spacing.
    cursor.setBlockFormat(block);
    if (!inputs.text.isEmpty())
        InlineBuilder(inputs, dark, document).build();
}

void InlineMarkdownText::rebuild()
{
    build(inputs_, Appearance::shared().isDark(), document_);
    // The cut clone comes from the old document and has its old colours, so it is dropped; -1
    // matches no real width.
    cut_.reset();
    cutWidth_ = -1;
    setAccessibleName(document_.toPlainText());
    updateGeometry();
    update();
}

qreal InlineMarkdownText::shownHeight() const
{
    // Asking for the size also lays the document out, so the line count read below is up to date.
    const qreal full = document_.size().height();
    if (!inputs_.lineLimit)
        return full;
    const QTextLayout* layout = document_.firstBlock().layout();
    // A negative limit counts as zero, which gives a height of 0 for text with lines.
    const int limit = std::max(0, *inputs_.lineLimit);
    if (!layout || layout->lineCount() <= limit)
        return full;
    if (limit == 0)
        return 0;
    const QTextLine last = layout->lineAt(limit - 1);
    return layout->position().y() + last.y() + last.height();
}

namespace {

// Whether a laid-out one-paragraph text keeps to its lines and its width.
bool keepsToLines(const QTextDocument& document, int lineLimit)
{
    // Called for its side effect: it completes the layout, without which the line count could be
    // out of date.
    document.documentLayout()->documentSize();
    const QTextLayout* layout = document.firstBlock().layout();
    if (!layout || layout->lineCount() > lineLimit)
        return false;
    const qreal width = document.textWidth();
    for (int i = 0; i < layout->lineCount(); ++i)
        if (width >= 0 && layout->lineAt(i).naturalTextWidth() > width)
            return false;
    return true;
}

// Keeps the text up to the position and as many characters after it, those on one line; ends it
// with the ellipsis when asked.
void cutInlineText(QTextDocument& document, int position, int kept, bool ellipsis)
{
    QTextCursor cursor(&document);
    // The ellipsis takes the look of the character it follows, or of the first it stands for.
    cursor.setPosition(position + std::max(kept, 1));
    const QTextCharFormat format = cursor.charFormat();
    cursor.setPosition(position + kept);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    if (ellipsis)
        cursor.insertText(Ellipsis::mark(), format);
    const QString text = document.firstBlock().text();
    // Breaks before position separate the earlier lines and stay. Each later one is swapped for a
    // single space in its own format, so the indexes into text remain right throughout.
    for (int i = position; i < position + kept; ++i) {
        if (!Ellipsis::isLineBreak(text[i]))
            continue;
        cursor.setPosition(i + 1);
        const QTextCharFormat breakFormat = cursor.charFormat();
        cursor.setPosition(i, QTextCursor::KeepAnchor);
        cursor.insertText(QStringLiteral(" "), breakFormat);
    }
}

} // namespace

void InlineMarkdownText::fitToLines(QTextDocument& document, int lineLimit)
{
    // No line at all has nothing to end.
    if (lineLimit <= 0 || keepsToLines(document, lineLimit))
        return;
    // The styled text is one block, so its positions are the block's.
    const QTextLayout* layout = document.firstBlock().layout();
    // With a limit of 3 and five lines this is the start of the third. Two lines can fail as well,
    // when one is too wide, and then the second is taken.
    const int position = layout->lineAt(std::min(lineLimit, layout->lineCount()) - 1).textStart();
    const QString rest = document.firstBlock().text().mid(position);
    // The last line takes the rest, on one line, as far as it keeps the text to its lines.
    const Ellipsis::Cut shown = Ellipsis::cut(rest, [&](qsizetype length, bool ellipsis) {
        // Each length is tried on a clone of the same width, so document stays whole until the
        // final cut below.
        const std::unique_ptr<QTextDocument> candidate(document.clone());
        candidate->setTextWidth(document.textWidth());
        cutInlineText(*candidate, position, int(length), ellipsis);
        return keepsToLines(*candidate, lineLimit);
    });
    cutInlineText(document, position, int(shown.kept), shown.ellipsis);
}

const QTextDocument& InlineMarkdownText::shownText() const
{
    return drawn();
}

QTextDocument& InlineMarkdownText::drawn() const
{
    document_.setTextWidth(width());
    // A limit of zero or less also returns the whole document; shownHeight then gives 0 and the
    // clip in paintEvent hides the text.
    if (!inputs_.lineLimit || *inputs_.lineLimit <= 0 || keepsToLines(document_, *inputs_.lineLimit))
        return document_;
    // Cutting clones and lays out the text repeatedly, so the result is kept until the width
    // changes or rebuild() drops it.
    if (!cut_ || cutWidth_ != width()) {
        cut_.reset(document_.clone());
        cut_->setTextWidth(width());
        fitToLines(*cut_, *inputs_.lineLimit);
        cutWidth_ = width();
    }
    return *cut_;
}

int InlineMarkdownText::heightForWidth(int width) const
{
    // Layouts ask about widths the widget does not have. The document is the one being painted, so
    // its own width is put back afterwards.
    const qreal previous = document_.textWidth();
    document_.setTextWidth(width);
    // Rounded up, as a height of 50.2 cut to 50 would crop the last line.
    const int height = int(std::ceil(shownHeight()));
    document_.setTextWidth(previous);
    return height;
}

QSize InlineMarkdownText::sizeHint() const
{
    const int width = int(std::ceil(document_.idealWidth()));
    return {width, heightForWidth(width)};
}

QSize InlineMarkdownText::minimumSizeHint() const
{
    // Width 0 lets a layout squeeze the text freely. The height follows the present width, or the
    // preferred one while the widget has none.
    return {0, heightForWidth(width() > 0 ? width() : sizeHint().width())};
}

void InlineMarkdownText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    document_.setTextWidth(width());
}

void InlineMarkdownText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QTextDocument& shown = drawn();
    const QRectF area(0, 0, width(), shownHeight());
    // Keeps anything below the permitted lines from being painted.
    painter.setClipRect(area);
    shown.drawContents(&painter, area);
}

void InlineMarkdownText::mouseMoveEvent(QMouseEvent* event)
{
    const bool overLink = !drawn().documentLayout()->anchorAt(event->position()).isEmpty();
    setCursor(overLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void InlineMarkdownText::mouseReleaseEvent(QMouseEvent* event)
{
    // Looked up in the drawn text rather than document_, so a link that was cut away cannot be
    // hit.
    const QString anchor = drawn().documentLayout()->anchorAt(event->position());
    if (event->button() == Qt::LeftButton && !anchor.isEmpty())
        ExternalLinks::open(QUrl(anchor));
    QWidget::mouseReleaseEvent(event);
}

} // namespace keldra
