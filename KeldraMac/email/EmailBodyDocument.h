#pragma once

#include "email/EmailDocument.h"

#include <QFont>
#include <QTextFormat>

#include <map>
#include <vector>

class QTextDocument;

namespace keldra {

// Writes blocks of a parsed email body into a text document: fonts, colours, paddings, quote
// depths, link anchors and highlight marks, as the body view draws them. Each block carries its
// quote depth as a property, for its quote bars.
class EmailBodyDocument {
public:
    static constexpr int quoteDepthProperty = QTextFormat::UserProperty + 41;

    struct Row {
        qsizetype block = 0;
        int number = 0; // the row's place among all rows: the first gets no padding above
    };

    // Highlighted ranges of each block's display text, by block id.
    using Marks = std::map<qsizetype, std::vector<EmailRange>>;

    // Replaces the document's content with the rows' blocks, one text block each; gives the email
    // block id of each text block in order. (An id kept in each block's format would make every
    // format unique, and Qt's format table slows to a crawl on formats that hash alike.)
    static std::vector<qsizetype> build(QTextDocument& text, const EmailDocument& document, const std::vector<Row>& rows, bool compact,
                      const Marks& marks);

    // The text as one block shows it: a line break becomes a line separator within the block, a
    // carriage return a zero-width space, so offsets into it stay those of the text.
    static QString displayed(QString text);

    static QFont font(const EmailBlock& block, bool compact);
    static qreal topPadding(const EmailBlock& block, bool compact);
    // Everything before the text: list level, the capped indent and ten points per quote level.
    static qreal leadingPadding(const EmailBlock& block, bool compact);
    static qreal indentCap(bool compact) { return compact ? 24 : 48; }
    // The block's indent within the cap; a NaN or infinite indent reads as none.
    static qreal cappedIndent(const EmailBlock& block, bool compact);
    static Qt::Alignment alignment(EmailAlignment alignment);
};

} // namespace keldra
