#pragma once

#include <QString>
#include <QTextFormat>

#include <memory>

class QFont;
class QTextCharFormat;
class QTextDocument;

namespace keldra {

struct MathsPicture;

// A typeset formula as one character of a text document: drawn from its picture with its baseline
// on the line's by the document's layout (MathsDocumentLayout), and read back as its source when
// the text is copied.
class MathsTextObject {
public:
    static constexpr int objectType = QTextFormat::UserObject + 17;

    // The format of the formula's character.
    static QTextCharFormat format(std::shared_ptr<const MathsPicture> picture, const QString& source);
    // The picture a formula's character shows; null for any other character.
    static std::shared_ptr<const MathsPicture> pictureOf(const QTextFormat& format);
    // The text between two positions with each formula as its source.
    static QString plainText(const QTextDocument& document, int from, int to);
};

} // namespace keldra
