#pragma once

#include <QByteArray>

#include <memory>

struct cmark_node;
struct cmark_parser;

namespace keldra {

// A GitHub-flavoured Markdown text parsed by cmark-gfm with the table, strikethrough, autolink,
// tag-filter and task-list extensions. The parser owns the extension list the nodes refer to, so
// the tree keeps it until the tree goes.
class MarkdownSyntaxTree {
public:
    enum class Syntax {
        full,
        // Only the extensions that act inside a paragraph: strikethrough and autolink.
        inlineOnly,
    };

    explicit MarkdownSyntaxTree(const QByteArray& utf8, Syntax syntax = Syntax::full);
    ~MarkdownSyntaxTree();
    MarkdownSyntaxTree(const MarkdownSyntaxTree&) = delete;
    MarkdownSyntaxTree& operator=(const MarkdownSyntaxTree&) = delete;

    cmark_node* root() const { return root_; }

private:
    cmark_parser* parser_ = nullptr;
    cmark_node* root_ = nullptr;
};

} // namespace keldra
