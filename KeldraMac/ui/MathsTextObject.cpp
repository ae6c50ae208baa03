/*
 * Stores a formula in a text document as one character whose format carries both the picture and
 * the TeX source. Layout and painting take the picture from the format, while copying walks the
 * text and puts the source in the character's place.
 */
#include "ui/MathsTextObject.h"

#include "ui/MathsPictures.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace keldra {

namespace {

constexpr int pictureProperty = QTextFormat::UserProperty + 17;
constexpr int sourceProperty = QTextFormat::UserProperty + 18;

} // namespace

QTextCharFormat MathsTextObject::format(std::shared_ptr<const MathsPicture> picture, const QString& source)
{
    QTextCharFormat format;
    format.setObjectType(objectType);
    format.setProperty(sourceProperty, source);
    format.setProperty(pictureProperty, QVariant::fromValue(std::move(picture)));
    return format;
}

std::shared_ptr<const MathsPicture> MathsTextObject::pictureOf(const QTextFormat& format)
{
    if (format.objectType() != objectType)
        return nullptr;
    // The format shares ownership, so a picture in a document outlives its removal from the kept
    // ones.
    return format.property(pictureProperty).value<std::shared_ptr<const MathsPicture>>();
}

QString MathsTextObject::plainText(const QTextDocument& document, int from, int to)
{
    QString text;
    // The end is exclusive for characters, but a block starting right at it still adds its line
    // feed: with "ab" at 0 and "cd" at 3, 0 to 3 gives "ab" and a line feed, and 1 to 4 gives "b",
    // a line feed and "c".
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
        if (block.position() > from)
            text += u'\n';
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment piece = fragment.fragment();
            const int start = std::max(from, piece.position());
            const int end = std::min(to, piece.position() + piece.length());
            if (start >= end)
                continue;
            const QTextCharFormat format = piece.charFormat();
            // Neighbouring characters of equal format form one fragment, so the source is repeated
            // once for each chosen character.
            if (format.objectType() == objectType)
                text += format.stringProperty(sourceProperty).repeated(end - start);
            else
                text += piece.text().mid(start - piece.position(), end - start);
        }
    }
    // As the document's own plain text: line and paragraph separators become line feeds.
    text.replace(QChar::LineSeparator, u'\n');
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::Nbsp, u' ');
    return text;
}

} // namespace keldra
