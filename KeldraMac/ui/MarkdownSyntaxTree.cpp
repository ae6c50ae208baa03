/*
 * Parses Markdown with cmark-gfm into a node tree that the object owns and frees. A Reader holds
 * the parser with its extensions; a tree makes its own or borrows one, and both ways run through
 * read and feed to root_. Stripping raw HTML and remote images is a separate step that the caller
 * asks for after parsing.
 */
#include "ui/MarkdownSyntaxTree.h"

#include "platform/CmarkLibrary.h"

#include <QByteArray>

#include <mutex>
#include <vector>

namespace keldra {

namespace {

void attach(cmark_parser* parser, const char* name)
{
    // A name that is not found is passed over, and the parser works without that extension.
    if (cmark_syntax_extension* extension = cmark::api().cmark_find_syntax_extension(name))
        cmark::api().cmark_parser_attach_syntax_extension(parser, extension);
}

bool isOutsideContent(cmark_node* node)
{
    switch (cmark::api().cmark_node_get_type(node)) {
    case CMARK_NODE_HTML_BLOCK:
    case CMARK_NODE_HTML_INLINE:
        return true;
    case CMARK_NODE_IMAGE:
        return !QByteArray(cmark::api().cmark_node_get_url(node)).trimmed().toLower().startsWith("data:");
    default:
        return false;
    }
}

} // namespace

MarkdownSyntaxTree::Reader::Reader(Syntax syntax)
    : syntax_(syntax)
{
    // Extensions must be registered before attach can find them by name.
    static std::once_flag registered;
    std::call_once(registered, [] { cmark::api().cmark_gfm_core_extensions_ensure_registered(); });
    parser_ = cmark::api().cmark_parser_new(CMARK_OPT_DEFAULT);
    attach(parser_, "strikethrough");
    attach(parser_, "autolink");
    if (syntax == Syntax::full) {
        attach(parser_, "table");
        attach(parser_, "tagfilter");
        attach(parser_, "tasklist");
    }
}

MarkdownSyntaxTree::Reader::~Reader()
{
    cmark::api().cmark_parser_free(parser_);
}

MarkdownSyntaxTree::MarkdownSyntaxTree(const QByteArray& utf8, Syntax syntax)
    : ownReader_(std::make_unique<Reader>(syntax))
{
    read(utf8, *ownReader_);
}

MarkdownSyntaxTree::MarkdownSyntaxTree(const QByteArray& utf8, Reader& reader)
{
    read(utf8, reader);
}

void MarkdownSyntaxTree::read(const QByteArray& utf8, Reader& reader)
{
    if (reader.syntax_ == Syntax::full) {
        // extract rewrites its argument, so it gets a copy and the caller's bytes stay as they
        // are.
        QByteArray text = utf8;
        maths_ = MarkdownMaths::extract(text);
        feed(text, reader);
    } else {
        feed(utf8, reader);
    }
}

void MarkdownSyntaxTree::feed(const QByteArray& utf8, Reader& reader)
{
    cmark::api().cmark_parser_feed(reader.parser_, utf8.constData(), std::size_t(utf8.size()));
    // Finishing also makes the parser ready for the next text.
    root_ = cmark::api().cmark_parser_finish(reader.parser_);
}

void MarkdownSyntaxTree::removeRawHtmlAndRemoteImages()
{
    // Nodes are freed after the walk because the iterator still steps on from them. A node inside
    // a gathered one must not be gathered as well: freeing the outer node frees it too.
    std::vector<cmark_node*> removed;
    cmark_iter* iter = cmark::api().cmark_iter_new(root_);
    for (cmark_event_type event; (event = cmark::api().cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark::api().cmark_iter_get_node(iter);
        if (event != CMARK_EVENT_ENTER || !isOutsideContent(node))
            continue;
        removed.push_back(node);
        // What lies inside goes with it.
        if (cmark::api().cmark_node_first_child(node))
            cmark::api().cmark_iter_reset(iter, node, CMARK_EVENT_EXIT);
    }
    cmark::api().cmark_iter_free(iter);
    for (cmark_node* node : removed)
        cmark::api().cmark_node_free(node);
}

MarkdownSyntaxTree::~MarkdownSyntaxTree()
{
    // Runs before the member ownReader_ is destroyed, so the parser still exists while its nodes
    // are freed.
    cmark::api().cmark_node_free(root_);
}

} // namespace keldra
