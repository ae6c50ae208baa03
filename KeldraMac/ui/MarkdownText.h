#pragma once

#include "ui/MarkdownStyle.h"

#include <QTextBrowser>

#include <optional>

namespace keldra {

// A block of Markdown (paragraphs, headings, lists, code, quotes, tables) in the program's look:
// Charter fonts for serif text, green headings and bar quotes for documents, GitHub-style tables.
// The text can be selected and copied; web links open in the browser. It takes the height its
// text needs at the width it is given and restyles when the appearance changes.
class MarkdownText : public QTextBrowser {
    Q_OBJECT

public:
    struct Inputs {
        QString content;
        bool useSerif = false;
        qreal lineSpacing = 0;
        std::optional<qreal> componentSpacing;
        // Only together with useSerif: the document look.
        bool documentHeadings = false;

        bool operator==(const Inputs&) const = default;
    };

    explicit MarkdownText(Inputs inputs, QWidget* parent = nullptr);

    const Inputs& inputs() const { return inputs_; }

    // The renderer settings the inputs stand for.
    static MarkdownStyle style(const Inputs& inputs);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();

    Inputs inputs_;
};

} // namespace keldra
