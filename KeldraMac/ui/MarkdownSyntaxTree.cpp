#include "ui/MarkdownSyntaxTree.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <mutex>

namespace keldra {

namespace {

void attach(cmark_parser* parser, const char* name)
{
    if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
        cmark_parser_attach_syntax_extension(parser, extension);
}

} // namespace

MarkdownSyntaxTree::Reader::Reader(Syntax syntax)
{
    static std::once_flag registered;
    std::call_once(registered, [] { cmark_gfm_core_extensions_ensure_registered(); });
    parser_ = cmark_parser_new(CMARK_OPT_DEFAULT);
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
    cmark_parser_free(parser_);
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
    cmark_parser_feed(reader.parser_, utf8.constData(), std::size_t(utf8.size()));
    // Finishing also makes the parser ready for the next text.
    root_ = cmark_parser_finish(reader.parser_);
}

MarkdownSyntaxTree::~MarkdownSyntaxTree()
{
    cmark_node_free(root_);
}

} // namespace keldra
