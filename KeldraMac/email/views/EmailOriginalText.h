#pragma once

#include "api/models/EmailHighlight.h"

#include <QString>
#include <QWidget>

#include <vector>

namespace keldra {

class EmailTextView;

// One paragraph of a body as received: trimmed, with the offset of its first unit in the body.
struct EmailBodyParagraph {
    QString text;
    qsizetype offset = 0;
    bool operator==(const EmailBodyParagraph&) const = default;
};

// An email body exactly as received: its paragraphs (cut at blank lines), no layout, no links and
// nothing folded, with the same highlights as the formatted layout.
class EmailOriginalText : public QWidget {
    Q_OBJECT

public:
    EmailOriginalText(QString text, std::vector<EmailHighlight> highlights, bool compact, QWidget* parent = nullptr);

    static std::vector<EmailBodyParagraph> paragraphs(const QString& text);
    // The ranges of the paragraph's text that the highlights mark, clipped to it.
    static std::vector<std::pair<qsizetype, qsizetype>> marked(const EmailBodyParagraph& paragraph,
                                                              const std::vector<EmailHighlight>& highlights);

    EmailTextView* textView() const { return view_; }

private:
    void render();

    QString text_;
    std::vector<EmailHighlight> highlights_;
    bool compact_;
    EmailTextView* view_;
};

} // namespace keldra
