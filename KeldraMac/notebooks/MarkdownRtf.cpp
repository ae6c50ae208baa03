/*
 * Parses Markdown with cmark and walks the tree once, appending RTF to a single byte buffer.
 * rtfData() owns the tree and writes the header and the closing brace; RtfWriter recurses through
 * write() and children(), so text comes out in reading order. Text and link addresses from the
 * document pass through appendRtfText(), which keeps them from being read as control words. Each
 * branch closes the braces it opens, because a group left open would carry its formatting into the
 * rest.
 */
#include "notebooks/MarkdownRtf.h"

#include "platform/CmarkLibrary.h"

#include <QUrl>

#include <memory>

namespace keldra {

namespace {

// Freeing the root frees the whole tree, so the writer only borrows the nodes it is handed.
struct RtfNodeFree {
    void operator()(cmark_node* node) const { cmark::api().cmark_node_free(node); }
};

void appendRtfText(QByteArray& rtf, const QString& text)
{
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit == '\\' || unit == '{' || unit == '}') {
            rtf += '\\';
            rtf += char(unit);
        } else if (unit == '\n') {
            // The space ends the control word and is not shown; without it the next letters would
            // join the word.
            rtf += "\\line ";
        } else if (unit == '\t') {
            rtf += "\\tab ";
        } else if (unit < 0x20 || unit == 0x7f) {
            continue;
        } else if (unit < 0x80) {
            rtf += char(unit);
        } else {
            // RTF's \u takes a signed 16-bit number; "?" stands in for readers without Unicode.
            rtf += "\\u" + QByteArray::number(int(std::int16_t(unit))) + '?';
        }
    }
}

QString nodeLiteral(cmark_node* node)
{
    const char* literal = cmark::api().cmark_node_get_literal(node);
    return literal ? QString::fromUtf8(literal) : QString();
}

// A relative address has an empty scheme, so it is refused too.
bool isRtfLink(const QString& url)
{
    const QString scheme = QUrl(url).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

// Sizes are in half-points: 36 is 18 points, and levels 4 to 6 get 12 points.
int headingSize(int level)
{
    switch (level) {
    case 1:
        return 36;
    case 2:
        return 30;
    case 3:
        return 26;
    default:
        return 24;
    }
}

class RtfWriter {
public:
    QByteArray rtf;

    void node(cmark_node* node) { write(node); }

private:
    void children(cmark_node* parent)
    {
        for (cmark_node* child = cmark::api().cmark_node_first_child(parent); child; child = cmark::api().cmark_node_next(child))
            write(child);
    }

    // The closing brace restores the earlier formatting, so nested emphasis needs no switching
    // off. The words must end in a space to part them from the text.
    void group(const char* words, cmark_node* parent)
    {
        rtf += '{';
        rtf += words;
        children(parent);
        rtf += '}';
    }

    void link(cmark_node* node)
    {
        const char* address = cmark::api().cmark_node_get_url(node);
        const QString url = address ? QString::fromUtf8(address) : QString();
        // A refused address loses only the link; its text is still written.
        if (!isRtfLink(url)) {
            children(node);
            return;
        }
        // The address is a quoted argument of the field: a quote in it would end it.
        rtf += "{\\field{\\*\\fldinst{HYPERLINK \"";
        appendRtfText(rtf, QString(url).replace(u'"', QLatin1String("%22")));
        rtf += "\"}}{\\fldrslt{\\ul ";
        children(node);
        rtf += "}}}";
    }

    void listItems(cmark_node* list)
    {
        const bool ordered = cmark::api().cmark_node_get_list_type(list) == CMARK_ORDERED_LIST;
        // Numbering goes on from the list's own start, so a list starting at 3 gives "3." and
        // "4.". Bullet lists never use the number.
        int number = cmark::api().cmark_node_get_list_start(list);
        for (cmark_node* item = cmark::api().cmark_node_first_child(list); item; item = cmark::api().cmark_node_next(item)) {
            rtf += ordered ? QByteArray::number(number++) + ".\\tab " : QByteArray("\\bullet\\tab ");
            children(item);
        }
    }

    void write(cmark_node* node)
    {
        switch (cmark::api().cmark_node_get_type(node)) {
        case CMARK_NODE_PARAGRAPH:
            children(node);
            rtf += "\\par\n";
            break;
        case CMARK_NODE_HEADING:
            rtf += "{\\b\\fs" + QByteArray::number(headingSize(cmark::api().cmark_node_get_heading_level(node))) + ' ';
            children(node);
            rtf += "}\\par\n";
            break;
        case CMARK_NODE_BLOCK_QUOTE:
            // The quoted paragraphs end with \par inside the group, so they take the indent before
            // the brace drops it.
            group("\\li720 ", node);
            break;
        case CMARK_NODE_LIST:
            listItems(node);
            break;
        case CMARK_NODE_CODE_BLOCK:
            rtf += "{\\f1 ";
            // The literal of a code block ends with a newline; left in, it would add an empty line
            // before \par. "a\nb\n" becomes "a\line b".
            appendRtfText(rtf, nodeLiteral(node).chopped(nodeLiteral(node).endsWith(u'\n') ? 1 : 0));
            rtf += "}\\par\n";
            break;
        case CMARK_NODE_THEMATIC_BREAK:
            rtf += "\\par\n";
            break;
        case CMARK_NODE_TEXT:
            appendRtfText(rtf, nodeLiteral(node));
            break;
        case CMARK_NODE_CODE:
            rtf += "{\\f1 ";
            appendRtfText(rtf, nodeLiteral(node));
            rtf += '}';
            break;
        case CMARK_NODE_SOFTBREAK:
            rtf += ' ';
            break;
        case CMARK_NODE_LINEBREAK:
            rtf += "\\line ";
            break;
        case CMARK_NODE_EMPH:
            group("\\i ", node);
            break;
        case CMARK_NODE_STRONG:
            group("\\b ", node);
            break;
        case CMARK_NODE_LINK:
            link(node);
            break;
        case CMARK_NODE_HTML_BLOCK:
        case CMARK_NODE_HTML_INLINE:
            break;
        // The document node lands here, and so does an image, of which only the alternative text
        // is written.
        default:
            children(node);
            break;
        }
    }
};

} // namespace

std::optional<QByteArray> rtfData(const QString& markdown)
{
    const QByteArray utf8 = markdown.toUtf8();
    // The length is in UTF-8 bytes, which can exceed the number of units in the QString.
    const std::unique_ptr<cmark_node, RtfNodeFree> root(
        cmark::api().cmark_parse_document(utf8.constData(), std::size_t(utf8.size()), CMARK_OPT_DEFAULT));
    if (!root)
        return std::nullopt;
    RtfWriter writer;
    // Font 0 is the default for prose; code spans and blocks switch to font 1.
    writer.rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1\\fmodern Courier;}}\n";
    writer.node(root.get());
    writer.rtf += '}';
    return writer.rtf;
}

} // namespace keldra
