/*
 * Cuts a typed address list into pieces in one pass over its characters.
 */
#include "core/AddressList.h"

namespace keldra {

QStringList splitAddressList(const QString& text)
{
    QStringList pieces;
    QString piece;
    const auto cut = [&] {
        if (!piece.isEmpty())
            pieces.append(piece);
        piece.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        // In "a\r\nb;c" the line feed follows a CR, so it stays inside the first piece.
        const QChar c = text[i];
        if (c == u';' || c == u',' || (c == u'\n' && (i == 0 || text[i - 1] != u'\r')))
            cut();
        else
            piece += c;
    }
    cut();
    return pieces;
}

} // namespace keldra
