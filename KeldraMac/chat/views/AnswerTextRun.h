#pragma once

#include "chat/DisplaySection.h"
#include "chat/views/ChatMarkdownText.h"

#include <vector>

namespace keldra {

// Consecutive text rows of an answer (text and questions back) drawn as one text: each row as its
// own MacDisplayRow draws it (the heading, then the Markdown, in italics for a question), with the
// answer's rule between rows. A long answer's rows share one document, measured, laid out and drawn
// at once, and a selection may run across them.
class AnswerTextRun : public ChatMarkdownText {
    Q_OBJECT

public:
    // The room above and below a rule between rows.
    static constexpr int ruleRoom = 4;

    explicit AnswerTextRun(std::vector<DisplayRow> rows, QWidget* parent = nullptr);

    // Whether a row is drawn in a run: text rows, but not the reasoning, which folds.
    static bool holds(const DisplayRow& row);

    const std::vector<DisplayRow>& rows() const { return rows_; }
    void setRows(std::vector<DisplayRow> rows);

    // What a row shows, its heading included.
    QString rowText(std::size_t index) const;
    // Where each rule between rows lies, from the top; one fewer than the rows.
    std::vector<int> ruleTops() const;

protected:
    void writeDocument(const MarkdownDocumentBuilder& builder, QTextDocument& document) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int ruleTop(int rowStart) const;

    std::vector<DisplayRow> rows_;
    // The document position where each row begins.
    std::vector<int> rowStarts_;
};

} // namespace keldra
