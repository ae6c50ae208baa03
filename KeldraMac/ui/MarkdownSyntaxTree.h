#pragma once

#include "ui/MarkdownMaths.h"

#include <QByteArray>

#include <memory>

struct cmark_node;
struct cmark_parser;

namespace keldra {

// A GitHub-flavoured Markdown text parsed by cmark-gfm with the table, strikethrough, autolink,
// tag-filter and task-list extensions. The parser owns the extension list the nodes refer to, so
// the tree keeps it until the tree goes. In the full syntax, TeX maths is taken out before parsing
// and its text nodes hold a placeholder for each formula (MarkdownMaths).
class MarkdownSyntaxTree {
public:
    enum class Syntax {
        full,
        // Only the extensions that act inside a paragraph: strikethrough and autolink.
        inlineOnly,
    };

    // One parser for several texts read one after another: each is read on its own, and setting
    // a parser up costs as much as reading a short text. The trees it reads must go before it.
    class Reader {
    public:
        explicit Reader(Syntax syntax = Syntax::full);
        ~Reader();
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;

    private:
        friend class MarkdownSyntaxTree;
        cmark_parser* parser_ = nullptr;
        Syntax syntax_;
    };

    explicit MarkdownSyntaxTree(const QByteArray& utf8, Syntax syntax = Syntax::full);
    MarkdownSyntaxTree(const QByteArray& utf8, Reader& reader);
    ~MarkdownSyntaxTree();
    MarkdownSyntaxTree(const MarkdownSyntaxTree&) = delete;
    MarkdownSyntaxTree& operator=(const MarkdownSyntaxTree&) = delete;

    cmark_node* root() const { return root_; }
    // The formulas the text nodes' placeholders stand for.
    const MarkdownMaths& maths() const { return maths_; }

    // Takes raw HTML out of the tree, and images whose address is not a data: address, so that a
    // text from outside can neither show markup nor point at anything to fetch.
    void removeRawHtmlAndRemoteImages();

private:
    void read(const QByteArray& utf8, Reader& reader);
    void feed(const QByteArray& utf8, Reader& reader);

    std::unique_ptr<Reader> ownReader_;
    cmark_node* root_ = nullptr;
    MarkdownMaths maths_;
};

} // namespace keldra
