#pragma once

#include "ui/MarkdownText.h"

namespace keldra {

// Selectable text in the monospaced face, shown whole: an output's text wrapped at the width
// (inside words where a word is longer than a line), or a cell's source unwrapped and coloured for
// its language in the current appearance. An empty language gives plain text.
class MonospacedText : public MarkdownText {
public:
    enum class Lines { wrapped, unwrapped };

    MonospacedText(QString text, QString language, qreal pointSize, Lines lines, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void writeDocument(const MarkdownDocumentBuilder& builder, QTextDocument& document) override;

private:
    QString language_;
    qreal pointSize_;
    Lines lines_;
};

} // namespace keldra
