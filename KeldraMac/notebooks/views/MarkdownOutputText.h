#pragma once

#include "ui/MarkdownText.h"

namespace keldra {

// A Markdown output of a cell: the prose look without document headings. The text comes from the
// notebook's code, so its raw HTML and its images other than data: addresses are left out.
class MarkdownOutputText : public MarkdownText {
public:
    explicit MarkdownOutputText(QString markdown, QWidget* parent = nullptr);

protected:
    void writeDocument(const MarkdownDocumentBuilder& builder, QTextDocument& document) override;
};

} // namespace keldra
